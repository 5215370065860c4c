#include "editing/drawn_question_saving.h"

#include "bank/answer_order.h"
#include "bank/question_bank.h"
#include "text/system_paths.h"
#include "text/text_encoding.h"

#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A question file as a draw reads it: its question, and its answer lines in file order as the
// test shows them (after a blank, their marks taken off), with the marks.
struct ReadAsDrawn {
    QuestionFileContent content;
    AnswerMarks marks;
};

ReadAsDrawn readAsDrawn(const fs::path& path) {
    ReadAsDrawn read{ReadQuestionFile(path, " "), {}};
    read.marks = TakeAnswerMarks(read.content.answerLines, 1);
    return read;
}

bool pinnedLine(const AnswerMarks& marks, std::size_t line) {
    return line < marks.pinned.size() && marks.pinned[line];
}

// The file line each answer of the drawn question came from, in the drawn order; none when the
// file no longer holds the drawn question, its answers and their marks. Equal answers are
// interchangeable, so the first free line that matches in text and marks is taken.
std::optional<std::vector<std::size_t>> drawnLines(const TestQuestion& drawn,
                                                   const ReadAsDrawn& file) {
    const std::vector<std::string>& lines = file.content.answerLines;
    if (drawn.text != file.content.questionText || drawn.answers.size() != lines.size())
        return std::nullopt;
    std::vector<std::size_t> from;
    std::vector<char> taken(lines.size(), 0);
    for (std::size_t j = 0; j < drawn.answers.size(); ++j) {
        const bool right = int(j) == drawn.rightAnswer;
        const bool pinned = drawn.isPinned(j);
        std::size_t k = 0;
        for (; k < lines.size(); ++k) {
            // A pinned answer stands in its own place.
            if (!taken[k] && lines[k] == drawn.answers[j] && pinnedLine(file.marks, k) == pinned &&
                (int(k) == file.marks.rightLine) == right && (!pinned || k == j))
                break;
        }
        if (k == lines.size())
            return std::nullopt;
        taken[k] = 1;
        from.push_back(k);
    }
    return from;
}

// An answer as the file holds it: the test shows each after a blank.
std::string fileAnswer(const std::string& shown) {
    return shown.starts_with(' ') ? shown.substr(1) : shown;
}

} // namespace

DrawnQuestionSave SaveDrawnQuestion(const fs::path& bankFolder, const TestQuestion& drawn,
                                    const TestQuestion& edited) {
    DrawnQuestionSave save;
    save.drawn = drawn;
    const fs::path relative = PathFromUtf8(drawn.file);
    const fs::path path = bankFolder / relative;
    const std::string shown = "«" + DecodeText(drawn.file) + "»";
    const auto refused = [&](std::string error, std::error_code cause = {}) {
        save.result = EditResult{false, path, std::move(error), cause};
        return save;
    };
    if (drawn.file.empty())
        return refused("no se sabe de qué fichero del banco viene esta pregunta");
    // "Grupo/fichero", as the draw names it: nothing outside the bank.
    for (const fs::path& part : relative)
        if (part == ".." || part == ".")
            return refused(shown + " no es un fichero del banco");
    if (relative.is_absolute() || relative.has_root_path())
        return refused(shown + " no es un fichero del banco");

    const ReadAsDrawn file = readAsDrawn(path);
    if (!file.content.opened)
        return file.content.openError == std::errc::no_such_file_or_directory
                   ? refused(shown + " ya no está en el banco")
                   : refused("no se puede leer " + shown, file.content.openError);
    if (!file.content.hasQuestionLine)
        return refused(shown + " no tiene línea de pregunta (la tercera)");
    if (file.content.cut)
        return refused(shown + " es demasiado largo y la prueba muestra solo su principio");
    const std::string changed = shown + " ha cambiado desde que se sorteó la prueba";
    const std::optional<std::vector<std::size_t>> from = drawnLines(drawn, file);
    if (!from)
        return refused(changed);
    if (edited.answers.size() != drawn.answers.size())
        return refused("la prueba no tiene las respuestas de " + shown);

    EditableQuestionRead read = ReadEditableQuestion(path);
    if (!read.question)
        return refused(read.error, read.cause);
    EditableQuestion question = *read.question;
    // The file read whole is the one the draw read: its question and first answers.
    const std::vector<std::string>& lines = file.content.answerLines;
    bool same =
        question.question == file.content.questionText && question.answers.size() >= lines.size();
    for (std::size_t k = 0; same && k < lines.size(); ++k)
        same = " " + question.answers[k].text == lines[k];
    if (!same)
        return refused(changed);

    const std::string before = EditableQuestionBytes(question);
    question.question = edited.text;
    for (std::size_t j = 0; j < from->size(); ++j)
        question.answers[(*from)[j]].text = fileAnswer(edited.answers[j]);
    if (EditableQuestionBytes(question) == before) {
        save.result = EditResult{true, path, {}, {}};
        return save;
    }
    save.result = SaveEditableQuestion(path, question);
    if (!save.result.done)
        return save;
    save.written = true;

    // What a draw reads of the file now, in the drawn order.
    const ReadAsDrawn now = readAsDrawn(path);
    if (now.content.opened && now.content.answerLines.size() == lines.size()) {
        save.drawn.text = now.content.questionText;
        for (std::size_t j = 0; j < from->size(); ++j)
            save.drawn.answers[j] = now.content.answerLines[(*from)[j]];
    }
    return save;
}
