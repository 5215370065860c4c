#pragma once

#include "bank/test_question.h"
#include "layout_options.h"
#include "settings/format_row.h"

#include <cstddef>
#include <span>

class DocumentOperations;

/// Whether a document of versions ends with the answer key.
enum class AnswerKey { Without, With };

/// Sends the whole sequence of an exam document to `operations`: the titles, every question
/// with its lettered answers (or blank space), and the page layout. Never looks at a result.
///
/// The questions are the ones the test shows, in order, and are numbered by their place in
/// `questions` (1, 2, ... 10, without leading zeros), not by `TestQuestion::number`. Title 1 is
/// always typed, also when empty; titles 2 and 3 only when their text is not empty (blanks
/// count as text). Each question takes at most 26 answers, labelled "a" to "z"; with
/// `WithoutAnswers` the answers are not read. An empty `questions` gives the titles alone.
/// A question keeps with its answers (or its blank space) on one page and column, each answer
/// but the last with the next one; a question longer than a column still flows.
void ComposeExamDocument(std::span<const TestQuestion> questions, const FormatRows& rows,
                         const LayoutOptions& layout, DocumentOperations& operations);

/// The document of the form above sent in steps, for questions that come one at a time and
/// are never all held: `begin` sends the application, the document, the page and the titles,
/// `addQuestion` each question in its turn (numbered 1, 2, ... by that turn), `end` the
/// release. The same questions give the same operations as `ComposeExamDocument`.
class ExamDocumentStream {
public:
    ExamDocumentStream(const FormatRows& rows, const LayoutOptions& layout,
                       DocumentOperations& operations);

    void begin();
    void addQuestion(const TestQuestion& question);
    void end();

private:
    FormatRows m_rows;
    LayoutOptions m_layout;
    DocumentOperations& m_operations;
    std::size_t m_number = 0;
};

/// The same document for one version or several (A, B, ...), each in a section of its own
/// starting on a new page with the titles again; with more than one version the third title line
/// ends with " — Versión A" (or is "Versión A" alone, in title 3's format, when title 3 is empty).
/// A section with a heading starts with that line in the questions' font and size, bold; the
/// numbers run on across the sections. With `AnswerKey::With` and answers shown, a new page
/// (a section in one column) after the last version holds the line "Clave: en cada fichero, la
/// respuesta correcta es la marcada con «*», o la primera si no hay ninguna marcada." and a table
/// with borders: a header row ("Pregunta", then the letter of each version), then one row per
/// question, its number and, for each version, the letter of its right answer there ("—" when it
/// has none). One version without a key and without headings is exactly the document of the form
/// above. No version at all is taken as one empty version.
void ComposeExamDocument(std::span<const SectionedTest> versions, const FormatRows& rows,
                         const LayoutOptions& layout, AnswerKey key,
                         DocumentOperations& operations);
