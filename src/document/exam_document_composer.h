#pragma once

#include "bank/test_question.h"
#include "layout_options.h"
#include "settings/format_row.h"

#include <span>

class DocumentOperations;

/// Sends the whole sequence of an exam document to `operations`: the titles, every question
/// with its lettered answers (or blank space), and the page layout. Never looks at a result.
///
/// The questions are the ones the test shows, in order, and are numbered by their place in
/// `questions` (1, 2, ... 10, without leading zeros), not by `TestQuestion::number`. Title 1 is
/// always typed, also when empty; titles 2 and 3 only when their text is not empty (blanks
/// count as text). Each question takes at most 26 answers, labelled "a" to "z"; with
/// `WithoutAnswers` the answers are not read. An empty `questions` gives the titles alone.
void ComposeExamDocument(std::span<const TestQuestion> questions, const FormatRows& rows,
                         const LayoutOptions& layout, DocumentOperations& operations);
