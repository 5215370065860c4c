#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class RandomSource;

/// Slot i - 1 holds the question file index of question i. Grows to fit; a draw overwrites
/// slots 0 to QuestionCount - 1 and leaves the others.
using QuestionPicks = std::vector<int>;
/// Slot j holds the answer line index shown in place j.
using AnswerOrder = std::array<int, 26>;

/// Fills slots 0 to lastSlot with distinct values of 0 to rangeSize - 1, drawing each slot
/// afresh until it differs from every slot before it. One random value per attempt, whose
/// product with rangeSize is formed in double and then cut to its integer part.
/// Requires lastSlot + 1 <= rangeSize and lastSlot < slots.size(); lastSlot -1 draws nothing.
/// A call that breaks this (it could never end) asserts, and draws nothing when asserts are off.
void DistinctDraw(RandomSource& random, int rangeSize, int lastSlot, std::span<int> slots);

/// Lowers questionCount to fileCount when larger (never raises it), then draws questionCount
/// distinct picks of 0 to fileCount - 1, growing `picks` when it has fewer slots. A count of 0 or
/// below draws nothing and takes no random value.
void DrawQuestionPicks(RandomSource& random, int fileCount, std::int16_t& questionCount,
                       QuestionPicks& picks);

/// An order of 0 to n in slots 0 to n; n -1 draws nothing, n above 25 is taken as 25.
void DrawAnswerOrder(RandomSource& random, int n, AnswerOrder& order);
