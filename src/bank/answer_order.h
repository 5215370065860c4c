#pragma once

#include "distinct_draw.h"

#include <string>
#include <vector>

class RandomSource;

/// Fills slots 0 to count - 1 of `order` with an order of the answers in which every pinned
/// place (`pinned[j]` true) holds its own answer, and the other answers are shuffled over the
/// other places by `DrawAnswerOrder`. Without a pinned place this is `DrawAnswerOrder`(count - 1)
/// itself, taking the same random values; with every place pinned no value is taken. A count of
/// 0 draws nothing; a count above 26 is taken as 26. `pinned` may be shorter than `count`.
void DrawAnswerOrderKeepingPinned(RandomSource& random, int count, const std::vector<bool>& pinned,
                                  AnswerOrder& order);

/// What the marks at the start of a question file's answer lines say.
struct AnswerMarks {
    /// One flag per line: the line began with "!", which keeps the answer in its place whenever
    /// the answers are shuffled. All false when no line is pinned.
    std::vector<bool> pinned;
    /// The line of the right answer: the first line marked "*", else the first line (0); -1 when
    /// there are no lines.
    int rightLine = -1;
    /// How many lines were marked "*"; more than one is a fault of the file, whose first marked
    /// line is then the right one.
    int rightMarks = 0;
};

/// Reads and drops the marks at the start of every answer line, after `prefix` (the lead-in
/// the lines were read with): "!" pins the answer, "*" makes it the right one, "!*" and "*!"
/// both. Each mark is taken once: " !!dos" is pinned and reads " !dos". A "*" is dropped from
/// every line that has one, also from a second marked line, so that no mark is ever printed.
AnswerMarks TakeAnswerMarks(std::vector<std::string>& lines, std::size_t prefixLength);
