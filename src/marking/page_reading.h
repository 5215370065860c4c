#pragma once

// Reading one scanned page of an answer sheet: its QR code, its four corner marks, the map from
// the sheet's millimetres to the image, and how dark every circle and box is.

#include "marking/mark_calls.h"
#include "marking/sheet_geometry.h"

#include <opencv2/core.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

/// A QR code seen on a page: its text and its corners in the image, in the symbol's own order
/// (top-left, top-right, bottom-right, bottom-left as printed, whatever the page's turn).
struct CodeSighting {
    std::string text;
    std::array<cv::Point2d, 4> corners;
};

/// The sheet's QR code on a grey page, or nothing. Looks at any turn of the page, on a
/// smaller copy first (a page at 300 dpi and more carries far more detail than a code needs).
std::optional<CodeSighting> FindSheetCode(const cv::Mat& grey);

/// Whether a grey page holds nearly no ink: a blank page or the back of a sheet.
bool LooksBlank(const cv::Mat& grey);

/// How dark each circle and box of a page is: 0 for the paper around it, 1 for black.
struct PageMeasure {
    std::string failure; ///< why the page could not be measured (Spanish); empty when it was
    cv::Matx33d toImage; ///< millimetres of the sheet to pixels of the image
    std::vector<double> circles; ///< by SheetPage::circles
    std::vector<double> digits;  ///< by SheetPage::digits
    std::vector<double> voids;   ///< by SheetPage::rows, their "anular" boxes
    /// On a 1-bit scan (every pixel black or white), InkPiecesIn of each measured disc, by
    /// SheetPage::circles and SheetPage::digits; empty otherwise.
    std::vector<InkPieces> circlePieces;
    std::vector<InkPieces> digitPieces;
    double ink = 0;     ///< darkness of the printed corner marks
    double outline = 0; ///< darkness of the printed circles' outlines where expected

    bool measured() const { return failure.empty(); }
};

/// Measures `grey` as a scan of `page`, found through `code`. The four corner marks are looked
/// for around where the code puts them, taken only when together they put the code where it
/// was seen, and the printed outlines of the circles must lie where the map puts them; else the
/// page is not measured ("no se encuentran las marcas de las esquinas").
PageMeasure MeasureSheetPage(const cv::Mat& grey, const CodeSighting& code, const SheetPage& page);

/// InkPieces of the disc of `radius` pixels around `centre`, on a 1-bit page divided by its
/// paper (see MeasureSheetPage). An empty circle holds its printed letter's few pixels; the
/// strokes of a light pen that a 1-bit scan thinned to fragments fall into several thin pieces;
/// a speck of dust is one piece with a solid middle.
InkPieces InkPiecesIn(const cv::Mat& normalised, const cv::Point2d& centre, double radius);

/// A point of the sheet (millimetres) in the image.
cv::Point2d MapToImage(const cv::Matx33d& toImage, double x, double y);
