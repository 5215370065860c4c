#include "marking/mark_calls.h"

#include <algorithm>
#include <vector>

namespace {

constexpr double FilledFrom = 0.45;
constexpr double EmptyAtMost = 0.10;
constexpr double EmptyAtLeast = 0.04;
/// A lone mark in a row otherwise surely empty is taken from twice the page's own bound for
/// empty circles, but never below 8 % nor above 18 % of the way to the filled level.
constexpr double LoneMarkAtLeast = 0.08;
constexpr double LoneMarkAtMost = 0.18;
constexpr double SecondMarkFrom = 0.25;
/// How much darker than the empty circles a circle must be to count towards the filled level.
constexpr double ClearlyMarked = 0.3;

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

InkLevels PageInkLevels(std::span<const double> darkness, double printedInk) {
    InkLevels levels;
    if (darkness.empty())
        return levels;
    std::vector<double> sorted(darkness.begin(), darkness.end());
    std::sort(sorted.begin(), sorted.end());
    // A quarter of the circles are empty on any sheet: every question has two answers or more,
    // and the number grid's columns one mark in ten.
    levels.empty = sorted[sorted.size() / 4];
    std::vector<double> marked;
    for (double d : sorted)
        if (d >= levels.empty + ClearlyMarked)
            marked.push_back(d);
    const double pen =
        levels.empty + 0.75 * (std::max(printedInk, levels.empty + 0.5) - levels.empty);
    levels.filled = marked.size() >= 3 ? median(marked) : pen;
    levels.filled = std::max(levels.filled, levels.empty + ClearlyMarked);

    // The spread of the empty circles, in shares of the way to the filled level.
    std::vector<double> deviations;
    for (double d : sorted)
        if (d < levels.empty + 0.1 * (levels.filled - levels.empty))
            deviations.push_back(std::abs(d - levels.empty));
    const double spread = 1.4826 * median(deviations) / (levels.filled - levels.empty);
    levels.emptyBelow = std::clamp(6 * spread, EmptyAtLeast, EmptyAtMost);
    return levels;
}

CircleCall CallCircle(double darkness, const InkLevels& levels) {
    CircleCall call;
    call.fill = (darkness - levels.empty) / (levels.filled - levels.empty);
    if (call.fill >= FilledFrom) {
        call.call = MarkCall::Filled;
        call.confidence = 0.5 + 0.5 * clamp01((call.fill - FilledFrom) / 0.3);
    } else if (call.fill < levels.emptyBelow) {
        call.call = MarkCall::Empty;
        call.confidence = 0.5 + 0.5 * clamp01((levels.emptyBelow - call.fill) / levels.emptyBelow);
    } else {
        call.call = MarkCall::Doubtful;
        const double middle = (FilledFrom + levels.emptyBelow) / 2;
        const double half = (FilledFrom - levels.emptyBelow) / 2;
        call.confidence = 0.5 * clamp01(std::abs(call.fill - middle) / half);
    }
    return call;
}

void CallRow(std::span<CircleCall*> row, const InkLevels& levels) {
    std::vector<CircleCall*> doubtful;
    bool anyFilled = false;
    for (CircleCall* circle : row) {
        if (circle->call == MarkCall::Doubtful)
            doubtful.push_back(circle);
        anyFilled = anyFilled || circle->call == MarkCall::Filled;
    }
    // Two marks, each well above the empty circles, in a row otherwise surely empty: the
    // student marked twice, lightly (the row then holds several, as two full fills would).
    if (doubtful.size() == 2 && !anyFilled) {
        if (doubtful[0]->fill >= SecondMarkFrom && doubtful[1]->fill >= SecondMarkFrom)
            for (CircleCall* mark : doubtful) {
                mark->call = MarkCall::Filled;
                mark->confidence = 0.5 + 0.25 * clamp01((mark->fill - SecondMarkFrom) /
                                                        (FilledFrom - SecondMarkFrom));
            }
        return;
    }
    if (doubtful.size() != 1)
        return;
    CircleCall* mark = doubtful.front();
    const double from = anyFilled
                            ? SecondMarkFrom
                            : std::clamp(2 * levels.emptyBelow, LoneMarkAtLeast, LoneMarkAtMost);
    if (mark->fill < from)
        return;
    mark->call = MarkCall::Filled;
    mark->confidence = 0.5 + 0.25 * clamp01((mark->fill - from) / (FilledFrom - from));
}
