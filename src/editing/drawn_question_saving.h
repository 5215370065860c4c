#pragma once

#include "bank/test_question.h"
#include "editing/question_editing.h"

#include <filesystem>

/// What became of writing a drawn question back to its file.
struct DrawnQuestionSave {
    EditResult result;
    bool written = false; ///< false when the file already held the edits: nothing was written
    /// The question as the file now gives it to a draw, in the drawn question's order of
    /// answers: what a later save of the same row compares the file with.
    TestQuestion drawn;
};

/// Writes the test screen's edits of a drawn question back to its file of the bank
/// (`bankFolder` / `drawn.file`): the question text of `edited`, and the text of each answer of
/// `edited` (in the drawn, shuffled order, each after its leading blank) into the file's own
/// answer line it was drawn from, so that the right and the pinned marks stay on the answers
/// they were on. Lines 1 and 2, the encoding, the line ends, the marks and every answer line the
/// test did not show are kept; a line break typed into a text becomes a blank, as a file's line
/// holds none.
///
/// Refused, the file untouched, with the reason in Spanish: a question whose file is not known;
/// a file that is gone or cannot be read; a file without a question line; a file cut to the reading
/// limits (the test shows only its start); a file that no longer holds the question as drawn (its
/// question, its answers and their marks: changed since the draw); one that cannot be written
/// (read-only, a folder that cannot be written), as SaveEditableQuestion says.
DrawnQuestionSave SaveDrawnQuestion(const std::filesystem::path& bankFolder,
                                    const TestQuestion& drawn, const TestQuestion& edited);
