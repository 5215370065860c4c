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
/// afresh until it differs from every slot before it. One random value per attempt.
/// Requires lastSlot + 1 <= rangeSize and lastSlot < slots.size(); lastSlot -1 draws nothing.
void DistinctDraw(RandomSource& random, int rangeSize, int lastSlot, std::span<int> slots);

/// Lowers questionCount to fileCount when larger, then draws questionCount distinct picks.
void DrawQuestionPicks(RandomSource& random, int fileCount, std::int16_t& questionCount,
                       QuestionPicks& picks);

/// An order of 0 to n in slots 0 to n.
void DrawAnswerOrder(RandomSource& random, int n, AnswerOrder& order);
