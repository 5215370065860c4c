#include "editing/question_editing.h"

#include "bank/answer_order.h"
#include "bank/program_folder.h"
#include "text/safe_file.h"
#include "text/text_encoding.h"
#include "text/utf8_check.h"

#include <fstream>

namespace fs = std::filesystem;

int EditableQuestion::rightAnswer() const {
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (answers[i].right)
            return int(i);
    return answers.empty() ? -1 : 0;
}

void EditableQuestion::setRightAnswer(int index) {
    for (std::size_t i = 0; i < answers.size(); ++i)
        answers[i].right = int(i) == index;
}

namespace {

std::string inQuotes(const fs::path& path) {
    return "«" + Utf8FromPath(path) + "»";
}

FileEncoding encodingOf(std::string_view bytes) {
    if (bytes.starts_with(Utf8ByteOrderMark))
        return FileEncoding::Utf8WithMark;
    Utf8Check check;
    check.feed(bytes);
    return check.finish() == Utf8Check::Verdict::MultiByte ? FileEncoding::Utf8
                                                           : FileEncoding::Windows1252;
}

LineEnds lineEndsOf(std::string_view text) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos || text[end] == '\n')
        return end == std::string_view::npos ? LineEnds::CrLf : LineEnds::Lf;
    return end + 1 < text.size() && text[end + 1] == '\n' ? LineEnds::CrLf : LineEnds::Cr;
}

// Splits at CR LF, a lone CR or a lone LF, as the line reader does; a line end at the very end
// leaves no empty line after it.
std::vector<std::string> splitLines(std::string_view text, bool& finalLineEnd) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    finalLineEnd = false;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        finalLineEnd = start == text.size();
    }
    return lines;
}

std::string_view lineEndText(LineEnds ends) {
    switch (ends) {
    case LineEnds::Lf:
        return "\n";
    case LineEnds::Cr:
        return "\r";
    case LineEnds::CrLf:
        break;
    }
    return "\r\n";
}

// A line of the file holds no line end: one typed into a field becomes a blank, so that it
// cannot split the file's lines apart.
std::string oneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

} // namespace

EditableQuestion EditableQuestionFromBytes(std::string_view bytes) {
    EditableQuestion question;
    question.encoding = encodingOf(bytes);
    const std::string text = DecodeText(bytes);
    question.lineEnds = lineEndsOf(text);
    std::vector<std::string> lines = splitLines(text, question.finalLineEnd);
    if (lines.empty())
        question.finalLineEnd = true;
    auto take = [&](std::size_t index) {
        return index < lines.size() ? lines[index] : std::string();
    };
    question.firstLine = take(0);
    question.secondLine = take(1);
    question.question = take(2);
    std::vector<std::string> answerLines;
    if (lines.size() > 3)
        answerLines.assign(lines.begin() + 3, lines.end());
    const AnswerMarks marks = TakeAnswerMarks(answerLines, 0);
    question.rightMarked = marks.rightMarks > 0;
    for (std::size_t j = 0; j < answerLines.size(); ++j)
        question.answers.push_back(
            EditableAnswer{std::move(answerLines[j]), int(j) == marks.rightLine, marks.pinned[j]});
    return question;
}

EditableQuestionRead ReadEditableQuestion(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::is_regular_file(status))
        return {std::nullopt,
                "«" + Utf8FromPath(path.filename()) + "» no es un fichero de pregunta", ec};
    const auto size = fs::file_size(path, ec);
    if (ec)
        return {std::nullopt, "no se puede leer " + inQuotes(path), ec};
    if (size > MaxEditableQuestionBytes)
        return {std::nullopt,
                inQuotes(path) + " es demasiado grande para editarlo aquí (más de 1 MiB)",
                {}};
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(bytes.data(), std::streamsize(bytes.size())))
        return {std::nullopt, "no se puede leer " + inQuotes(path),
                std::make_error_code(std::errc::permission_denied)};
    return {EditableQuestionFromBytes(bytes), {}, {}};
}

std::string EditableQuestionBytes(const EditableQuestion& question) {
    const std::string_view end = lineEndText(question.lineEnds);
    const int right = question.rightAnswer();
    std::string text;
    auto addLine = [&](std::string_view line) {
        text += line;
        text += end;
    };
    addLine(oneLine(question.firstLine));
    addLine(oneLine(question.secondLine));
    addLine(oneLine(question.question));
    for (std::size_t i = 0; i < question.answers.size(); ++i) {
        const EditableAnswer& answer = question.answers[i];
        std::string line;
        if (answer.pinned)
            line += '!';
        if (int(i) == right && (i != 0 || question.rightMarked))
            line += '*';
        const std::string body = oneLine(answer.text);
        // "*nix" or "!Hola" would lose its first character to the mark reader.
        if (!body.empty() && (body.front() == '*' || body.front() == '!'))
            line += ' ';
        line += body;
        addLine(line);
    }
    if (!question.finalLineEnd && text.ends_with(end))
        text.resize(text.size() - end.size());
    switch (question.encoding) {
    case FileEncoding::Utf8WithMark:
        return std::string(Utf8ByteOrderMark) + text;
    case FileEncoding::Utf8:
        // Without a multi-byte character the file reads as Windows-1252, which is the same text.
        return text;
    case FileEncoding::Windows1252:
        break;
    }
    return EncodeText(text);
}

EditResult SaveEditableQuestion(const fs::path& path, const EditableQuestion& question) {
    const ReplaceResult result = ReplaceFileSafely(path, EditableQuestionBytes(question));
    if (!result.replaced)
        return {false, path, "no se puede guardar " + inQuotes(path), result.cause, result.problem};
    return {true, path, {}, {}};
}

std::string EditResult::message() const {
    const std::string reason = SpanishReason(problem, cause);
    return reason.empty() ? error : error + ": " + reason;
}

EditableQuestion NewEditableQuestion() {
    EditableQuestion question;
    question.answers = {EditableAnswer{{}, true, false}, EditableAnswer{{}, false, false}};
    return question;
}
