#include "marking/page_reading.h"

#define ZX_USE_UTF8 1
#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

/// The longer side of the copy on which the QR code is looked for first: about 100 dpi on A4,
/// three pixels or more to a module of the sheet's code.
constexpr int CodeSearchSide = 1300;

/// Ink is what is darker than this share of the paper around it.
constexpr double InkLevel = 150.0;

/// Half the side of the square around a mark's expected place where it is looked for, as a
/// share of its distance from the code, plus a fixed margin in millimetres.
constexpr double MarkSearchShare = 0.35;
constexpr double MarkSearchMargin = 12;

/// The most the code may lie from where the four marks put it, in millimetres.
constexpr double MarkFitLimit = 1.5;

/// The least darkness of the printed circles' outlines, where the map puts them, for the map
/// to be taken.
constexpr double OutlineLimit = 0.25;

/// The share of a circle's radius that is measured: inside its printed outline even when the
/// map is off by a little.
constexpr double InnerShare = 0.6;

std::optional<CodeSighting> decodeCode(const cv::Mat& grey, double factor) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setBinarizer(ZXing::Binarizer::LocalAverage);
    const ZXing::ImageView view(grey.data, grey.cols, grey.rows, ZXing::ImageFormat::Lum,
                                static_cast<int>(grey.step[0]));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return std::nullopt;
    const ZXing::Position& position = result.position();
    const auto point = [&](const ZXing::PointI& p) {
        return cv::Point2d((p.x + 0.5) * factor, (p.y + 0.5) * factor);
    };
    return CodeSighting{result.text(),
                        {point(position.topLeft()), point(position.topRight()),
                         point(position.bottomRight()), point(position.bottomLeft())}};
}

double distance(const cv::Point2d& a, const cv::Point2d& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

/// The grey page divided by its own paper: 255 where the paper is, whatever the light on it,
/// darker where ink is. The paper's level is the brightest value around each place, over a
/// window wider than any printed or pen mark.
cv::Mat paperNormalised(const cv::Mat& grey, double pixelsPerMm) {
    const double shrink = std::max(1.0, pixelsPerMm); // about a pixel a millimetre
    cv::Mat small;
    cv::resize(grey, small, cv::Size(), 1 / shrink, 1 / shrink, cv::INTER_AREA);
    const int window = 2 * static_cast<int>(std::lround(7 * pixelsPerMm / shrink)) + 1;
    cv::Mat paper;
    cv::dilate(small, paper, cv::getStructuringElement(cv::MORPH_ELLIPSE, {window, window}));
    cv::blur(paper, paper, {window, window});
    cv::Mat full;
    cv::resize(paper, full, grey.size(), 0, 0, cv::INTER_LINEAR);
    cv::max(full, 1, full);
    cv::Mat normalised;
    cv::divide(grey, full, normalised, 255.0);
    return normalised;
}

/// Mean darkness (0 paper, 1 black) of the disc of radius `radius` around `centre`, against
/// the paper of the ring from `paperFrom` to `paperTo` around it; NaN when the disc is not
/// wholly in the image. The paper is the bright part of each eighth of the ring (the paper
/// between the printed letters and the neighbours' outlines), averaged over the eighths: where
/// the edge of a shadow or a fold crosses the circle, that is the level halfway, as it is over
/// the disc, rather than the level on the bright side.
double discDarkness(const cv::Mat& norm, const cv::Point2d& centre, double radius,
                    double paperFrom = 0, double paperTo = 0) {
    const double reach = std::max(radius, paperTo);
    const int x0 = static_cast<int>(std::floor(centre.x - reach));
    const int x1 = static_cast<int>(std::ceil(centre.x + reach));
    const int y0 = static_cast<int>(std::floor(centre.y - reach));
    const int y1 = static_cast<int>(std::ceil(centre.y + reach));
    if (x0 < 0 || y0 < 0 || x1 >= norm.cols || y1 >= norm.rows || radius < 0.5)
        return std::numeric_limits<double>::quiet_NaN();
    const double r2 = radius * radius, from2 = paperFrom * paperFrom, to2 = paperTo * paperTo;
    constexpr int Eighths = 8;
    std::array<std::array<int, 256>, Eighths> paper{};
    std::array<int, Eighths> paperCount{};
    double sum = 0;
    int count = 0;
    for (int y = y0; y <= y1; ++y) {
        const unsigned char* row = norm.ptr<unsigned char>(y);
        const double dy = y - centre.y;
        for (int x = x0; x <= x1; ++x) {
            const double dx = x - centre.x;
            const double d2 = dx * dx + dy * dy;
            if (d2 <= r2) {
                sum += row[x];
                ++count;
            } else if (d2 >= from2 && d2 <= to2) {
                // Which eighth, from the signs and the larger of |dx| and |dy|.
                const int eighth =
                    (dy < 0 ? 4 : 0) + (dx < 0 ? 2 : 0) + (std::abs(dx) < std::abs(dy) ? 1 : 0);
                ++paper[std::size_t(eighth)][row[x]];
                ++paperCount[std::size_t(eighth)];
            }
        }
    }
    if (count == 0)
        return std::numeric_limits<double>::quiet_NaN();
    // The 80th percentile of each eighth; an eighth darkened by a filled neighbour rather than
    // by the light is left out.
    std::array<double, Eighths> level{};
    double brightest = 0;
    for (std::size_t e = 0; e < Eighths; ++e) {
        if (paperCount[e] < 4)
            continue;
        int seen = 0, value = 255;
        while (value > 0 && (seen += paper[e][std::size_t(value)]) < paperCount[e] / 5)
            --value;
        level[e] = std::max(value, 64);
        brightest = std::max(brightest, level[e]);
    }
    double paperLevel = 255, levels = 0;
    int used = 0;
    for (std::size_t e = 0; e < Eighths; ++e)
        if (level[e] > 0 && level[e] >= 0.6 * brightest) {
            levels += level[e];
            ++used;
        }
    if (used >= 4)
        paperLevel = levels / used;
    return std::clamp(1.0 - sum / (paperLevel * count), 0.0, 1.0);
}

/// How dark a circle's outline is: along rays from the centre, the darkest point near the
/// radius, averaged over the rays.
double outlineDarkness(const cv::Mat& norm, const cv::Point2d& centre, double radius) {
    constexpr int Rays = 16;
    double sum = 0;
    for (int k = 0; k < Rays; ++k) {
        const double angle = 2 * M_PI * k / Rays;
        const double c = std::cos(angle), s = std::sin(angle);
        int darkest = 255;
        for (double t = 0.7 * radius; t <= 1.3 * radius; t += 0.5) {
            const int x = static_cast<int>(std::lround(centre.x + c * t));
            const int y = static_cast<int>(std::lround(centre.y + s * t));
            if (x < 0 || y < 0 || x >= norm.cols || y >= norm.rows)
                continue;
            darkest = std::min<int>(darkest, norm.at<unsigned char>(y, x));
        }
        sum += 1.0 - darkest / 255.0;
    }
    return sum / Rays;
}

} // namespace

InkPieces InkPiecesIn(const cv::Mat& norm, const cv::Point2d& centre, double radius) {
    const int x0 = static_cast<int>(std::floor(centre.x - radius));
    const int x1 = static_cast<int>(std::ceil(centre.x + radius));
    const int y0 = static_cast<int>(std::floor(centre.y - radius));
    const int y1 = static_cast<int>(std::ceil(centre.y + radius));
    if (x0 < 0 || y0 < 0 || x1 >= norm.cols || y1 >= norm.rows)
        return {};
    cv::Mat ink(y1 - y0 + 1, x1 - x0 + 1, CV_8U, cv::Scalar(0));
    for (int y = y0; y <= y1; ++y) {
        const unsigned char* row = norm.ptr<unsigned char>(y);
        unsigned char* out = ink.ptr<unsigned char>(y - y0);
        const double dy = y - centre.y;
        for (int x = x0; x <= x1; ++x) {
            const double dx = x - centre.x;
            if (row[x] < 128 && dx * dx + dy * dy <= radius * radius)
                out[x - x0] = 255;
        }
    }
    cv::Mat labels, middle;
    InkPieces found;
    found.pieces = cv::connectedComponents(ink, labels, 8, CV_16U) - 1;
    // A pixel whose four neighbours are all ink lies inside a blob, not on a thin stroke.
    cv::erode(ink, middle, cv::getStructuringElement(cv::MORPH_CROSS, {3, 3}), {-1, -1}, 1,
              cv::BORDER_CONSTANT, 0);
    found.solid = cv::countNonZero(middle) > 0;
    return found;
}

namespace {

/// A printed corner mark's candidate: a solid, square-ish blob of ink.
struct Blob {
    cv::Point2d centre;
    bool square = false; ///< four straight sides: a filled circle, blurred, is not
};

std::vector<Blob> squareBlobs(const cv::Mat& norm, double sidePixels) {
    cv::Mat ink;
    cv::threshold(norm, ink, InkLevel, 255, cv::THRESH_BINARY_INV);
    // Every outer outline, also those inside another shape's hole: the photo of a sheet on a
    // desk has the whole page inside the dark ring of the desk's edge.
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(ink, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    std::vector<Blob> blobs;
    const double smallest = 0.5 * sidePixels, largest = 1.8 * sidePixels;
    for (std::size_t k = 0; k < contours.size(); ++k) {
        if (hierarchy[k][3] >= 0)
            continue; // a hole
        const std::vector<cv::Point>& contour = contours[k];
        const cv::Rect box = cv::boundingRect(contour);
        if (box.width < smallest || box.height < smallest || box.width > 1.5 * largest ||
            box.height > 1.5 * largest)
            continue;
        const cv::RotatedRect turned = cv::minAreaRect(contour);
        const double w = turned.size.width, h = turned.size.height;
        if (std::min(w, h) < smallest || std::max(w, h) > largest ||
            std::max(w, h) > 1.4 * std::min(w, h))
            continue;
        // Solid: its holes taken away, it fills most of its rectangle (a box's outline does
        // not; a square seen askew, a trapezium, fills three quarters or more).
        double area = cv::contourArea(contour);
        for (int hole = hierarchy[k][2]; hole >= 0; hole = hierarchy[std::size_t(hole)][0])
            area -= cv::contourArea(contours[std::size_t(hole)]);
        if (area < 0.75 * w * h)
            continue;
        const cv::Moments m = cv::moments(contour);
        if (m.m00 <= 0)
            continue;
        std::vector<cv::Point> corners;
        cv::approxPolyDP(contour, corners, 0.03 * cv::arcLength(contour, true), true);
        const bool square = corners.size() == 4 && cv::isContourConvex(corners);
        blobs.push_back(Blob{{m.m10 / m.m00, m.m01 / m.m00}, square});
    }
    return blobs;
}

std::array<cv::Point2d, 4> codeCornersMm(const SheetPage& page) {
    const double h = page.code.side / 2;
    return {cv::Point2d(page.code.x - h, page.code.y - h),
            cv::Point2d(page.code.x + h, page.code.y - h),
            cv::Point2d(page.code.x + h, page.code.y + h),
            cv::Point2d(page.code.x - h, page.code.y + h)};
}

} // namespace

cv::Point2d MapToImage(const cv::Matx33d& toImage, double x, double y) {
    const cv::Vec3d p = toImage * cv::Vec3d(x, y, 1);
    return {p[0] / p[2], p[1] / p[2]};
}

std::optional<CodeSighting> FindSheetCode(const cv::Mat& grey) {
    const int side = std::max(grey.cols, grey.rows);
    if (side > CodeSearchSide * 1.4) {
        const double factor = double(side) / CodeSearchSide;
        cv::Mat small;
        cv::resize(grey, small, cv::Size(), 1 / factor, 1 / factor, cv::INTER_AREA);
        if (auto found = decodeCode(small, factor))
            return found;
    }
    return decodeCode(grey, 1.0);
}

bool LooksBlank(const cv::Mat& grey) {
    cv::Mat small;
    const double factor = std::max(1.0, std::max(grey.cols, grey.rows) / 800.0);
    cv::resize(grey, small, cv::Size(), 1 / factor, 1 / factor, cv::INTER_AREA);
    const cv::Mat norm = paperNormalised(small, 800.0 / 297);
    cv::Mat ink;
    cv::threshold(norm, ink, InkLevel, 255, cv::THRESH_BINARY_INV);
    return cv::countNonZero(ink) < 0.002 * ink.total();
}

PageMeasure MeasureSheetPage(const cv::Mat& grey, const CodeSighting& code, const SheetPage& page) {
    PageMeasure measure;
    const std::array<cv::Point2d, 4> codeMm = codeCornersMm(page);
    double codeEdges = 0;
    for (int k = 0; k < 4; ++k)
        codeEdges += distance(code.corners[k], code.corners[(k + 1) % 4]);
    const double scale = codeEdges / 4 / page.code.side; // pixels a millimetre, near the code
    if (page.marks.size() != 4 || !(scale > 0.5)) {
        measure.failure = "no se encuentran las marcas de las esquinas";
        return measure;
    }
    const cv::Mat norm = paperNormalised(grey, scale);

    // Where the code puts the marks, by the affine map of three of its corners.
    const cv::Point2f fromMm[3] = {codeMm[0], codeMm[1], codeMm[3]};
    const cv::Point2f toPixels[3] = {code.corners[0], code.corners[1], code.corners[3]};
    const cv::Mat affine = cv::getAffineTransform(fromMm, toPixels);
    const auto predict = [&](const cv::Point2d& mm) {
        return cv::Point2d(affine.at<double>(0, 0) * mm.x + affine.at<double>(0, 1) * mm.y +
                               affine.at<double>(0, 2),
                           affine.at<double>(1, 0) * mm.x + affine.at<double>(1, 1) * mm.y +
                               affine.at<double>(1, 2));
    };
    const cv::Point2d codeCentre = predict({page.code.x, page.code.y});

    const std::vector<Blob> blobs = squareBlobs(norm, page.marks[0].side * scale);
    std::array<std::vector<cv::Point2d>, 4> choices;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d expected = predict({page.marks[i].x, page.marks[i].y});
        const double reach =
            MarkSearchShare * distance(expected, codeCentre) + MarkSearchMargin * scale;
        std::vector<std::pair<double, const Blob*>> near;
        for (const Blob& blob : blobs)
            if (const double d = distance(blob.centre, expected); d <= reach)
                near.push_back({d, &blob});
        std::sort(near.begin(), near.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        // The nearest three, and the nearest three solid squares: in a steep photo a filled
        // circle, blurred, can pass for a mark and lie nearer to where the code puts it.
        int squarest = 0;
        for (std::size_t k = 0; k < near.size(); ++k) {
            const bool square = near[k].second->square;
            if (k < 3 || (square && squarest < 3))
                choices[i].push_back(near[k].second->centre);
            squarest += square ? 1 : 0;
        }
        if (choices[i].empty()) {
            measure.failure = "no se encuentran las marcas de las esquinas";
            return measure;
        }
    }

    // The four marks that put the code closest to where it was seen.
    const cv::Point2f marksMm[4] = {cv::Point2f(page.marks[0].x, page.marks[0].y),
                                    cv::Point2f(page.marks[1].x, page.marks[1].y),
                                    cv::Point2f(page.marks[2].x, page.marks[2].y),
                                    cv::Point2f(page.marks[3].x, page.marks[3].y)};
    double bestError = std::numeric_limits<double>::infinity();
    cv::Matx33d best;
    for (const cv::Point2d& a : choices[0])
        for (const cv::Point2d& b : choices[1])
            for (const cv::Point2d& c : choices[2])
                for (const cv::Point2d& d : choices[3]) {
                    const cv::Point2f seen[4] = {a, b, c, d};
                    const cv::Mat h = cv::getPerspectiveTransform(marksMm, seen);
                    if (h.empty())
                        continue;
                    const cv::Matx33d map(h);
                    double error = 0;
                    for (int k = 0; k < 4; ++k)
                        error = std::max(error, distance(MapToImage(map, codeMm[k].x, codeMm[k].y),
                                                         code.corners[k]));
                    if (error < bestError) {
                        bestError = error;
                        best = map;
                    }
                }
    if (!(bestError / scale <= MarkFitLimit)) {
        measure.failure = "no se encuentran las marcas de las esquinas";
        return measure;
    }
    measure.toImage = best;

    // Pixels a millimetre at a point of the sheet, from the map around it.
    const auto radiusAt = [&](double x, double y, double mm) {
        const cv::Point2d c = MapToImage(best, x, y);
        return (distance(c, MapToImage(best, x + mm, y)) +
                distance(c, MapToImage(best, x, y + mm))) /
               2;
    };
    bool whole = true;
    const auto disc = [&](double x, double y, double radiusMm, double paperFrom = 0,
                          double paperTo = 0) {
        const double perMm = radiusAt(x, y, 1);
        const double value = discDarkness(norm, MapToImage(best, x, y), radiusMm * perMm,
                                          paperFrom * perMm, paperTo * perMm);
        if (std::isnan(value))
            whole = false;
        return std::isnan(value) ? 0.0 : value;
    };

    // A 1-bit scan, as it came (not scaled down to grey): where its ink lies says more than how
    // much of it there is.
    cv::Mat between;
    cv::inRange(grey, 1, 254, between);
    const bool bilevel = cv::countNonZero(between) == 0;
    std::vector<double> outlines;
    outlines.reserve(page.circles.size() + page.digits.size());
    for (const AnswerCircle& circle : page.circles) {
        measure.circles.push_back(disc(circle.x, circle.y, circle.radius * InnerShare,
                                       circle.radius * 1.25, circle.radius * 1.6));
        outlines.push_back(outlineDarkness(norm, MapToImage(best, circle.x, circle.y),
                                           radiusAt(circle.x, circle.y, circle.radius)));
        if (bilevel)
            measure.circlePieces.push_back(
                InkPiecesIn(norm, MapToImage(best, circle.x, circle.y),
                            radiusAt(circle.x, circle.y, circle.radius * InnerShare)));
    }
    for (const DigitCircle& circle : page.digits) {
        measure.digits.push_back(disc(circle.x, circle.y, circle.radius * InnerShare,
                                      circle.radius * 1.25, circle.radius * 1.6));
        outlines.push_back(outlineDarkness(norm, MapToImage(best, circle.x, circle.y),
                                           radiusAt(circle.x, circle.y, circle.radius)));
        if (bilevel)
            measure.digitPieces.push_back(
                InkPiecesIn(norm, MapToImage(best, circle.x, circle.y),
                            radiusAt(circle.x, circle.y, circle.radius * InnerShare)));
    }
    for (const QuestionRow& row : page.rows)
        measure.voids.push_back(disc(row.voidBox.x, row.voidBox.y, row.voidBox.side * 0.3,
                                     row.voidBox.side * 0.85, row.voidBox.side * 1.1));
    double ink = 0;
    for (const SheetSquare& mark : page.marks)
        ink += disc(mark.x, mark.y, mark.side * 0.3);
    measure.ink = ink / 4;
    if (!whole) {
        measure.failure = "la hoja no está entera en la imagen";
        return measure;
    }
    if (!outlines.empty()) {
        std::nth_element(outlines.begin(), outlines.begin() + outlines.size() / 2, outlines.end());
        measure.outline = outlines[outlines.size() / 2];
        if (measure.outline < OutlineLimit)
            measure.failure = "no se encuentran las marcas de las esquinas";
    }
    return measure;
}
