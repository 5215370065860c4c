#include "marking/row_cut_out.h"

#include "marking/marking_batch.h"
#include "marking/scan_pages.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Around the row: room for its number on the left and a little paper on either side; less
// above and below, where the next rows stand close.
constexpr double MarginMm = 2.5;
constexpr double RowMarginMm = 1;

} // namespace

RowCutOut CutOutQuestionRow(const MarkingResult& result, const MarkedSheet& sheet, int question) {
    RowCutOut cut;
    for (const std::size_t index : sheet.pages) {
        if (index >= result.pages.size())
            continue;
        const PageRead& page = result.pages[index];
        if (!page.read() || !page.record || page.layout < 0 ||
            std::size_t(page.layout) >= page.record->pages.size())
            continue;
        const SheetPage& layout = page.record->pages[std::size_t(page.layout)];
        const auto row = std::find_if(layout.rows.begin(), layout.rows.end(),
                                      [&](const QuestionRow& r) { return r.question == question; });
        if (row == layout.rows.end())
            continue;

        // The row's extent on the page, in millimetres.
        double left = row->left, right = row->voidBox.x + row->voidBox.side / 2;
        double half = row->voidBox.side / 2;
        std::vector<std::size_t> circles;
        for (std::size_t k = 0; k < layout.circles.size(); ++k) {
            const AnswerCircle& circle = layout.circles[k];
            if (circle.question != question)
                continue;
            circles.push_back(k);
            left = std::min(left, circle.x - circle.radius);
            right = std::max(right, circle.x + circle.radius);
            half = std::max(half, circle.radius);
        }
        left -= MarginMm;
        right += MarginMm;
        const double top = row->y - half - RowMarginMm;
        const double bottom = row->y + half + RowMarginMm;

        cv::Mat scan;
        std::string why;
        ScanPageLoader loader;
        if (!loader.load(page.source, scan, why)) {
            cut.why = "no se puede volver a leer «" + page.source.label() + "»: " + why;
            return cut;
        }
        // The map from the cut-out's pixels to the scan as loaded: to millimetres, to the image
        // as it was read, to the image as loaded now.
        const double k = CutOutPixelsPerMm;
        const double scale = page.imageWidth > 0 ? double(scan.cols) / page.imageWidth : 1;
        const cv::Matx33d toMm(1 / k, 0, left, 0, 1 / k, top, 0, 0, 1);
        const cv::Matx33d toRead(page.toImage[0], page.toImage[1], page.toImage[2], page.toImage[3],
                                 page.toImage[4], page.toImage[5], page.toImage[6], page.toImage[7],
                                 page.toImage[8]);
        const cv::Matx33d toLoaded(scale, 0, 0, 0, scale, 0, 0, 0, 1);
        const cv::Matx33d map = toLoaded * toRead * toMm;
        const cv::Size size(int(std::lround((right - left) * k)),
                            int(std::lround((bottom - top) * k)));
        cv::Mat out;
        cv::warpPerspective(scan, out, cv::Mat(map), size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                            cv::BORDER_CONSTANT, cv::Scalar(255));
        cut.width = out.cols;
        cut.height = out.rows;
        cut.grey.resize(std::size_t(out.cols) * std::size_t(out.rows));
        for (int y = 0; y < out.rows; ++y)
            std::copy_n(out.ptr<std::uint8_t>(y), out.cols,
                        cut.grey.begin() + std::ptrdiff_t(y) * out.cols);
        for (const std::size_t c : circles) {
            const AnswerCircle& circle = layout.circles[c];
            cut.circles.push_back(CutOutCircle{
                circle.letter, (circle.x - left) * k, (circle.y - top) * k, circle.radius * k,
                c < page.circles.size() ? page.circles[c].call : MarkCall::Empty});
        }
        return cut;
    }
    cut.why = "ninguna página leída de la hoja tiene la pregunta " + std::to_string(question);
    return cut;
}
