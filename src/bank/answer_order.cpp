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

AnswerMarks TakeAnswerMarks(std::vector<std::string>& lines, std::size_t prefixLength) {
    AnswerMarks marks;
    marks.pinned.assign(lines.size(), false);
    if (!lines.empty())
        marks.rightLine = 0;
    int firstMarked = -1;
    for (std::size_t j = 0; j < lines.size(); ++j) {
        std::string& line = lines[j];
        bool pinned = false;
        bool right = false;
        // Up to two marks, each once, in either order: "!", "*", "!*", "*!".
        std::size_t end = prefixLength;
        for (int k = 0; k < 2 && end < line.size(); ++k) {
            if (line[end] == '!' && !pinned)
                pinned = true;
            else if (line[end] == '*' && !right)
                right = true;
            else
                break;
            ++end;
        }
        if (end == prefixLength)
            continue;
        line.erase(prefixLength, end - prefixLength);
        marks.pinned[j] = pinned;
        if (right) {
            ++marks.rightMarks;
            if (firstMarked < 0)
                firstMarked = int(j);
        }
    }
    if (firstMarked >= 0)
        marks.rightLine = firstMarked;
    return marks;
}
