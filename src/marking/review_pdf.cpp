#include "marking/review_pdf.h"

#include "marking/exam_record.h"
#include "marking/marking_batch.h"
#include "marking/scoring.h"
#include "text/safe_file.h"
#include "text/spanish_reasons.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

/// Pixels of the longer side of a page in the review: about 150 dpi on A4.
constexpr int ReviewSide = 1750;
constexpr double PageWidthPt = 595.0; // A4 at 72 points an inch; the height follows the scan
constexpr double HeaderPt = 28;

cairo_status_t writeBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<ReplacementFile*>(closure);
    return file->write(std::string_view(reinterpret_cast<const char*>(data), length))
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_WRITE_ERROR;
}

void colour(cairo_t* cr, const char* name) {
    if (!std::strcmp(name, "green"))
        cairo_set_source_rgb(cr, 0.0, 0.62, 0.2);
    else if (!std::strcmp(name, "red"))
        cairo_set_source_rgb(cr, 0.85, 0.05, 0.05);
    else if (!std::strcmp(name, "orange"))
        cairo_set_source_rgb(cr, 1.0, 0.55, 0.0);
    else
        cairo_set_source_rgb(cr, 0.1, 0.3, 0.9);
}

/// The page image as a cairo surface carrying its JPEG, so that the PDF holds the JPEG as it is.
cairo_surface_t* imageSurface(const cv::Mat& grey) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, grey.cols, grey.rows);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < grey.rows; ++y) {
        const unsigned char* in = grey.ptr<unsigned char>(y);
        auto* out = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
        for (int x = 0; x < grey.cols; ++x)
            out[x] = 0xFF000000u | (std::uint32_t(in[x]) * 0x010101u);
    }
    cairo_surface_mark_dirty(surface);
    std::vector<unsigned char> jpeg;
    cv::imencode(".jpg", grey, jpeg, {cv::IMWRITE_JPEG_QUALITY, 70});
    auto* bytes = new std::vector<unsigned char>(std::move(jpeg));
    cairo_surface_set_mime_data(
        surface, CAIRO_MIME_TYPE_JPEG, bytes->data(), bytes->size(),
        [](void* p) { delete static_cast<std::vector<unsigned char>*>(p); }, bytes);
    return surface;
}

void header(cairo_t* cr, const std::string& text) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 10);
    cairo_move_to(cr, 12, 18);
    cairo_show_text(cr, text.c_str());
}

/// A page: the scan scaled to the page's width under a header line; `draw` then adds the marks
/// in the image's pixels.
template <typename Draw>
void reviewPage(cairo_t* cr, const cv::Mat& grey, const std::string& title, double imageScale,
                Draw draw) {
    const double scale = PageWidthPt / grey.cols;
    cairo_pdf_surface_set_size(cairo_get_target(cr), PageWidthPt, grey.rows * scale + HeaderPt);
    header(cr, title);
    cairo_save(cr);
    cairo_translate(cr, 0, HeaderPt);
    cairo_scale(cr, scale, scale);
    cairo_surface_t* image = imageSurface(grey);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(image);
    cairo_scale(cr, imageScale, imageScale); // back to the pixels the page was read at
    draw(cr);
    cairo_restore(cr);
    cairo_show_page(cr);
}

cv::Point2d mapped(const std::array<double, 9>& h, double x, double y) {
    const double w = h[6] * x + h[7] * y + h[8];
    return {(h[0] * x + h[1] * y + h[2]) / w, (h[3] * x + h[4] * y + h[5]) / w};
}

void ring(cairo_t* cr, const std::array<double, 9>& h, double x, double y, double radius,
          const char* name, bool dashed) {
    const cv::Point2d c = mapped(h, x, y);
    const cv::Point2d e = mapped(h, x + radius, y);
    const double r = std::hypot(e.x - c.x, e.y - c.y) * 1.35;
    colour(cr, name);
    cairo_set_line_width(cr, std::max(1.5, r * 0.18));
    if (dashed) {
        const double dash[] = {r * 0.5, r * 0.35};
        cairo_set_dash(cr, dash, 2, 0);
    }
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, r, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

void markSheetPage(cairo_t* cr, const MarkedSheet& sheet, const PageRead& page) {
    const SheetPage& layout = page.record->pages[std::size_t(page.layout)];
    const RecordVersion* version = page.record->version(sheet.version);
    for (std::size_t k = 0; k < layout.circles.size() && k < page.circles.size(); ++k) {
        const AnswerCircle& circle = layout.circles[k];
        const std::size_t q = std::size_t(circle.question - 1);
        if (!version || q >= version->questions.size() || q >= sheet.answers.size())
            continue;
        const std::optional<char> right = version->questions[q].right;
        const char answer = sheet.answers[q];
        const MarkCall call = page.circles[k].call;
        const bool decided = q < sheet.score.questions.size() && sheet.score.questions[q].decided;
        const bool marked = decided ? answer == circle.letter : call == MarkCall::Filled;
        if (!decided && call == MarkCall::Doubtful)
            ring(cr, page.toImage, circle.x, circle.y, circle.radius, "orange", false);
        else if (marked && answer != '*' && right)
            ring(cr, page.toImage, circle.x, circle.y, circle.radius,
                 *right == circle.letter ? "green" : "red", false);
        else if (marked)
            ring(cr, page.toImage, circle.x, circle.y, circle.radius, "orange", false);
        else if (right && *right == circle.letter)
            ring(cr, page.toImage, circle.x, circle.y, circle.radius, "blue", true);
    }
    for (std::size_t k = 0; k < layout.digits.size() && k < page.digits.size(); ++k)
        if (page.digits[k].call != MarkCall::Empty) {
            const DigitCircle& circle = layout.digits[k];
            ring(cr, page.toImage, circle.x, circle.y, circle.radius,
                 page.digits[k].call == MarkCall::Doubtful ? "orange" : "blue", false);
        }
    // The name box, so that the sheet can be matched with its student at a glance.
    const SheetBox& box = layout.nameBox;
    if (box.width > 0) {
        const cv::Point2d corners[4] = {
            mapped(page.toImage, box.x - box.width / 2, box.y - box.height / 2),
            mapped(page.toImage, box.x + box.width / 2, box.y - box.height / 2),
            mapped(page.toImage, box.x + box.width / 2, box.y + box.height / 2),
            mapped(page.toImage, box.x - box.width / 2, box.y + box.height / 2)};
        colour(cr, "blue");
        cairo_set_line_width(cr, 3);
        cairo_move_to(cr, corners[0].x, corners[0].y);
        for (int i = 1; i < 4; ++i)
            cairo_line_to(cr, corners[i].x, corners[i].y);
        cairo_close_path(cr);
        cairo_stroke(cr);
    }
}

} // namespace

std::string WriteReviewPdf(const MarkingResult& result, const std::filesystem::path& path) {
    ReplacementFile file(path);
    cairo_surface_t* pdf =
        cairo_pdf_surface_create_for_stream(writeBytes, &file, PageWidthPt, PageWidthPt * 1.414);
    // Named as ours, so that a review left among the scans is not read as one next time.
    cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_CREATOR, ReviewPdfCreator);
    cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_TITLE, "Revisión de las hojas");
    cairo_t* cr = cairo_create(pdf);
    ScanPageLoader loader;
    const auto load = [&](const PageRead& page, cv::Mat& grey, double& imageScale) {
        std::string why;
        if (!loader.load(page.source, grey, why))
            return false;
        // The marks were placed on the image as read; the review shows it smaller.
        imageScale = 1;
        if (page.imageWidth > 0)
            imageScale = double(grey.cols) / page.imageWidth;
        const int side = std::max(grey.cols, grey.rows);
        if (side > ReviewSide) {
            const double f = double(ReviewSide) / side;
            cv::Mat smaller;
            cv::resize(grey, smaller, cv::Size(), f, f, cv::INTER_AREA);
            grey = std::move(smaller);
            imageScale *= f;
        }
        // imageScale now takes pixels of the image as read to pixels of the review image.
        return true;
    };
    for (const MarkedSheet& sheet : result.sheets) {
        if (sheet.absent)
            continue;
        for (std::size_t k = 0; k < sheet.pages.size(); ++k) {
            const PageRead& page = result.pages[sheet.pages[k]];
            cv::Mat grey;
            double imageScale = 1;
            std::string title =
                sheet.sheet + "   nº " + (sheet.number.empty() ? "-" : sheet.number);
            if (!sheet.name.empty())
                title += "   " + sheet.name;
            title += "   versión " + sheet.version + "   nota " + SpanishNumber(sheet.score.mark);
            if (sheet.needsReview())
                title += "   (revisar)";
            if (sheet.pages.size() > 1)
                title += "   página " + std::to_string(page.code ? page.code->page : int(k + 1));
            if (!load(page, grey, imageScale))
                continue;
            reviewPage(cr, grey, title, imageScale,
                       [&](cairo_t* c) { markSheetPage(c, sheet, page); });
        }
    }
    for (const PageRead& page : result.pages) {
        if (page.read())
            continue;
        cv::Mat grey;
        double imageScale = 1;
        if (!load(page, grey, imageScale))
            continue;
        reviewPage(cr, grey, page.source.label() + ": no leída, " + page.why, imageScale,
                   [](cairo_t*) {});
    }
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    const cairo_status_t status = cairo_surface_status(pdf);
    cairo_surface_destroy(pdf);
    if (status != CAIRO_STATUS_SUCCESS && file.ok())
        return std::string("no se puede hacer el PDF de revisión: ") +
               cairo_status_to_string(status);
    const ReplaceResult replaced = file.commit();
    return replaced.replaced ? std::string() : SpanishReason(replaced.problem, replaced.cause);
}
