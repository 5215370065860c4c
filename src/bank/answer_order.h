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

/// Marks the answer lines that begin with "!" (after `prefix`, the lead-in they were read with)
/// as pinned and drops that one "!" from them: " !Todas" becomes " Todas". A line with no "!"
/// there is left as it is. The flags, one per line; all false when no line is pinned.
std::vector<bool> TakePinnedMarks(std::vector<std::string>& lines, std::size_t prefixLength);
