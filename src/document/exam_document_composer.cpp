#include "exam_document_composer.h"

#include "document_operations.h"

#include <cstddef>
#include <string>

namespace {

constexpr char ParagraphEnd = '\r';
constexpr char Tab = '\t';

// Lengths in points.
constexpr std::int16_t TitleSpaceAfter = 8;
constexpr std::int16_t AfterFirstTitleSpaceAfter = 3;
constexpr std::int16_t QuestionSpaceAfter = 6;
constexpr std::int16_t AnswerSpaceAfter = 3;
constexpr std::int16_t QuestionIndent = 0;
constexpr std::int16_t AnswerIndent = 20;
constexpr std::int16_t NarrowLeftMargin = 40;
constexpr std::int16_t NarrowRightMargin = 40;
constexpr std::int16_t NarrowTopMargin = 20;
constexpr std::int16_t NarrowBottomMargin = 40;

void sendCharacterSettings(const FormatRow& row, DocumentOperations& operations) {
    operations.SetFontName(row.fontName);
    operations.SetFontSize(row.sizeText);
}

void sendTitle(const FormatRow& row, DocumentOperations& operations) {
    // Titles 2 and 3 send bold before the spacing; title 1 sends them the other way round.
    operations.SetBold(row.bold);
    operations.SetSpaceAfter(TitleSpaceAfter);
    sendCharacterSettings(row, operations);
    operations.TypeText(row.titleText + ParagraphEnd);
}

void sendQuestion(std::size_t number, const TestQuestion& question, const FormatRows& rows,
                  const LayoutOptions& layout, DocumentOperations& operations) {
    const FormatRow& questionRow = rows[QuestionsRow];
    operations.SetBold(questionRow.bold);
    operations.SetSpaceAfter(QuestionSpaceAfter);
    sendCharacterSettings(questionRow, operations);
    operations.SetLeftIndent(QuestionIndent);
    operations.TypeText(std::to_string(number) + ". " + question.text + ParagraphEnd);

    if (layout.WithoutAnswers) {
        // Room for the pupil to write; the answers are not read at all.
        for (int i = 0; i < 3; ++i)
            operations.TypeText(std::string(1, ParagraphEnd));
        return;
    }

    const FormatRow& answerRow = rows[AnswersRow];
    for (std::size_t k = 0; k < question.answers.size(); ++k) {
        operations.SetBold(answerRow.bold);
        operations.SetSpaceAfter(AnswerSpaceAfter);
        sendCharacterSettings(answerRow, operations);
        operations.SetLeftIndent(AnswerIndent);
        // The item keeps its own leading blank, so the line reads "a)<TAB> text".
        std::string line(1, static_cast<char>('a' + k));
        line += ')';
        line += Tab;
        line += question.answers[k];
        line += ParagraphEnd;
        operations.TypeText(line);
    }
    // One empty paragraph closes every question, also one without answers.
    operations.TypeText(std::string(1, ParagraphEnd));
}

} // namespace

void ComposeExamDocument(std::span<const TestQuestion> questions, const FormatRows& rows,
                         const LayoutOptions& layout, DocumentOperations& operations) {
    operations.CreateApplication();
    operations.AddDocument();
    operations.ShowApplication();

    if (layout.TwoColumns) {
        operations.SetColumnCount(2);
        if (layout.LineBetweenColumns)
            operations.SetLineBetweenColumns(true);
    }
    if (layout.NarrowMargins) {
        operations.SetLeftMargin(NarrowLeftMargin);
        operations.SetRightMargin(NarrowRightMargin);
        operations.SetTopMargin(NarrowTopMargin);
        operations.SetBottomMargin(NarrowBottomMargin);
    }

    // Title 1 is typed even when empty; titles 2 and 3 only when they hold some text.
    const FormatRow& title1 = rows[0];
    operations.SetSpaceAfter(TitleSpaceAfter);
    operations.SetBold(title1.bold);
    sendCharacterSettings(title1, operations);
    operations.TypeText(title1.titleText + ParagraphEnd);
    operations.SetSpaceAfter(AfterFirstTitleSpaceAfter);
    for (int r = 1; r < TitleRowCount; ++r) {
        if (!rows[r].titleText.empty())
            sendTitle(rows[r], operations);
    }

    // Questions are numbered by their place in the test as shown.
    for (std::size_t i = 0; i < questions.size(); ++i)
        sendQuestion(i + 1, questions[i], rows, layout, operations);

    operations.ReleaseApplication();
}
