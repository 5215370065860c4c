#include "bank/answer_order.h"

#include <algorithm>

void DrawAnswerOrderKeepingPinned(RandomSource& random, int count, const std::vector<bool>& pinned,
                                  AnswerOrder& order) {
    count = std::min(count, int(order.size()));
    if (count <= 0)
        return;
    int freeCount = 0;
    std::array<int, std::tuple_size_v<AnswerOrder>> freePlaces{};
    for (int j = 0; j < count; ++j) {
        const bool fixed = std::size_t(j) < pinned.size() && pinned[std::size_t(j)];
        if (fixed)
            order[std::size_t(j)] = j;
        else
            freePlaces[std::size_t(freeCount++)] = j;
    }
    if (freeCount == count) {
        DrawAnswerOrder(random, count - 1, order);
        return;
    }
    if (freeCount == 0)
        return;
    // The free answers are shuffled among themselves: free place k shows free answer drawn[k].
    AnswerOrder drawn{};
    DrawAnswerOrder(random, freeCount - 1, drawn);
    for (int k = 0; k < freeCount; ++k)
        order[std::size_t(freePlaces[std::size_t(k)])] =
            freePlaces[std::size_t(drawn[std::size_t(k)])];
}

std::vector<bool> TakePinnedMarks(std::vector<std::string>& lines, std::size_t prefixLength) {
    std::vector<bool> pinned(lines.size(), false);
    for (std::size_t j = 0; j < lines.size(); ++j) {
        std::string& line = lines[j];
        if (line.size() > prefixLength && line[prefixLength] == '!') {
            line.erase(prefixLength, 1);
            pinned[j] = true;
        }
    }
    return pinned;
}
