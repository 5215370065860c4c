#pragma once

#include "bank/test_question.h"
#include "layout_options.h"
#include "settings/format_row.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class DocumentOperations;

/// Whether a document of versions ends with the answer key.
enum class AnswerKey { Without, With };

/// What the key's heading says of the exam besides its first title line; each part is left out
/// when empty.
struct ExamFacts {
    std::string date;                  ///< as it is shown: "22/12/2026"
    std::vector<std::string> groups;   ///< the groups the questions come from, in order
    std::optional<std::uint32_t> seed; ///< the seed that draws the same versions again
};

/// Sends the whole sequence of an exam document to `operations`: the titles, every question
/// with its lettered answers (or blank space), and the page layout. Never looks at a result.
///
/// The questions are the ones the test shows, in order, and are numbered by their place in
/// `questions` (1, 2, ... 10, without leading zeros), not by `TestQuestion::number`. Title 1 is
/// always typed, also when empty; titles 2 and 3 only when their text is not empty (blanks
/// count as text); the titles run across the page, and with `TwoColumns` the questions follow
/// in two columns in a section of their own on the same page. Each question takes at most 26
/// answers, labelled "a" to "z"; with `WithoutAnswers` the answers are not read. A question's
/// text stands at a tab stop after its number ("1.", TAB, text), an answer's after its label
/// ("a)", TAB, the answer without its leading blank), each with a hanging indent so that the
/// text wraps under itself; the labels are not checked for spelling. An empty `questions` gives
/// the titles alone. A question keeps with its answers (or its blank space) on one page and
/// column, each answer but the last with the next one; a question longer than a column still
/// flows. Every page's footer says "Página N de M" (fields: the page, and the page of the
/// bookmark "Fin_Examen" at the end). The document's language is Spanish; narrow margins are
/// 40 points on every side.
void ComposeExamDocument(std::span<const TestQuestion> questions, const FormatRows& rows,
                         const LayoutOptions& layout, DocumentOperations& operations);

/// The document of the form above sent in steps, for questions that come one at a time and
/// are never all held: `begin` sends the application, the document, the page and the titles,
/// `addQuestion` each question in its turn (numbered 1, 2, ... by that turn), `end` the
/// release. The same questions give the same operations as `ComposeExamDocument`.
class ExamDocumentStream {
public:
    /// `questionCount`, the number of questions to come when known, gives the width of the
    /// numbers (0: as wide as each number).
    ExamDocumentStream(const FormatRows& rows, const LayoutOptions& layout,
                       DocumentOperations& operations, std::size_t questionCount = 0);

    void begin();
    void addQuestion(const TestQuestion& question);
    void end();

private:
    FormatRows m_rows;
    LayoutOptions m_layout;
    DocumentOperations& m_operations;
    std::size_t m_number = 0;
    std::size_t m_numberDigits = 1;
};

/// The same document for one version or several (A, B, ...), each in a section of its own
/// starting on the next odd (right-hand) page, or on the next page with `OneSided`, with the
/// titles again; with more than one version the third title line ends with " — Versión A" (or
/// is "Versión A" alone, in title 3's format, when title 3 is empty), and every page's footer
/// says "Versión A · Página N de M", its pages numbered from 1 within the version and M the
/// page of the bookmark "Fin_Version_A" at its end. A section with a heading starts with that
/// line in the questions' font and size, bold; the numbers run on across the sections. With
/// `AnswerKey::With` and answers shown, a new part in one column after the last version holds
/// the key (its footer "Clave · Página N de M"): a heading in the questions' font, bold, that
/// names the exam ("Clave de «title 1», groups, date, semilla N", from `facts`), the note that
/// the right answer of a file is the one marked "*" or else the first, smaller, and a table with
/// borders: a header row ("Pregunta", then the letter of each version), repeated on every page,
/// then one row per question, its number and, for each version, the letter of its right answer
/// there ("—" when it has none). One version without a key and without headings is exactly the
/// document of the form above. No version at all is taken as one empty version.
void ComposeExamDocument(std::span<const SectionedTest> versions, const FormatRows& rows,
                         const LayoutOptions& layout, AnswerKey key, const ExamFacts& facts,
                         DocumentOperations& operations);

/// As above, with no facts of the exam: the key's heading names its first title line alone.
void ComposeExamDocument(std::span<const SectionedTest> versions, const FormatRows& rows,
                         const LayoutOptions& layout, AnswerKey key,
                         DocumentOperations& operations);
