#include "exam_document_composer.h"

#include "bank/test_versions.h"
#include "document_operations.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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
constexpr std::int16_t KeyHeadingSpaceAfter = 2;
constexpr std::int16_t KeySpaceAfter = 8;
constexpr std::int16_t KeyCellSpaceAfter = 0;
constexpr std::int16_t QuestionIndent = 0;
constexpr std::int16_t AnswerIndent = 20;
constexpr std::int16_t NarrowMargin = 40;
// The footer of narrow margins, low enough to stay under the text.
constexpr std::int16_t NarrowFooterDistance = 20;
// Windows' identifier of Spanish (Spain).
constexpr std::int16_t Spanish = 3082;

constexpr std::string_view FooterSize = "10";
constexpr std::string_view KeyNote =
    "En cada fichero, la respuesta correcta es la marcada con «*», o la primera si no hay "
    "ninguna marcada.";
constexpr std::string_view KeyNumberHeader = "Pregunta";
constexpr std::string_view NoRightAnswer = "—";
// A table holds at most 32767 rows: the header and this many questions.
constexpr std::size_t MaxKeyRowsPerTable = std::numeric_limits<std::int16_t>::max() - 1;

// How wide a label is in its font, in ems: the widest letter label "m)" in common fonts, and
// a digit and the point after a question number, each with room before the text. Generous, so
// that no label reaches its tab stop in a wide font (Verdana's "m)" is 1.5 em).
constexpr double AnswerLabelEms = 1.6;
constexpr double DigitEms = 0.64;
constexpr double NumberPointAndGapEms = 0.72;

/// The questions of one section as the composer reads them, with the heading line (none when
/// empty).
struct SectionView {
    std::string_view heading;
    std::span<const TestQuestion> questions;
};

/// The size a word processor reads from a size text ("12", "10,5", " 11 "); 12 for a text
/// that is not a size, as the text would then be typed in the size in force.
double pointsOfSize(std::string_view sizeText) {
    while (!sizeText.empty() && (sizeText.front() == ' ' || sizeText.front() == '\t'))
        sizeText.remove_prefix(1);
    std::string number(sizeText.substr(0, std::min<std::size_t>(sizeText.size(), 16)));
    std::replace(number.begin(), number.end(), ',', '.');
    double points = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), points);
    (void)end;
    if (error != std::errc() || !(points >= 1 && points <= 1638))
        return 12;
    return points;
}

std::int16_t pointsFor(double ems, const FormatRow& row) {
    return static_cast<std::int16_t>(std::ceil(ems * pointsOfSize(row.sizeText)));
}

std::size_t digitsOf(std::size_t number) {
    std::size_t digits = 1;
    for (; number >= 10; number /= 10)
        ++digits;
    return digits;
}

void sendCharacterSettings(const FormatRow& row, DocumentOperations& operations) {
    operations.SetFontName(row.fontName);
    operations.SetFontSize(row.sizeText);
}

/// A paragraph whose first line starts `offset` points left of the rest, at a tab stop.
void sendHangingIndent(std::int16_t indent, std::int16_t offset, DocumentOperations& operations) {
    operations.SetLeftIndent(static_cast<std::int16_t>(indent + offset));
    operations.SetFirstLineIndent(static_cast<std::int16_t>(-offset));
    operations.ClearTabStops();
    operations.AddTabStop(static_cast<std::int16_t>(indent + offset));
}

/// A paragraph that starts at the margin without tab stops, as in a new document.
void sendPlainIndent(DocumentOperations& operations) {
    operations.SetLeftIndent(QuestionIndent);
    operations.SetFirstLineIndent(0);
    operations.ClearTabStops();
}

/// The footer of the section of the insertion point: "<label>Página N de M", N the page within
/// the section's pages (numbered from 1 again unless it is the first), M the page of the
/// bookmark at the section's end.
void sendFooter(std::string_view label, const std::string& endBookmark, bool first,
                const FormatRows& rows, DocumentOperations& operations) {
    operations.EditFooter();
    if (!first) {
        operations.SetFooterLinkedToPrevious(false);
        operations.ClearFooter();
        operations.RestartPageNumbers();
    }
    operations.SetAlignment(ParagraphAlignment::Center);
    operations.SetBold(false);
    operations.SetFontName(rows[AnswersRow].fontName);
    operations.SetFontSize(std::string(FooterSize));
    std::string text(label);
    text += "Página ";
    operations.TypeText(text);
    operations.InsertField("PAGE");
    operations.TypeText(" de ");
    operations.InsertField("PAGEREF " + endBookmark + " \\h");
    operations.EndFooterEditing();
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

/// After the titles, which run across the page, the questions in two columns when asked for,
/// in a section of their own that goes on on the same page.
void sendQuestionColumns(const LayoutOptions& layout, bool first, DocumentOperations& operations) {
    if (!layout.TwoColumns)
        return;
    operations.InsertSectionBreak(SectionStart::Continuous);
    operations.SetColumnCount(2);
    // Later sections carry the line on.
    if (first && layout.LineBetweenColumns)
        operations.SetLineBetweenColumns(true);
}

void sendHeading(std::string_view heading, const FormatRows& rows, DocumentOperations& operations) {
    operations.SetBold(true);
    operations.SetSpaceAfter(QuestionSpaceAfter);
    sendCharacterSettings(rows[QuestionsRow], operations);
    sendPlainIndent(operations);
    // A heading never stands alone at the foot of a column.
    operations.SetKeepWithNext(true);
    std::string line(heading);
    line += ParagraphEnd;
    operations.TypeText(line);
}

void sendQuestion(std::size_t number, std::size_t numberDigits, const TestQuestion& question,
                  const FormatRows& rows, const LayoutOptions& layout,
                  DocumentOperations& operations) {
    const FormatRow& questionRow = rows[QuestionsRow];
    operations.SetBold(questionRow.bold);
    operations.SetSpaceAfter(QuestionSpaceAfter);
    sendCharacterSettings(questionRow, operations);
    // The text starts after the widest number of the test and wraps under itself.
    const std::size_t digits = std::max(numberDigits, digitsOf(number));
    sendHangingIndent(QuestionIndent,
                      pointsFor(double(digits) * DigitEms + NumberPointAndGapEms, questionRow),
                      operations);
    // The question stays with what follows it: its answers, or its room to write.
    operations.SetKeepWithNext(layout.WithoutAnswers || !question.answers.empty());
    operations.TypeText(std::to_string(number) + "." + Tab + question.text + ParagraphEnd);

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
    const std::int16_t labelWidth = pointsFor(AnswerLabelEms, answerRow);
    const std::size_t count = std::min<std::size_t>(question.answers.size(), 26);
    std::string label(2, ')');
    std::string line; // one for every answer, so that its room is made once
    for (std::size_t k = 0; k < count; ++k) {
        operations.SetBold(answerRow.bold);
        operations.SetSpaceAfter(AnswerSpaceAfter);
        sendCharacterSettings(answerRow, operations);
        // Every answer text starts at one place after its label and wraps under itself.
        sendHangingIndent(AnswerIndent, labelWidth, operations);
        operations.SetKeepWithNext(k + 1 < count);
        // The label is no word to check the spelling of.
        operations.SetNoProofing(true);
        label[0] = static_cast<char>('a' + k);
        operations.TypeText(label);
        operations.SetNoProofing(false);
        // The item's own leading blank would put the first line a blank right of the others.
        std::string_view answer = question.answers[k];
        if (answer.starts_with(' '))
            answer.remove_prefix(1);
        line.assign(1, Tab);
        line += answer;
        line += ParagraphEnd;
        operations.TypeText(line);
    }
    // One empty paragraph closes every question, also one without answers.
    operations.TypeText(std::string(1, ParagraphEnd));
}

/// The text that starts every footer of a version: "Versión B · " with several versions.
std::string versionFooterLabel(int version, int versionCount) {
    return versionCount > 1 ? "Versión " + VersionLetter(version) + " · " : std::string();
}

/// The bookmark at the end of a version, whose page is the version's last.
std::string versionEndBookmark(int version, int versionCount) {
    return versionCount > 1 ? "Fin_Version_" + VersionLetter(version) : std::string("Fin_Examen");
}

SectionStart newPart(const LayoutOptions& layout) {
    // Printed on both sides, every version begins on a sheet of its own.
    return layout.OneSided ? SectionStart::NewPage : SectionStart::OddPage;
}

void sendVersion(std::span<const SectionView> sections, int version, int versionCount,
                 std::size_t numberDigits, const FormatRows& rows, const LayoutOptions& layout,
                 DocumentOperations& operations) {
    if (version > 0) {
        // A new section (a page break would only change columns in some word processors),
        // whose titles run across the page and whose first line starts at the margin as in a
        // new document.
        operations.InsertSectionBreak(newPart(layout));
        if (layout.TwoColumns)
            operations.SetColumnCount(1);
        sendPlainIndent(operations);
    }
    sendFooter(versionFooterLabel(version, versionCount), versionEndBookmark(version, versionCount),
               version == 0, rows, operations);
    sendTitles(rows, version, versionCount, operations);
    sendQuestionColumns(layout, version == 0, operations);
    // Questions are numbered by their place in the test as shown, on across the sections.
    std::size_t number = 0;
    for (const SectionView& section : sections) {
        if (!section.heading.empty())
            sendHeading(section.heading, rows, operations);
        for (const TestQuestion& question : section.questions)
            sendQuestion(++number, numberDigits, question, rows, layout, operations);
    }
    operations.AddBookmark(versionEndBookmark(version, versionCount));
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

/// "Clave de «Examen de Historia», Historia, 22/12/2026, semilla 12345": what names the exam,
/// each part left out when it is not known.
std::string keyHeading(const FormatRows& rows, const ExamFacts& facts) {
    std::string heading = "Clave";
    if (!rows[0].titleText.empty())
        heading += " de «" + rows[0].titleText + "»";
    std::string groups;
    for (const std::string& group : facts.groups)
        if (!group.empty())
            groups += (groups.empty() ? "" : ", ") + group;
    for (const std::string& part :
         {groups, facts.date, facts.seed ? "semilla " + std::to_string(*facts.seed) : ""})
        if (!part.empty())
            heading += ", " + part;
    return heading;
}

/// The size of the key's cells: the questions' size, or smaller when a row of that many versions
/// would not fit across an A4 page: "Pregunta" takes about 4 ems in bold, every version's column
/// a wide letter ("W", an em) and about 6.5 points of cell margins and borders.
std::string keyCellSize(const FormatRow& questionRow, int versionCount,
                        const LayoutOptions& layout) {
    const double margin = layout.NarrowMargins ? NarrowMargin : 85.05;
    const double across = 595.3 - 2 * margin - (versionCount + 1) * 6.5;
    const double fitting = std::floor(across / (4.0 + versionCount));
    if (fitting >= pointsOfSize(questionRow.sizeText))
        return questionRow.sizeText;
    return std::to_string(std::max(6, int(fitting)));
}

void sendKey(std::span<const SectionedTest> versions, const FormatRows& rows,
             const LayoutOptions& layout, const ExamFacts& facts, DocumentOperations& operations) {
    operations.InsertSectionBreak(newPart(layout));
    // The key's table runs across the page, whatever the columns of the test.
    if (layout.TwoColumns)
        operations.SetColumnCount(1);
    sendPlainIndent(operations);
    sendFooter("Clave · ", "Fin_Clave", false, rows, operations);
    const FormatRow& questionRow = rows[QuestionsRow];
    operations.SetBold(true);
    operations.SetSpaceAfter(KeyHeadingSpaceAfter);
    sendCharacterSettings(questionRow, operations);
    operations.TypeText(keyHeading(rows, facts) + ParagraphEnd);
    // The note on the files, under the heading and smaller.
    operations.SetBold(false);
    operations.SetSpaceAfter(KeySpaceAfter);
    const double size = pointsOfSize(questionRow.sizeText);
    operations.SetFontSize(std::to_string(std::max(6, int(std::lround(size * 0.8)))));
    std::string note(KeyNote);
    note += ParagraphEnd;
    operations.TypeText(note);
    // The cells take the paragraph's settings where the table is added; letters and numbers
    // are no words to check.
    operations.SetSpaceAfter(KeyCellSpaceAfter);
    operations.SetFontSize(keyCellSize(questionRow, int(versions.size()), layout));
    operations.SetNoProofing(true);

    std::vector<std::vector<std::string>> letters;
    for (const SectionedTest& version : versions)
        letters.push_back(rightLetters(version));
    const std::size_t questionCount = letters.front().size();
    const auto columns = static_cast<std::int16_t>(versions.size() + 1);
    // One table, or more for a test longer than a table can hold, each with its header, which
    // is repeated on every page the table runs onto.
    std::size_t first = 0;
    do {
        const std::size_t last = std::min(questionCount, first + MaxKeyRowsPerTable);
        operations.AddTable(static_cast<std::int16_t>(last - first + 1), columns);
        operations.SetRowRepeatsAsHeader(true);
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
    operations.SetNoProofing(false);
    operations.AddBookmark("Fin_Clave");
}

void sendPage(const LayoutOptions& layout, DocumentOperations& operations) {
    // Spelling is checked in Spanish, whatever the word processor's own language.
    operations.SetLanguage(Spanish);
    if (layout.NarrowMargins) {
        operations.SetLeftMargin(NarrowMargin);
        operations.SetRightMargin(NarrowMargin);
        operations.SetTopMargin(NarrowMargin);
        operations.SetBottomMargin(NarrowMargin);
        operations.SetFooterDistance(NarrowFooterDistance);
    }
}

} // namespace

void ComposeExamDocument(std::span<const TestQuestion> questions, const FormatRows& rows,
                         const LayoutOptions& layout, DocumentOperations& operations) {
    ExamDocumentStream stream(rows, layout, operations, questions.size());
    stream.begin();
    for (const TestQuestion& question : questions)
        stream.addQuestion(question);
    stream.end();
}

ExamDocumentStream::ExamDocumentStream(const FormatRows& rows, const LayoutOptions& layout,
                                       DocumentOperations& operations, std::size_t questionCount)
    : m_rows(rows), m_layout(layout), m_operations(operations),
      m_numberDigits(digitsOf(questionCount)) {}

void ExamDocumentStream::begin() {
    m_operations.CreateApplication();
    m_operations.AddDocument();
    m_operations.ShowApplication();
    sendPage(m_layout, m_operations);
    sendFooter(versionFooterLabel(0, 1), versionEndBookmark(0, 1), true, m_rows, m_operations);
    sendTitles(m_rows, 0, 1, m_operations);
    sendQuestionColumns(m_layout, true, m_operations);
}

void ExamDocumentStream::addQuestion(const TestQuestion& question) {
    sendQuestion(++m_number, m_numberDigits, question, m_rows, m_layout, m_operations);
}

void ExamDocumentStream::end() {
    m_operations.AddBookmark(versionEndBookmark(0, 1));
    m_operations.ReleaseApplication();
}

void ComposeExamDocument(std::span<const SectionedTest> versions, const FormatRows& rows,
                         const LayoutOptions& layout, AnswerKey key,
                         DocumentOperations& operations) {
    ComposeExamDocument(versions, rows, layout, key, ExamFacts{}, operations);
}

void ComposeExamDocument(std::span<const SectionedTest> versions, const FormatRows& rows,
                         const LayoutOptions& layout, AnswerKey key, const ExamFacts& facts,
                         DocumentOperations& operations) {
    const SectionedTest none;
    if (versions.empty())
        versions = {&none, 1};
    const int versionCount = int(std::min<std::size_t>(versions.size(), MaxTestVersions));
    versions = versions.first(std::size_t(versionCount));

    std::size_t questionCount = 0;
    for (const TestSection& section : versions.front())
        questionCount += section.questions.size();
    operations.CreateApplication();
    operations.AddDocument();
    operations.ShowApplication();
    sendPage(layout, operations);
    std::vector<SectionView> sections;
    for (int v = 0; v < versionCount; ++v) {
        sections.clear();
        for (const TestSection& section : versions[std::size_t(v)])
            sections.push_back(SectionView{section.heading, section.questions});
        sendVersion(sections, v, versionCount, digitsOf(questionCount), rows, layout, operations);
    }
    if (key == AnswerKey::With && !layout.WithoutAnswers)
        sendKey(versions, rows, layout, facts, operations);
    operations.ReleaseApplication();
}
