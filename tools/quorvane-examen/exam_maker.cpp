#include "exam_maker.h"

#include "exam_arguments.h"

#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "bank/random_source.h"
#include "bank/test_assembly.h"
#include "bank/test_selection.h"
#include "bank/test_versions.h"
#include "document/exam_document_composer.h"
#include "document/wordprocessor/docx_writer.h"
#include "document/wordprocessor/pdf_output.h"
#include "document/wordprocessor/streamed_document.h"
#include "document/wordprocessor/zip_writer.h"
#include "text/line_reader.h"
#include "text/safe_file.h"
#include "text/spanish_reasons.h"
#include "text/text_encoding.h"
#ifdef QUORVANE_MARKING
#include "marking/answer_sheets.h"
#include "marking/class_list.h"
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* DefaultFontName = "Times New Roman";
constexpr const char* DefaultSizeText = "12";

// Built by appending: GCC 12 warns falsely about "literal" + std::string&&.
ExamOutcome failure(std::string_view first, std::string_view value, std::string_view rest = {}) {
    std::string message(first);
    message += value;
    message += rest;
    return ExamOutcome{false, std::move(message), {}};
}

/// A name as a message shows it: decoded as text files are (UTF-8, else Windows-1252), so that
/// a name copied from Windows reads right.
std::string shownName(std::string_view name) {
    return DecodeText(name);
}

/// Why the program folder cannot serve; none when it is a folder.
std::optional<ExamOutcome> unusableProgramFolder(const fs::path& root) {
    std::error_code ec;
    const fs::file_status status = fs::status(root, ec);
    const std::string name = shownName(Utf8FromPath(root));
    if (status.type() == fs::file_type::directory)
        return std::nullopt;
    if (status.type() == fs::file_type::not_found)
        return failure("la carpeta del programa «", name, "» no existe");
    if (ec)
        return failure("no se puede abrir la carpeta del programa «", name,
                       "»: " + SpanishReason(ec));
    return failure("«", name, "» no es una carpeta");
}

/// What the first start could not make of the teacher's folder, with the system's reason and
/// the way out: "no se puede crear la carpeta del programa «X»: Permiso denegado; ...".
std::string setupFailureText(const ProgramFolder& folder) {
    const FolderSetupFailure& failed = *folder.setupFailure();
    std::string text = failed.folder == folder.root()
                           ? "no se puede crear la carpeta del programa «"
                           : "no se puede copiar la muestra en «";
    text += shownName(Utf8FromPath(failed.folder));
    text += "»: ";
    text += SpanishReason(failed.cause);
    text += "; indique otra carpeta con --carpeta CARPETA";
    return text;
}

/// The message for a program folder without groups; with the system's reason when the question
/// bank cannot be listed at all.
ExamOutcome noGroups(const ProgramFolder& folder) {
    const std::string bank = shownName(Utf8FromPath(folder.questionBank()));
    std::error_code ec;
    fs::directory_iterator listing(folder.questionBank(), ec);
    if (ec)
        return failure("no hay ningún grupo de preguntas: no se puede leer «", bank,
                       "»: " + SpanishReason(ec));
    return failure("no hay ningún grupo de preguntas en «", bank, "»");
}

/// "no existe el grupo «X»; los grupos son: A, B, C".
ExamOutcome unknownGroup(std::string_view group, const std::vector<std::string>& groups) {
    std::string known;
    for (const std::string& name : groups) {
        if (!known.empty())
            known += ", ";
        // "Historia, «Historia »": a look-alike with a blank at its end is told apart.
        known += VisibleGroupName(shownName(name));
    }
    return failure("no existe el grupo «", shownName(group), "»; los grupos son: " + known);
}

/// The warnings about an exam that differs from what was asked; empty when it is as asked.
std::vector<std::string> examWarnings(const ExamArguments& arguments, std::string_view group,
                                      std::size_t files, std::int16_t asked) {
    std::vector<std::string> warnings;
    const std::string name = shownName(group);
    if (files == 0) {
        warnings.push_back("el grupo «" + name +
                           "» no tiene preguntas: el examen solo lleva los "
                           "títulos");
    } else if (asked > 0 && static_cast<std::size_t>(asked) > files) {
        const std::string count = std::to_string(files);
        warnings.push_back("el grupo «" + name + "» solo tiene " + count +
                           " preguntas: el examen lleva " + count + " en vez de " +
                           std::to_string(asked));
    }
    if (arguments.layout.LineBetweenColumns && !arguments.layout.TwoColumns)
        warnings.push_back("--linea-entre-columnas no hace nada sin --dos-columnas");
    return warnings;
}

/// Today's date as the key shows it, "22/12/2026": the local date, or the date (UTC) of
/// SOURCE_DATE_EPOCH when it is set, so that a build of documents can be repeated byte for
/// byte.
std::string todayAsShown() {
    std::time_t now = std::time(nullptr);
    bool utc = false;
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
        char* end = nullptr;
        const long long seconds = std::strtoll(epoch, &end, 10);
        if (end && *end == '\0' && seconds >= 0) {
            now = static_cast<std::time_t>(seconds);
            utc = true;
        }
    }
    std::tm parts{};
#ifdef _WIN32
    const bool known = (utc ? gmtime_s(&parts, &now) : localtime_s(&parts, &now)) == 0;
#else
    const bool known = (utc ? gmtime_r(&now, &parts) : localtime_r(&now, &parts)) != nullptr;
#endif
    if (!known)
        return {};
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", parts.tm_mday, parts.tm_mon + 1,
                  parts.tm_year + 1900);
    return text;
}

/// Standard output as the sink of a .docx; remembers why a write failed.
class StandardOutputSink final : public wordprocessor::ByteSink {
public:
    StandardOutputSink() {
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
    }
    bool write(std::string_view bytes) override {
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size())
            return true;
        fail();
        return false;
    }
    bool flush() {
        errno = 0;
        if (std::fflush(stdout) == 0)
            return true;
        fail();
        return false;
    }
    std::error_code cause() const {
        return m_cause;
    }

private:
    void fail() {
        if (!m_cause)
            m_cause = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
    }
    std::error_code m_cause;
};

/// What the build found in the question files of one group.
struct FileNotices {
    const QuestionFileList& cut;
    const QuestionFileList& severalRight;
    const QuestionFileList& tooManyAnswers;
};

FileNotices noticesOf(const TestAssembly& assembly) {
    return {assembly.cutFiles(), assembly.severalRightFiles(), assembly.tooManyAnswersFiles()};
}

FileNotices noticesOf(const TestSection& section) {
    return {section.cutFiles, section.severalRightFiles, section.tooManyAnswersFiles};
}

/// One warning for each question file read only in part (too long a file or line), with more
/// than one answer marked as the right one, or with more answers than a question takes.
void addFileWarnings(std::vector<std::string>& warnings, std::string_view group,
                     const FileNotices& notices) {
    const auto warn = [&](const std::string& file, std::string_view what) {
        std::string warning =
            "el fichero «" + shownName(file) + "» del grupo «" + shownName(group) + "» ";
        warning += what;
        warnings.push_back(std::move(warning));
    };
    for (const std::string& file : notices.cut)
        warn(file, "es demasiado largo: el examen lleva solo una parte de su texto");
    for (const std::string& file : notices.severalRight)
        warn(file, "tiene más de una respuesta marcada con «*»: la correcta es la primera de "
                   "ellas");
    for (const std::string& file : notices.tooManyAnswers)
        warn(file, "tiene más de 26 respuestas: el examen lleva solo las 26 primeras");
}

/// One warning for each question file left out of the exam, or printed without a question line
/// or without answers.
void addQuestionFileWarnings(std::vector<std::string>& warnings, std::string_view group,
                             const std::vector<QuestionFileWarning>& fileWarnings) {
    for (const QuestionFileWarning& warning : fileWarnings) {
        std::string line =
            "el fichero «" + shownName(warning.file) + "» del grupo «" + shownName(group) + "» ";
        switch (warning.problem) {
        case QuestionFileProblem::Unreadable:
            line += "no se puede leer: ";
            line += warning.cause == std::errc::invalid_argument ? "no es un fichero regular"
                    : warning.cause                              ? SpanishReason(warning.cause)
                                                                 : "error de lectura";
            line += "; el examen no lo lleva";
            break;
        case QuestionFileProblem::NoQuestionLine:
            line += "no tiene línea de pregunta (la tercera): el examen la lleva sin pregunta ni "
                    "respuestas";
            break;
        case QuestionFileProblem::NoAnswers:
            line += "no tiene respuestas: el examen la lleva sin ellas";
            break;
        }
        warnings.push_back(std::move(line));
    }
}

/// A warning when fewer questions could be read than the group was to give.
void addShortTestWarning(std::vector<std::string>& warnings, std::string_view group,
                         std::size_t files, std::int16_t asked, std::size_t taken) {
    const std::size_t expected = std::min(files, std::size_t(std::max<int>(asked, 0)));
    if (taken < expected)
        warnings.push_back("el examen lleva " + std::to_string(taken) + " preguntas del grupo «" +
                           shownName(group) + "» en vez de " + std::to_string(expected) +
                           ": no quedan más ficheros que se puedan leer");
}

/// A warning for each list file that was read only in part.
void addCutListWarning(std::vector<std::string>& warnings, const fs::path& file) {
    warnings.push_back("el fichero «" + shownName(Utf8FromPath(file)) +
                       "» es demasiado largo: solo se toman sus primeras " +
                       std::to_string(MaxListLines) + " líneas (1 MiB como mucho)");
}

/// The count taken from the count list when none is asked for: its first usable entry, with a
/// warning when that is not the first; a failure when no entry gives a count.
std::variant<std::int16_t, ExamOutcome> countFromList(const ProgramFolder& folder,
                                                      std::vector<std::string>& warnings) {
    const QuestionCountList counts = ReadQuestionCountList(folder);
    const fs::path file = folder.questionCountListFile();
    const std::string name = shownName(Utf8FromPath(file));
    if (counts.cut)
        addCutListWarning(warnings, file);
    const std::optional<UsableCount> usable = FirstUsableCount(counts);
    if (!usable)
        return failure("ninguna línea de «", name,
                       "» da un número de preguntas (1 o más); pida uno con --preguntas N");
    if (usable->entry != 0)
        warnings.push_back("la línea 1 de «" + name + "» («" + shownName(counts.entries.front()) +
                           "») no da un número de preguntas: se usa la línea " +
                           std::to_string(usable->entry + 1) + " (" +
                           std::to_string(usable->count) + ")");
    return usable->count;
}

/// Composes the exam as a .docx streamed into a sink, called once; false when no document
/// could be made or the sink refused bytes.
using DocxComposer = std::function<bool(wordprocessor::ByteSink&)>;

/// Writes the document, streamed as it is made: to standard output for "-", else safely
/// replacing the output file. None when written; otherwise the message that says why not.
std::optional<ExamOutcome> writeDocument(const DocxComposer& compose, const fs::path& output) {
    if (output == "-") {
        StandardOutputSink sink;
        const bool made = compose(sink);
        if (made && sink.flush())
            return std::nullopt;
        if (!sink.cause())
            return failure("no se puede hacer el documento", {});
        return failure("no se puede escribir en la salida estándar: ", SpanishReason(sink.cause()));
    }
    ReplacementFile file(output);
    wordprocessor::ReplacementFileSink sink(file);
    // A container that cannot be made, with the file still sound, is no fault of the file;
    // the new file is removed when `file` goes.
    if (!compose(sink) && file.ok())
        return failure("no se puede hacer el documento", {});
    const ReplaceResult result = file.commit();
    if (result.replaced)
        return std::nullopt;
    return failure("no se puede escribir «", shownName(Utf8FromPath(output)),
                   "»: " + SpanishReason(result.problem, result.cause));
}

/// The sections asked for with --grupo NOMBRE:N, each group checked; a failure when one does
/// not exist. A single NOMBRE:N that is not a group while the whole value is comes back as none,
/// so that a group whose own name ends in ":" and digits can still be asked for alone.
std::variant<std::vector<SectionRequest>, ExamOutcome>
sectionRequests(const ExamArguments& arguments, const std::vector<std::string>& groups) {
    const auto known = [&groups](const std::string& name) {
        return std::find(groups.begin(), groups.end(), name) != groups.end();
    };
    std::vector<SectionRequest> requests;
    if (arguments.sections.size() == 1 && !known(arguments.sections[0].group) &&
        known(arguments.sections[0].given))
        return requests;
    for (const SectionArgument& section : arguments.sections) {
        if (!known(section.group))
            return unknownGroup(section.group, groups);
        requests.push_back(SectionRequest{section.group, section.questionCount});
    }
    return requests;
}

/// The warnings of a test of sections: each section as `examWarnings` says for one group.
std::vector<std::string> sectionWarnings(const ExamArguments& arguments,
                                         const ProgramFolder& folder,
                                         const std::vector<SectionRequest>& requests) {
    std::vector<std::string> warnings;
    ExamArguments oneGroup = arguments;
    oneGroup.layout.LineBetweenColumns = false; // said once, below
    for (const SectionRequest& request : requests) {
        const std::size_t files = ListQuestionFiles(folder, request.group).size();
        for (std::string& warning :
             examWarnings(oneGroup, request.group, files, request.questionCount))
            warnings.push_back(std::move(warning));
    }
    if (arguments.layout.LineBetweenColumns && !arguments.layout.TwoColumns)
        warnings.push_back("--linea-entre-columnas no hace nada sin --dos-columnas");
    return warnings;
}

/// The document of one test, each question sent as soon as it is read and then dropped; how
/// many questions it holds.
std::size_t composeWhileReading(TestAssembly& assembly, std::int16_t questionCount,
                                const FormatRows& rows, const LayoutOptions& layout,
                                DocumentOperations& operations) {
    ExamDocumentStream stream(rows, layout, operations,
                              std::size_t(std::max<std::int16_t>(questionCount, 0)));
    stream.begin();
    std::size_t taken = 0;
    assembly.BuildTest([&stream, &taken](TestQuestion&& question) {
        stream.addQuestion(question);
        ++taken;
    });
    stream.end();
    return taken;
}

#ifdef QUORVANE_MARKING
/// The answer sheets' options from the arguments, the class list read; a failure when the list
/// cannot be taken.
std::variant<AnswerSheetOptions, ExamOutcome> sheetOptions(const ExamArguments& arguments) {
    AnswerSheetOptions options;
    options.paper = arguments.sheetPaper == SheetPaper::Letter ? PaperLetter : PaperA4;
    options.studentDigits = arguments.studentDigits;
    if (arguments.classList) {
        ClassListReading list = ReadClassListFile(*arguments.classList);
        if (!list.error.empty())
            return failure("la lista de la clase «", shownName(Utf8FromPath(*arguments.classList)),
                           "»: " + list.error);
        options.students = std::move(list.students);
    }
    return options;
}
#endif

/// Writes the document as the output asks: a .docx, or a PDF made from it.
std::optional<ExamOutcome> writeOutput(const DocxComposer& compose,
                                       const ExamArguments& arguments) {
    if (arguments.outputKind != OutputKind::Pdf)
        return writeDocument(compose, arguments.output);
    const auto writeDocx = [&compose](const fs::path& docx) {
        ReplacementFile file(docx);
        wordprocessor::ReplacementFileSink sink(file);
        // A container that cannot be made, with the file still sound, is no fault of the file.
        if (!compose(sink) && file.ok())
            return ReplaceResult{false, FileProblem::ContentNotMade, {}};
        return file.commit();
    };
    const char* path = std::getenv("PATH");
    const wordprocessor::PdfResult pdf =
        wordprocessor::WritePdf(writeDocx, arguments.output, path != nullptr ? path : "");
    if (!pdf.written())
        return ExamOutcome{false, wordprocessor::PdfProblemText(pdf), {}};
    return std::nullopt;
}

} // namespace

FormatRows RowsWithDefaults(const std::array<LoadedFormatRow, FormatRowCount>& loaded,
                            const std::array<bool, FormatRowCount>& bold) {
    FormatRows rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        rows[r].titleText = loaded[r].titleText.value_or("");
        rows[r].fontName = loaded[r].fontName.value_or(DefaultFontName);
        rows[r].sizeText = loaded[r].sizeText.value_or(DefaultSizeText);
        rows[r].bold = bold[r];
    }
    return rows;
}

ExamOutcome MakeExam(const ExamArguments& arguments) {
    const ProgramFolder folder = ProgramFolder::locate(arguments.programFolder);
    std::vector<std::string> listWarnings;
    // A folder that the first start could not make is said with its reason; a part of it that
    // could not be copied only when nothing can be done without it.
    const std::vector<std::string> groups = ListGroups(folder);
    if (folder.setupFailure()) {
        std::error_code ec;
        if (!fs::is_directory(folder.root(), ec) || groups.empty())
            return ExamOutcome{false, setupFailureText(folder), {}};
        listWarnings.push_back(setupFailureText(folder));
    }
    if (std::optional<ExamOutcome> unusable = unusableProgramFolder(folder.root()))
        return *unusable;
    if (groups.empty())
        return noGroups(folder);
    const auto sections = sectionRequests(arguments, groups);
    if (const auto* failed = std::get_if<ExamOutcome>(&sections))
        return *failed;
    const auto& requests = std::get<std::vector<SectionRequest>>(sections);

    std::string group = groups.front();
    if (requests.empty() && !arguments.sections.empty())
        group = arguments.sections[0].given; // a group named "NOMBRE:N" itself
    else if (arguments.group) {
        if (std::find(groups.begin(), groups.end(), *arguments.group) == groups.end())
            return unknownGroup(*arguments.group, groups);
        group = *arguments.group;
    }

    TestSelection selection;
    selection.SelectedGroup = group;
    if (arguments.questionCount) {
        selection.QuestionCount = *arguments.questionCount;
    } else if (requests.empty()) {
        const auto counted = countFromList(folder, listWarnings);
        if (const auto* failed = std::get_if<ExamOutcome>(&counted))
            return *failed;
        selection.QuestionCount = std::get<std::int16_t>(counted);
    }
    const std::int16_t asked = selection.QuestionCount;

    // The seed is known either way, so that the key can name it and the exam be made again.
    const std::uint32_t seed = arguments.seed.value_or(EngineRandomSource::ClockSeed());
    EngineRandomSource random(seed);
    const std::array<LoadedFormatRow, FormatRowCount> loaded =
        FormatSettingsStore(folder.configurationFolder()).loadAll();
    for (int r = 0; r < TitleRowCount; ++r)
        if (loaded[std::size_t(r)].titleChoicesCut)
            addCutListWarning(listWarnings, folder.configurationFolder() /
                                                FormatSettingsStore::titleChoicesFileName(r));
    const FormatRows rows = RowsWithDefaults(loaded, arguments.bold);
    const LayoutOptions& layout = arguments.layout;
    const AnswerKey key = arguments.answerKey ? AnswerKey::With : AnswerKey::Without;

#ifdef QUORVANE_MARKING
    std::optional<AnswerSheetOptions> sheets;
    if (arguments.answerSheets) {
        auto options = sheetOptions(arguments);
        if (const auto* failed = std::get_if<ExamOutcome>(&options))
            return *failed;
        sheets = std::move(std::get<AnswerSheetOptions>(options));
    }
#else
    if (arguments.answerSheets)
        return failure("las hojas de respuestas no están en esta versión de quorvane-examen", {});
#endif

    // One test of one group, without versions, key or answer sheets, is read and written a
    // question at a time; the other forms need the whole test before the document starts.
    const bool oneTest = requests.empty() && arguments.versionCount <= 1 && !arguments.answerKey &&
                         !arguments.answerSheets;
    std::optional<TestAssembly> assembly;
    std::vector<SectionedTest> versions;
    std::vector<std::string> warnings;
    std::size_t groupFiles = 0;
    if (requests.empty()) {
        QuestionFileList files = ListQuestionFiles(folder, group);
        groupFiles = files.size();
        warnings = examWarnings(arguments, group, files.size(), asked);
        assembly.emplace(random, selection, folder.groupFolder(group), std::move(files));
        assembly->drawFirstPicks();
        if (!oneTest) {
            SectionedTest test{TestSection{{}, assembly->BuildTest()}};
            addFileWarnings(warnings, group, noticesOf(*assembly));
            addQuestionFileWarnings(warnings, group, assembly->fileWarnings());
            addShortTestWarning(warnings, group, groupFiles, asked, test.front().questions.size());
            // Further versions draw after version A, which is then the test the seed always gave.
            versions = DrawTestVersions(random, std::move(test), arguments.versionCount);
        }
    } else {
        SectionedTest test = BuildTestSections(random, folder, requests);
        warnings = sectionWarnings(arguments, folder, requests);
        for (std::size_t k = 0; k < test.size(); ++k) {
            const TestSection& section = test[k];
            addFileWarnings(warnings, section.heading, noticesOf(section));
            addQuestionFileWarnings(warnings, section.heading, section.fileWarnings);
            addShortTestWarning(warnings, section.heading,
                                ListQuestionFiles(folder, requests[k].group).size(),
                                requests[k].questionCount, section.questions.size());
        }
        versions = DrawTestVersions(random, std::move(test), arguments.versionCount);
    }
    warnings.insert(warnings.begin(), listWarnings.begin(), listWarnings.end());
    if (!versions.empty() && arguments.versionCount > 1) {
        const long long different = DifferentVersionsUpTo(versions.front(), arguments.versionCount);
        if (different < arguments.versionCount)
            warnings.push_back("el examen solo admite " + std::to_string(different) +
                               " versiones distintas: de la " + VersionLetter(int(different)) +
                               " en adelante se repiten");
    }
    ExamFacts facts;
    facts.date = todayAsShown();
    facts.seed = seed;
    if (requests.empty())
        facts.groups.push_back(shownName(group));
    for (const SectionRequest& request : requests)
        facts.groups.push_back(shownName(request.group));
    if (arguments.answerKey && layout.WithoutAnswers)
        warnings.push_back("--clave no hace nada con --sin-respuestas: sin respuestas no hay "
                           "clave");

    // The composer's operations go straight into the document, which goes out as it is made.
    std::size_t streamed = 0;
    const DocxComposer compose = [&](wordprocessor::ByteSink& sink) {
        wordprocessor::StreamedDocument document(sink);
        if (oneTest)
            streamed = composeWhileReading(*assembly, selection.QuestionCount, rows, layout,
                                           document);
        else
            ComposeExamDocument(versions, rows, layout, key, facts, document);
        return document.finish();
    };
#ifdef QUORVANE_MARKING
    // The sheets first: their names are never taken over, so a clash stops the run before the
    // document is replaced; a document that then fails takes its sheets away again.
    AnswerSheetOutcome sheetsWritten;
    if (sheets) {
        const std::array<std::string, 3> titles = {rows[0].titleText, rows[1].titleText,
                                                   rows[2].titleText};
        sheetsWritten =
            WriteAnswerSheets(versions, titles, arguments.output, folder.examsFolder(), *sheets);
        if (!sheetsWritten.written)
            return ExamOutcome{false, sheetsWritten.error, {}};
    }
    if (std::optional<ExamOutcome> notWritten = writeOutput(compose, arguments)) {
        RemoveAnswerSheets(sheetsWritten);
        return *notWritten;
    }
#else
    if (std::optional<ExamOutcome> notWritten = writeOutput(compose, arguments))
        return *notWritten;
#endif
    if (oneTest) {
        addFileWarnings(warnings, group, noticesOf(*assembly));
        addQuestionFileWarnings(warnings, group, assembly->fileWarnings());
        addShortTestWarning(warnings, group, groupFiles, asked, streamed);
    }
    return ExamOutcome{true, {}, std::move(warnings)};
}
