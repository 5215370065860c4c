#include "bank/distinct_draw.h"

#include "bank/random_source.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

void DistinctDraw(RandomSource& random, int rangeSize, int lastSlot, std::span<int> slots) {
    if (lastSlot < 0)
        return;
    const bool possible = lastSlot < rangeSize && std::size_t(lastSlot) < slots.size();
    assert(possible && "DistinctDraw needs lastSlot + 1 <= rangeSize and slot lastSlot to exist");
    if (!possible)
        return; // the draw could never end, or would write past the slots

    // One bit per value of the range says whether an earlier slot holds it: the same answer as
    // comparing with every earlier slot, in constant time. Small ranges stay on the stack.
    std::array<std::uint64_t, 4> local{};
    std::vector<std::uint64_t> large;
    std::uint64_t* taken = local.data();
    if (rangeSize > int(local.size() * 64)) {
        large.assign((std::size_t(rangeSize) + 63) / 64, 0);
        taken = large.data();
    }

    const double m = rangeSize;
    for (int i = 0; i <= lastSlot;) {
        // The product is formed in double, wider than the float value, and only then cut.
        int x = static_cast<int>(double(random.next()) * m);
        x = std::clamp(x, 0, rangeSize - 1);
        slots[std::size_t(i)] = x;
        std::uint64_t& word = taken[std::size_t(x) / 64];
        const std::uint64_t bit = std::uint64_t(1) << (x % 64);
        if ((word & bit) == 0) {
            word |= bit;
            ++i;
        }
    }
}

void DrawQuestionPicks(RandomSource& random, int fileCount, std::int16_t& questionCount,
                       QuestionPicks& picks) {
    fileCount = std::max(fileCount, 0);
    if (questionCount > fileCount)
        questionCount = static_cast<std::int16_t>(fileCount);
    if (questionCount <= 0)
        return;
    if (picks.size() < std::size_t(questionCount))
        picks.resize(std::size_t(questionCount), 0);
    DistinctDraw(random, fileCount, questionCount - 1, picks);
}

void DrawAnswerOrder(RandomSource& random, int n, AnswerOrder& order) {
    if (n < 0)
        return;
    n = std::min(n, int(order.size()) - 1);
    DistinctDraw(random, n + 1, n, order);
}
