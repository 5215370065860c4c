#include "interchange/question_interchange.h"

#include "interchange/aiken_format.h"
#include "interchange/gift_format.h"
#include "interchange/moodle_xml_format.h"
#include "interchange/new_question_file.h"
#include "interchange/plain_text.h"

#include "bank/answer_order.h"
#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "text/line_reader.h"
#include "text/safe_file.h"
#include "text/text_encoding.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string inQuotes(std::string_view text) {
    return "«" + std::string(text) + "»";
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); });
    return out;
}

SourceBytes unreadable(const fs::path& path, std::string why) {
    return SourceBytes{{}, "no se puede leer " + inQuotes(Utf8FromPath(path)) + ": " + why, {}};
}

SourceBytes unreadable(const fs::path& path, int error) {
    return SourceBytes{
        {}, "no se puede leer " + inQuotes(Utf8FromPath(path)), {error, std::generic_category()}};
}

std::string tooBig(std::uintmax_t limit) {
    return "tiene más de " + std::to_string(limit >> 20) +
           " MiB, demasiado para ser un fichero de preguntas";
}

} // namespace

std::optional<SourceFormat> SourceFormatNamed(std::string_view name) {
    const std::string key = lower(name);
    if (key == "gift")
        return SourceFormat::Gift;
    if (key == "aiken")
        return SourceFormat::Aiken;
    if (key == "moodle")
        return SourceFormat::Moodle;
    return std::nullopt;
}

std::string_view SourceFormatTitle(SourceFormat format) {
    switch (format) {
    case SourceFormat::Gift:
        return "GIFT";
    case SourceFormat::Aiken:
        return "Aiken";
    case SourceFormat::Moodle:
        break;
    }
    return "Moodle XML";
}

SourceBytes ReadSourceFile(const fs::path& path, std::uintmax_t limit) {
#ifdef _WIN32
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return unreadable(path, "no es un fichero");
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > limit)
        return unreadable(path, tooBig(limit));
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return unreadable(path, "no se puede abrir");
    SourceBytes source;
    char piece[1 << 16];
    while (in) {
        in.read(piece, sizeof piece);
        source.bytes.append(piece, static_cast<std::size_t>(in.gcount()));
        if (source.bytes.size() > limit)
            return unreadable(path, tooBig(limit));
    }
    return source;
#else
    // Opened without blocking, so that a pipe put in the file's place cannot stop the run.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return unreadable(path, errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return unreadable(path, "no es un fichero");
    }
    if (static_cast<std::uintmax_t>(status.st_size) > limit) {
        ::close(fd);
        return unreadable(path, tooBig(limit));
    }
    SourceBytes source;
    source.bytes.reserve(static_cast<std::size_t>(status.st_size));
    char piece[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return unreadable(path, error);
        }
        if (n == 0)
            break;
        source.bytes.append(piece, static_cast<std::size_t>(n));
        if (source.bytes.size() > limit) {
            ::close(fd);
            return unreadable(path, tooBig(limit));
        }
    }
    ::close(fd);
    return source;
#endif
}

std::uintmax_t SourceByteLimit(const fs::path& path, std::optional<SourceFormat> format) {
    const bool moodle =
        format ? *format == SourceFormat::Moodle : lower(Utf8FromPath(path.extension())) == ".xml";
    return moodle ? MaxMoodleSourceBytes : MaxSourceBytes;
}

std::optional<SourceFormat> GuessSourceFormat(const fs::path& path, std::string_view bytes) {
    const std::string extension = lower(Utf8FromPath(path.extension()));
    if (extension == ".gift")
        return SourceFormat::Gift;
    if (extension == ".xml")
        return SourceFormat::Moodle;
    if (extension == ".aiken")
        return SourceFormat::Aiken;
    std::string_view start = bytes;
    if (start.starts_with(Utf8ByteOrderMark))
        start.remove_prefix(Utf8ByteOrderMark.size());
    while (!start.empty() && (start.front() == ' ' || start.front() == '\t' ||
                              start.front() == '\r' || start.front() == '\n'))
        start.remove_prefix(1);
    if (start.starts_with('<'))
        return SourceFormat::Moodle;
    for (std::string_view line : SplitSourceLines(start))
        if (TrimBlanks(line).starts_with("ANSWER:"))
            return SourceFormat::Aiken;
    if (start.find('{') != std::string_view::npos)
        return SourceFormat::Gift;
    return std::nullopt;
}

namespace {

ReadQuestionsResult readFormat(SourceFormat format, std::string_view bytes) {
    switch (format) {
    case SourceFormat::Gift:
        return ReadGift(DecodeText(bytes));
    case SourceFormat::Aiken:
        return ReadAiken(DecodeText(bytes));
    case SourceFormat::Moodle:
        break;
    }
    return ReadMoodleXml(bytes);
}

/// Why a question would not be read back whole from its question file, or empty: the bank
/// reads every line only up to LineReader::MaxLineBytes and a file up to MaxQuestionFileBytes.
std::string tooLongForAQuestionFile(const InterchangeQuestion& question) {
    std::size_t total = 0;
    for (const std::string& line : ImportedQuestionLines(question, "")) {
        if (line.size() > LineReader::MaxLineBytes)
            return "una de sus líneas pasa de " + std::to_string(LineReader::MaxLineBytes >> 10) +
                   " KiB, más de lo que lee el programa de una línea";
        total += line.size() + 2;
    }
    if (total > MaxQuestionFileBytes)
        return "pasa de " + std::to_string(MaxQuestionFileBytes >> 20) +
               " MiB, más de lo que lee el programa de un fichero de pregunta";
    return {};
}

} // namespace

ReadQuestionsResult ReadQuestions(SourceFormat format, std::string_view bytes) {
    ReadQuestionsResult result = readFormat(format, bytes);
    std::vector<InterchangeQuestion> kept;
    for (InterchangeQuestion& question : result.questions) {
        if (std::string reason = tooLongForAQuestionFile(question); !reason.empty()) {
            result.skipped.push_back(SourceNotice{question.line, question.name, std::move(reason)});
            continue;
        }
        const auto startsWith = [&question](char mark) {
            return std::any_of(
                question.answers.begin(), question.answers.end(),
                [mark](const std::string& answer) { return answer.starts_with(mark); });
        };
        if (startsWith('!'))
            result.warnings.push_back(
                SourceNotice{question.line, question.name,
                             "una respuesta empieza por «!», que fija su lugar en el examen; se "
                             "escribe con un espacio delante para que se baraje como las demás"});
        if (startsWith('*'))
            result.warnings.push_back(
                SourceNotice{question.line, question.name,
                             "una respuesta empieza por «*», que la marca como la correcta; se "
                             "escribe con un espacio delante para que la correcta siga siendo "
                             "la primera"});
        kept.push_back(std::move(question));
    }
    result.questions = std::move(kept);
    // The skipped questions in source order, however they were found.
    std::stable_sort(result.skipped.begin(), result.skipped.end(),
                     [](const SourceNotice& a, const SourceNotice& b) { return a.line < b.line; });
    return result;
}

std::string WriteQuestions(SourceFormat format, std::span<const InterchangeQuestion> questions,
                           std::string_view category) {
    switch (format) {
    case SourceFormat::Gift:
        return WriteGift(questions, category);
    case SourceFormat::Aiken:
        return WriteAiken(questions);
    case SourceFormat::Moodle:
        break;
    }
    return WriteMoodleXml(questions, category);
}

std::string GroupNameProblem(std::string_view group) {
    if (TrimBlanks(group).empty())
        return "el nombre del grupo está vacío";
    if (group.find('/') != std::string_view::npos || group.find('\\') != std::string_view::npos)
        return "el nombre del grupo no puede llevar «/» ni «\\»: es el nombre de una carpeta";
    if (group.starts_with('.'))
        return "el nombre del grupo no puede empezar por «.»: sería una carpeta oculta";
    if (std::any_of(group.begin(), group.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return "el nombre del grupo no puede llevar caracteres de control";
    if (group.size() > 200)
        return "el nombre del grupo es demasiado largo";
    return {};
}

std::vector<std::string> ImportedQuestionLines(const InterchangeQuestion& question,
                                               std::string_view sourceName) {
    const std::string source = PlainOneLine(sourceName);
    std::vector<std::string> lines;
    lines.push_back(question.name.empty()
                        ? source + ", pregunta " + std::to_string(question.ordinal)
                        : PlainOneLine(question.name));
    lines.push_back("importada de " + source);
    lines.push_back(PlainOneLine(question.text));
    // An answer line never carries a line end: it would split into two answers. One that starts
    // with "!" or "*" gets a blank before it, since a "!" there pins the answer to its place and
    // a "*" makes it the right one.
    for (const std::string& answer : question.answers) {
        std::string line = PlainOneLine(answer);
        if (line.starts_with('!') || line.starts_with('*'))
            line.insert(0, 1, ' ');
        lines.push_back(std::move(line));
    }
    return lines;
}

ImportOutcome WriteImportedQuestions(const ProgramFolder& folder, std::string_view group,
                                     std::span<const InterchangeQuestion> questions,
                                     std::string_view sourceName,
                                     const ImportProgress& progress) {
    ImportOutcome outcome;
    if (questions.empty())
        return outcome;
    const auto goOn = [&] {
        if (!progress || progress(outcome.written.size(), questions.size()))
            return true;
        outcome.cancelled = true;
        outcome.error = "se ha cancelado la importación";
        return false;
    };
    if (!goOn())
        return outcome;
    const fs::path groupFolder = folder.groupFolder(group);
    // The reason is the one of making the folder, not of looking at it afterwards.
    std::error_code made;
    fs::create_directories(groupFolder, made);
    std::error_code looked;
    if (!fs::is_directory(groupFolder, looked)) {
        outcome.error =
            "no se puede crear la carpeta del grupo " + inQuotes(Utf8FromPath(groupFolder));
        outcome.cause = made ? made : looked;
        return outcome;
    }
    const std::string stem = FileStemFrom(Utf8FromPath(PathFromUtf8(sourceName).stem()));
    NewNumberedFiles files(groupFolder, stem);
    for (const InterchangeQuestion& question : questions) {
        const std::vector<std::string> lines = ImportedQuestionLines(question, sourceName);
        const NewFileResult written = files.write(EncodeLines(lines));
        if (!written.error.empty()) {
            outcome.error = written.error;
            outcome.cause = written.cause;
            return outcome;
        }
        outcome.written.push_back(written.path);
        if (!goOn())
            return outcome;
    }
    return outcome;
}

GroupExport ReadGroupForExport(const ProgramFolder& folder, std::string_view group) {
    GroupExport result;
    const fs::path groupFolder = folder.groupFolder(group);
    for (const std::string& file : ListQuestionFiles(folder, group)) {
        const fs::path path = groupFolder / PathFromUtf8(file);
        QuestionFileContent content = ReadQuestionFile(path);
        InterchangeQuestion question;
        std::string firstLine;
        if (std::optional<LineReader> reader = LineReader::open(path))
            reader->readLine(firstLine);
        question.name = PlainOneLine(firstLine);
        if (question.name.empty())
            question.name = PlainOneLine(file);
        question.text = PlainOneLine(content.questionText);
        // The right answer goes first, as the formats' writers take it; the marks are dropped.
        const AnswerMarks marks = TakeAnswerMarks(content.answerLines, 0);
        if (marks.rightLine >= 0)
            question.answers.push_back(
                WithoutControls(content.answerLines[std::size_t(marks.rightLine)]));
        for (std::size_t j = 0; j < content.answerLines.size(); ++j)
            if (int(j) != marks.rightLine)
                question.answers.push_back(WithoutControls(content.answerLines[j]));
        const auto skip = [&](std::string reason) {
            result.skipped.push_back(SourceNotice{0, file, std::move(reason)});
        };
        if (question.text.empty()) {
            skip("no tiene texto de pregunta");
            continue;
        }
        if (question.answers.size() < 2) {
            skip("tiene menos de dos respuestas");
            continue;
        }
        if (marks.rightMarks > 1)
            result.warnings.push_back(SourceNotice{
                0, file,
                "tiene " + std::to_string(marks.rightMarks) +
                    " respuestas marcadas con «*»; se exporta como correcta la primera"});
        if (content.cut)
            result.warnings.push_back(SourceNotice{
                0, file, "es más largo de lo que lee el programa; se exporta lo que lee"});
        if (content.answerLineCount > MaxStoredAnswers)
            result.warnings.push_back(SourceNotice{
                0, file,
                "tiene " + std::to_string(content.answerLineCount) +
                    " líneas de respuesta; solo se exportan las 26 primeras, las que usa el "
                    "examen"});
        question.ordinal = static_cast<int>(result.questions.size()) + 1;
        result.questions.push_back(std::move(question));
        result.files.push_back(file);
    }
    return result;
}

void LeaveOutWhatTheFormatCannotCarry(SourceFormat format, GroupExport& group) {
    if (format != SourceFormat::Aiken)
        return;
    std::vector<InterchangeQuestion> kept;
    std::vector<std::string> keptFiles;
    for (std::size_t i = 0; i < group.questions.size(); ++i) {
        if (TrimBlanks(WithoutControls(group.questions[i].text)).starts_with("ANSWER:")) {
            group.skipped.push_back(
                SourceNotice{0, group.files[i],
                             "su texto empieza por «ANSWER:», que en Aiken es la línea de la "
                             "respuesta correcta; expórtela en GIFT o Moodle XML"});
            continue;
        }
        kept.push_back(std::move(group.questions[i]));
        keptFiles.push_back(std::move(group.files[i]));
    }
    for (std::size_t i = 0; i < kept.size(); ++i)
        kept[i].ordinal = static_cast<int>(i) + 1;
    group.questions = std::move(kept);
    group.files = std::move(keptFiles);
}
