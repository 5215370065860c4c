#pragma once

#include "marking/mark_calls.h"

#include <cstdint>
#include <string>
#include <vector>

struct MarkedSheet;
struct MarkingResult;

/// One answer circle of a cut-out, in its pixels.
struct CutOutCircle {
    char letter = 'a';
    double x = 0; ///< centre
    double y = 0;
    double radius = 0;
    MarkCall call = MarkCall::Empty; ///< as the page was read
};

/// The part of a scanned sheet that shows one question's row (its number, its circles and its
/// "anular" box), upright and square to the page whatever the scan's angle or perspective, for
/// the teacher to settle a doubtful mark by eye.
struct RowCutOut {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> grey; ///< 8-bit grey, row by row, `width` bytes a row
    std::vector<CutOutCircle> circles;
    std::string why; ///< why there is no picture (Spanish); empty when there is one

    bool empty() const { return grey.empty(); }
};

/// Pixels of a cut-out per millimetre of the sheet (about 150 dpi).
inline constexpr double CutOutPixelsPerMm = 6;

/// The row of `question` (from 1) of `sheet`, one of `result`'s sheets, cut out of its scan,
/// which is loaded again. None, with why, when no read page of the sheet holds the question or
/// the scan cannot be loaded any more.
RowCutOut CutOutQuestionRow(const MarkingResult& result, const MarkedSheet& sheet, int question);
