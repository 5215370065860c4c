#include "exam_document_composer.h"

#include "bank/test_versions.h"
#include "document_operations.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char ParagraphEnd = '\r';
constexpr char Tab = '\t';

// Lengths in points.
constexpr std::int16_t TitleSpaceAfter = 8;
constexpr std::int16_t AfterFirstTitleSpaceAfter = 3;
constexpr std::int16_t QuestionSpaceAfter = 6;
constexpr std::int16_t AnswerSpaceAfter = 3;
constexpr std::int16_t KeySpaceAfter = 8;
constexpr std::int16_t KeyCellSpaceAfter = 0;
constexpr std::int16_t QuestionIndent = 0;
constexpr std::int16_t AnswerIndent = 20;
constexpr std::int16_t NarrowLeftMargin = 40;
constexpr std::int16_t NarrowRightMargin = 40;
constexpr std::int16_t NarrowTopMargin = 20;
constexpr std::int16_t NarrowBottomMargin = 40;

constexpr std::string_view KeyLine =
    "Clave: en cada fichero, la respuesta correcta es la marcada con «*», o la primera si no hay "
    "ninguna marcada.";
constexpr std::string_view KeyNumberHeader = "Pregunta";
constexpr std::string_view NoRightAnswer = "—";
// A table holds at most 32767 rows: the header and this many questions.
constexpr std::size_t MaxKeyRowsPerTable = std::numeric_limits<std::int16_t>::max() - 1;

/// The questions of one section as the composer reads them, with the heading line (none when
/// empty).
struct SectionView {
    std::string_view heading;
    std::span<const TestQuestion> questions;
};

void sendCharacterSettings(const FormatRow& row, DocumentOperations& operations) {
    operations.SetFontName(row.fontName);
    operations.SetFontSize(row.sizeText);
}

void sendTitle(const FormatRow& row, const std::string& text, DocumentOperations& operations) {
    // Titles 2 and 3 send bold before the spacing; title 1 sends them the other way round.
    operations.SetBold(row.bold);
    operations.SetSpaceAfter(TitleSpaceAfter);
    sendCharacterSettings(row, operations);
    operations.TypeText(text + ParagraphEnd);
}

void sendTitles(const FormatRows& rows, int version, int versionCount,
                DocumentOperations& operations) {
    // Title 1 is typed even when empty; titles 2 and 3 only when they hold some text.
    const FormatRow& title1 = rows[0];
    operations.SetSpaceAfter(TitleSpaceAfter);
    operations.SetBold(title1.bold);
    sendCharacterSettings(title1, operations);
    operations.TypeText(title1.titleText + ParagraphEnd);
    operations.SetSpaceAfter(AfterFirstTitleSpaceAfter);
    for (int r = 1; r < TitleRowCount; ++r) {
        std::string text = rows[r].titleText;
        // With several versions the last title line names the version.
        if (r == TitleRowCount - 1 && versionCount > 1) {
            const std::string label = "Versión " + VersionLetter(version);
            text = text.empty() ? label : text + " — " + label;
        }
        if (!text.empty())
            sendTitle(rows[r], text, operations);
    }
}

void sendHeading(std::string_view heading, const FormatRows& rows, DocumentOperations& operations) {
    operations.SetBold(true);
    operations.SetSpaceAfter(QuestionSpaceAfter);
    sendCharacterSettings(rows[QuestionsRow], operations);
    operations.SetLeftIndent(QuestionIndent);
    // A heading never stands alone at the foot of a column.
    operations.SetKeepWithNext(true);
    std::string line(heading);
    line += ParagraphEnd;
    operations.TypeText(line);
}

void sendQuestion(std::size_t number, const TestQuestion& question, const FormatRows& rows,
                  const LayoutOptions& layout, DocumentOperations& operations) {
    const FormatRow& questionRow = rows[QuestionsRow];
    operations.SetBold(questionRow.bold);
    operations.SetSpaceAfter(QuestionSpaceAfter);
    sendCharacterSettings(questionRow, operations);
    operations.SetLeftIndent(QuestionIndent);
    // The question stays with what follows it: its answers, or its room to write.
    operations.SetKeepWithNext(layout.WithoutAnswers || !question.answers.empty());
    operations.TypeText(std::to_string(number) + ". " + question.text + ParagraphEnd);

    if (layout.WithoutAnswers) {
        // Room for the pupil to write, kept with the question; the answers are not read at all.
        for (int i = 0; i < 3; ++i) {
            if (i == 2)
                operations.SetKeepWithNext(false);
            operations.TypeText(std::string(1, ParagraphEnd));
        }
        return;
    }

    const FormatRow& answerRow = rows[AnswersRow];
    const std::size_t count = std::min<std::size_t>(question.answers.size(), 26);
    std::string line; // one for every answer, so that its room is made once
    for (std::size_t k = 0; k < count; ++k) {
        operations.SetBold(answerRow.bold);
        operations.SetSpaceAfter(AnswerSpaceAfter);
        sendCharacterSettings(answerRow, operations);
        operations.SetLeftIndent(AnswerIndent);
        operations.SetKeepWithNext(k + 1 < count);
        // The item keeps its own leading blank, so the line reads "a)<TAB> text".
        line.assign(1, static_cast<char>('a' + k));
        line += ')';
        line += Tab;
        line += question.answers[k];
        line += ParagraphEnd;
        operations.TypeText(line);
    }
    // One empty paragraph closes every question, also one without answers.
    operations.TypeText(std::string(1, ParagraphEnd));
}

void sendVersion(std::span<const SectionView> sections, int version, int versionCount,
                 const FormatRows& rows, const LayoutOptions& layout,
                 DocumentOperations& operations) {
    if (version > 0) {
        // A new section on a new page (a page break would only change columns in some word
        // processors), whose first line starts at the margin as in a new document.
        operations.InsertSectionBreak();
        operations.SetLeftIndent(QuestionIndent);
    }
    sendTitles(rows, version, versionCount, operations);
    // Questions are numbered by their place in the test as shown, on across the sections.
    std::size_t number = 0;
    for (const SectionView& section : sections) {
        if (!section.heading.empty())
            sendHeading(section.heading, rows, operations);
        for (const TestQuestion& question : section.questions)
            sendQuestion(++number, question, rows, layout, operations);
    }
}

/// The letter of the right answer of every question of a version, in its order.
std::vector<std::string> rightLetters(const SectionedTest& version) {
    std::vector<std::string> letters;
    for (const TestSection& section : version)
        for (const TestQuestion& question : section.questions) {
            const int right = question.rightAnswer;
            const bool known =
                right >= 0 && std::size_t(right) < question.answers.size() && right < 26;
            letters.push_back(known ? std::string(1, char('a' + right))
                                    : std::string(NoRightAnswer));
        }
    return letters;
}

void sendKey(std::span<const SectionedTest> versions, const FormatRows& rows,
             const LayoutOptions& layout, DocumentOperations& operations) {
    operations.InsertSectionBreak();
    // The key's table runs across the page, whatever the columns of the test.
    if (layout.TwoColumns)
        operations.SetColumnCount(1);
    operations.SetLeftIndent(QuestionIndent);
    operations.SetBold(true);
    operations.SetSpaceAfter(KeySpaceAfter);
    sendCharacterSettings(rows[QuestionsRow], operations);
    std::string line(KeyLine);
    line += ParagraphEnd;
    operations.TypeText(line);
    // The cells take the paragraph's settings where the table is added.
    operations.SetSpaceAfter(KeyCellSpaceAfter);

    std::vector<std::vector<std::string>> letters;
    for (const SectionedTest& version : versions)
        letters.push_back(rightLetters(version));
    const std::size_t questionCount = letters.front().size();
    const auto columns = static_cast<std::int16_t>(versions.size() + 1);
    // One table, or more for a test longer than a table can hold, each with its header.
    std::size_t first = 0;
    do {
        const std::size_t last = std::min(questionCount, first + MaxKeyRowsPerTable);
        operations.AddTable(static_cast<std::int16_t>(last - first + 1), columns);
        operations.SetBold(true);
        operations.TypeText(std::string(KeyNumberHeader));
        for (std::size_t v = 0; v < versions.size(); ++v) {
            operations.MoveToNextCell();
            operations.TypeText(VersionLetter(int(v)));
        }
        operations.SetBold(false);
        for (std::size_t i = first; i < last; ++i) {
            operations.MoveToNextCell();
            operations.TypeText(std::to_string(i + 1));
            for (const std::vector<std::string>& version : letters) {
                operations.MoveToNextCell();
                operations.TypeText(i < version.size() ? version[i] : std::string(NoRightAnswer));
            }
        }
        operations.MoveToDocumentEnd();
        first = last;
    } while (first < questionCount);
}

void sendPage(const LayoutOptions& layout, DocumentOperations& operations) {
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
}

} // namespace

void ComposeExamDocument(std::span<const TestQuestion> questions, const FormatRows& rows,
                         const LayoutOptions& layout, DocumentOperations& operations) {
    ExamDocumentStream stream(rows, layout, operations);
    stream.begin();
    for (const TestQuestion& question : questions)
        stream.addQuestion(question);
    stream.end();
}

ExamDocumentStream::ExamDocumentStream(const FormatRows& rows, const LayoutOptions& layout,
                                       DocumentOperations& operations)
    : m_rows(rows), m_layout(layout), m_operations(operations) {}

void ExamDocumentStream::begin() {
    m_operations.CreateApplication();
    m_operations.AddDocument();
    m_operations.ShowApplication();
    sendPage(m_layout, m_operations);
    sendTitles(m_rows, 0, 1, m_operations);
}

void ExamDocumentStream::addQuestion(const TestQuestion& question) {
    sendQuestion(++m_number, question, m_rows, m_layout, m_operations);
}

void ExamDocumentStream::end() {
    m_operations.ReleaseApplication();
}

void ComposeExamDocument(std::span<const SectionedTest> versions, const FormatRows& rows,
                         const LayoutOptions& layout, AnswerKey key,
                         DocumentOperations& operations) {
    const SectionedTest none;
    if (versions.empty())
        versions = {&none, 1};
    const int versionCount = int(std::min<std::size_t>(versions.size(), MaxTestVersions));
    versions = versions.first(std::size_t(versionCount));

    operations.CreateApplication();
    operations.AddDocument();
    operations.ShowApplication();
    sendPage(layout, operations);
    std::vector<SectionView> sections;
    for (int v = 0; v < versionCount; ++v) {
        sections.clear();
        for (const TestSection& section : versions[std::size_t(v)])
            sections.push_back(SectionView{section.heading, section.questions});
        sendVersion(sections, v, versionCount, rows, layout, operations);
    }
    if (key == AnswerKey::With && !layout.WithoutAnswers)
        sendKey(versions, rows, layout, operations);
    operations.ReleaseApplication();
}
