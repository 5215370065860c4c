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
/// On a 1-bit scan (CircleCall::ink): below this a circle's ink is judged by its shape; the
/// pieces of a light pen's strokes; the least darkness, the pieces and the most the other
/// circles of the row may hold, of strokes so faint that the circle is called empty.
constexpr double ShapeBelow = 0.10;
constexpr int StrokePieces = 2;
constexpr double FaintStrokesFrom = 0.025;
constexpr int FaintStrokePieces = 3;
constexpr double FaintRowAtMost = 0.015;
/// Fewer pieces, or fainter, in such a row: not an empty circle's letter (at most 0.016) and
/// not surely a mark: left to the teacher, lest a light pen's mark be lost in silence.
constexpr double FaintDoubtFrom = 0.02;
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

namespace {

/// A speck on a 1-bit scan: faint, with a solid middle.
bool speck(const CircleCall& circle) {
    return circle.ink.pieces >= 1 && circle.ink.solid && circle.fill < ShapeBelow;
}

/// A light pen's strokes on a 1-bit scan: faint, in thin pieces.
bool strokes(const CircleCall& circle, int pieces) {
    return circle.ink.pieces >= pieces && !circle.ink.solid && circle.fill < ShapeBelow;
}

} // namespace

void CallRow(std::span<CircleCall*> row, const InkLevels& levels) {
    // A speck beside a circle clearly marked: dust, not a second mark.
    for (CircleCall* circle : row) {
        if (circle->call != MarkCall::Doubtful || !speck(*circle))
            continue;
        const bool besideAMark = std::any_of(row.begin(), row.end(), [&](const CircleCall* other) {
            return other != circle && other->fill >= SecondMarkFrom;
        });
        if (besideAMark) {
            circle->call = MarkCall::Empty;
            circle->confidence = 0.5 + 0.1 * clamp01((ShapeBelow - circle->fill) / ShapeBelow);
        }
    }
    std::vector<CircleCall*> doubtful;
    bool anyFilled = false;
    for (CircleCall* circle : row) {
        if (circle->call == MarkCall::Doubtful)
            doubtful.push_back(circle);
        anyFilled = anyFilled || circle->call == MarkCall::Filled;
    }
    // Strokes too faint for the page's bound of empty circles, in a row of clean circles.
    if (doubtful.empty() && !anyFilled) {
        std::vector<CircleCall*> inked;
        for (CircleCall* circle : row)
            if (circle->fill > FaintRowAtMost)
                inked.push_back(circle);
        if (inked.size() != 1)
            return;
        CircleCall* faint = inked[0];
        if (faint->fill >= FaintStrokesFrom && strokes(*faint, FaintStrokePieces)) {
            faint->call = MarkCall::Filled;
            faint->confidence = 0.55;
        } else if (faint->fill >= FaintDoubtFrom && strokes(*faint, 1)) {
            faint->call = MarkCall::Doubtful;
            faint->confidence = 0.25;
        }
        return;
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
    if (!anyFilled && mark->fill < from && strokes(*mark, StrokePieces)) {
        mark->call = MarkCall::Filled;
        mark->confidence = 0.5 + 0.025 * std::min(4, mark->ink.pieces - StrokePieces + 1);
        return;
    }
    if (mark->fill < from || (!anyFilled && speck(*mark)))
        return;
    mark->call = MarkCall::Filled;
    mark->confidence = 0.5 + 0.25 * clamp01((mark->fill - from) / (FilledFrom - from));
}
