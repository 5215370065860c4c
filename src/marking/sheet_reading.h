#pragma once

#include "marking/mark_calls.h"
#include "marking/scan_pages.h"
#include "marking/sheet_code.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ExamRecord;

namespace cv {
class Mat;
}

/// What one question's row of a page holds.
struct QuestionRead {
    int question = 0;
    std::string filled;   ///< the letters called filled, in order
    std::string doubtful; ///< the letters called doubtful
    bool voided = false;  ///< its "anular" box is filled: the row counts as left blank
    bool voidDoubtful = false;

    /// The row as the grade list writes it: the letter marked, ' ' for none (or voided), '*'
    /// for several, '?' when something in it is doubtful.
    char answer() const;
};

/// Why a page was not read; None when it was.
enum class PageProblem {
    None,
    Unreadable,    ///< the file or page cannot be decoded
    Blank,         ///< nearly no ink
    NoCode,        ///< no QR code found
    NotASheet,     ///< a QR code that is not an answer sheet's
    OtherExam,     ///< a sheet of an exam without a record here
    UnknownPage,   ///< the record has no such page (version, page, student)
    MarksNotFound, ///< the corner marks are not where the code says, or the page is cut off
};

/// One scanned page, read.
struct PageRead {
    ScanPage source;
    PageProblem problem = PageProblem::None;
    std::string why; ///< the problem in Spanish
    std::optional<SheetCode> code;
    const ExamRecord* record = nullptr;
    int layout = -1;                     ///< index in record->pages
    std::vector<QuestionRead> questions; ///< the page's rows in order
    /// The number grid read, digit by digit: the value, '?' for a doubtful or double column,
    /// '_' for a column left empty. Empty on a page without a grid.
    std::string number;
    std::vector<CircleCall> circles; ///< by the layout's circles
    std::vector<CircleCall> digits;  ///< by the layout's digits
    std::vector<CircleCall> voids;   ///< by the layout's rows
    std::array<double, 9> toImage{}; ///< row-major map from millimetres to pixels of the image
    int imageWidth = 0;
    int imageHeight = 0;

    bool read() const { return problem == PageProblem::None; }
    /// Whether a call on the page waits for the teacher.
    bool doubtful() const;
};

/// The record of an exam by its identifier; nullptr when there is none.
using RecordLookup = std::function<const ExamRecord*(std::string_view exam)>;

/// Reads a grey scan of one page: its code, then the record's page it names, then every
/// circle and box of it. Never throws; a page that cannot be read says why.
PageRead ReadSheetImage(const cv::Mat& grey, const RecordLookup& records);

/// The calls of a page from the darkness of its circles and boxes, and on a 1-bit scan
/// into how many pieces the ink in each circle falls (InkPiecesIn; for ReadSheetImage, and for
/// tests without images).
void CallPage(PageRead& read, const std::vector<double>& circles, const std::vector<double>& digits,
              const std::vector<double>& voids, double printedInk,
              const std::vector<InkPieces>& circlePieces = {},
              const std::vector<InkPieces>& digitPieces = {});
