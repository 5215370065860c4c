/*
 * Draws an answer sheet page with cairo in millimetres, lays pen strokes and stray ink over the
 * print, then warps, lights, dirties and encodes the picture as a copier or a phone would.
 * DrawSheetPage gives a BGR image, ScanPage turns it into the worn image, EncodeScan packs that
 * into file bytes, and WriteScanPdf binds such byte strings into a PDF. One ScanConditions should
 * serve a page throughout: its dpi for the drawing, the rest for ScanPage, its colour and quality
 * for EncodeScan. The caller's generator is advanced along the way, so adding, dropping or
 * reordering a draw changes whatever is drawn after it from the same seed.
 */
#include "marking/support/scan_maker.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Builds a new distribution for each call, so nothing but the generator carries state from one
// draw to the next. Needs low <= high.
double uniform(std::mt19937& random, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
}

bool chance(std::mt19937& random, double p) {
    return std::bernoulli_distribution(p)(random);
}

// Owns a surface and its context and releases both when the scope ends, on an exception too;
// members still null are skipped.
struct CairoImage {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    ~CairoImage() {
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
    }
};

// Writes in the current colour, with size in the context's units. Centred text has the middle of
// its ink at (x, y); otherwise (x, y) is the left end of the baseline.
void text(cairo_t* cr, double x, double y, double size, const std::string& s, bool centred,
          bool italic = false) {
    cairo_select_font_face(cr, italic ? "Liberation Serif" : "Liberation Sans",
                           italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // The bearings run from the text origin to the top left of the ink, so they are taken off to
    // centre the ink and not the origin. With x = 10, a width of 2 and a bearing of 0.1 the origin
    // is 8.9, and the ink spans 9 to 11.
    if (centred)
        cairo_move_to(cr, x - e.width / 2 - e.x_bearing, y - e.height / 2 - e.y_bearing);
    else
        cairo_move_to(cr, x, y);
    cairo_show_text(cr, s.c_str());
}

void drawCode(cairo_t* cr, const SheetSquare& code, const std::string& codeText) {
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    // With no margin the symbol fills code.side exactly, and the requested size of 0 by 0 gives
    // one matrix cell per module. A symbol of 29 modules on a side of 14.5 mm thus has modules of
    // 0.5 mm.
    writer.setMargin(0);
    writer.setEncoding(ZXing::CharacterSet::UTF8);
    const ZXing::BitMatrix bits = writer.encode(codeText, 0, 0);
    const int n = bits.width();
    const double module = code.side / n;
    const double left = code.x - code.side / 2, top = code.y - code.side / 2;
    cairo_set_source_rgb(cr, 0, 0, 0);
    // The squares overlap by 0.01 mm so that antialiasing leaves no pale seams between dark
    // neighbours. They form one path, filled once.
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < n; ++x)
            if (bits.get(x, y))
                cairo_rectangle(cr, left + x * module, top + y * module, module + 0.01,
                                module + 0.01);
    cairo_fill(cr);
}

void circleOutline(cairo_t* cr, double x, double y, double r, const std::string& label) {
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    cairo_set_line_width(cr, 0.25);
    // Showing text leaves a current point behind, and cairo_arc would join it to the circle with a
    // line. The path is therefore cleared before each outline.
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    text(cr, x, y, r * 1.1, label, true);
}

// An alpha below 1 lets the printed outline and letter show faintly through the ink.
void inkColour(cairo_t* cr, bool blue, double alpha) {
    if (blue)
        cairo_set_source_rgba(cr, 0.08, 0.12, 0.5, alpha);
    else
        cairo_set_source_rgba(cr, 0.05, 0.05, 0.07, alpha);
}

/// A pen stroke on a circle of radius r at (x, y), in millimetres.
void penOn(cairo_t* cr, double x, double y, double r, const PenMark& mark, std::mt19937& random) {
    // The hand misses the centre by up to 12 % of the radius along each axis.
    x += uniform(random, -0.12, 0.12) * r;
    y += uniform(random, -0.12, 0.12) * r;
    // Drawn for every stroke, even for the tick and the cross, which undo it later. It decides
    // which side of a partly filled circle stays bare.
    const double turn = uniform(random, 0, 2 * M_PI);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, turn);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (mark.stroke) {
    case PenStroke::Full:
    case PenStroke::Most:
    case PenStroke::Half: {
        // The clip runs from -2r to cut * r along the turned x axis. At 2.0 it holds the whole
        // blot, whose radius is at most 1.12 r; at 0.0 it keeps one half; at 0.55 it keeps about
        // 83 % of a blot of radius r and about 80 % of the largest one.
        const double cut = mark.stroke == PenStroke::Full   ? 2.0
                           : mark.stroke == PenStroke::Most ? 0.55
                                                            : 0.0;
        cairo_rectangle(cr, -2 * r, -2 * r, (2 + cut) * r, 4 * r);
        cairo_clip(cr);
        inkColour(cr, mark.blue, uniform(random, 0.85, 0.97));
        cairo_arc(cr, 0, 0, r * uniform(random, 1.0, 1.12), 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    }
    case PenStroke::OffCentre:
        inkColour(cr, mark.blue, uniform(random, 0.85, 0.97));
        // The blot reaches 1.28 r on one side and only 0.62 r on the other, which leaves a bare
        // crescent inside the outline.
        cairo_arc(cr, r * 0.33, 0, r * 0.95, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case PenStroke::Light: {
        // This stroke has a blue of its own and does not look at mark.blue.
        cairo_set_source_rgba(cr, 0.15, 0.22, 0.6, uniform(random, 0.8, 0.9));
        cairo_set_line_width(cr, 0.25);
        cairo_arc(cr, 0, 0, r * 1.02, 0, 2 * M_PI);
        cairo_clip(cr);
        for (double t = -r; t <= r; t += 0.5) {
            cairo_move_to(cr, -1.2 * r, t);
            cairo_line_to(cr, 1.2 * r, t + 0.3);
        }
        cairo_stroke(cr);
        break;
    }
    case PenStroke::Tick:
        inkColour(cr, mark.blue, 0.95);
        cairo_set_line_width(cr, 0.5);
        // Takes the random turn back, so that the tick stands upright to within 0.3 radians, about
        // 17 degrees. y grows downwards, so the point at 0.75 r is the foot of the tick.
        cairo_rotate(cr, -turn + uniform(random, -0.3, 0.3));
        cairo_move_to(cr, -0.85 * r, -0.05 * r);
        cairo_line_to(cr, -0.2 * r, 0.75 * r);
        cairo_line_to(cr, 0.95 * r, -0.95 * r);
        cairo_stroke(cr);
        break;
    case PenStroke::Cross:
        inkColour(cr, mark.blue, 0.95);
        cairo_set_line_width(cr, 0.45);
        cairo_rotate(cr, -turn + uniform(random, -0.3, 0.3));
        // The arms end 0.95 r out along both axes, about 1.34 r from the centre, and so cross the
        // printed outline.
        cairo_move_to(cr, -0.95 * r, -0.95 * r);
        cairo_line_to(cr, 0.95 * r, 0.95 * r);
        cairo_move_to(cr, 0.95 * r, -0.95 * r);
        cairo_line_to(cr, -0.95 * r, 0.95 * r);
        cairo_stroke(cr);
        break;
    }
    // Drops the clip and the turned axes as well as the colour and line width; otherwise the next
    // mark would be cut and placed by this one.
    cairo_restore(cr);
}

cv::Mat matFromSurface(cairo_surface_t* surface) {
    // Cairo may hold back drawing, so it is flushed before the pixels are read directly.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    // Only a view of the surface's memory, with cairo's stride because rows may be padded. The
    // conversion below writes to a new matrix, so the result outlives the surface.
    const cv::Mat argb(h, w, CV_8UC4, cairo_image_surface_get_data(surface),
                       static_cast<std::size_t>(cairo_image_surface_get_stride(surface)));
    cv::Mat bgr;
    cv::cvtColor(argb, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

/// A homography of a page seen by a camera tilted `tilt` degrees towards `direction`.
cv::Matx33d cameraTilt(const cv::Size& size, double tilt, double direction) {
    const double t = tilt * M_PI / 180, d = direction * M_PI / 180;
    const cv::Vec3d axis(std::cos(d), std::sin(d), 0);
    cv::Matx33d rotation;
    // Rodrigues takes the axis scaled by the angle in radians. The axis lies in the page's plane,
    // so one side of the page moves away from the camera and the other towards it.
    cv::Rodrigues(axis * t, rotation);
    // Also the distance from camera to page, so a tilt of 0 maps each corner to itself. Half a
    // diagonal is at most 0.71 of the longer side, less than 1.2, so z stays positive at any tilt.
    const double focal = 1.2 * std::max(size.width, size.height);
    const cv::Point2d centre(size.width / 2.0, size.height / 2.0);
    std::vector<cv::Point2f> from, to;
    for (const cv::Point2d corner :
         {cv::Point2d(0, 0), cv::Point2d(size.width, 0), cv::Point2d(size.width, size.height),
          cv::Point2d(0, size.height)}) {
        // On an image 2000 pixels high, taller than wide, with a tilt of 25 degrees about the x
        // axis, the bottom edge lands about 770 pixels below the centre and the top edge about
        // 1100 above it: the far side shrinks.
        const cv::Vec3d p = rotation * cv::Vec3d(corner.x - centre.x, corner.y - centre.y, 0);
        const double z = p[2] + focal;
        from.emplace_back(corner);
        to.emplace_back(centre.x + focal * p[0] / z, centre.y + focal * p[1] / z);
    }
    return cv::Matx33d(cv::getPerspectiveTransform(from, to));
}

/// Specks a page on a copier's glass that is wiped now and then, not every day.
constexpr double CopierDust = 60;

/// Darkens `scan` (BGR) by `shape`, drawn in millimetres about `at` (millimetres of the scan) on
/// a patch of the scan eight times finer, so that specks smaller than a pixel still leave their
/// share of grey; `grey` is the dirt's own level, `reach` the shape's extent from `at`.
void drawDirt(
    cv::Mat& scan, double perMm, const cv::Point2d& at, double reach, double grey,
    const std::function<void(cv::Mat&, const std::function<cv::Point(cv::Point2d)>&)>& shape) {
    constexpr int Fine = 8;
    const int x0 = static_cast<int>(std::floor((at.x - reach) * perMm)) - 1;
    const int y0 = static_cast<int>(std::floor((at.y - reach) * perMm)) - 1;
    const int x1 = static_cast<int>(std::ceil((at.x + reach) * perMm)) + 1;
    const int y1 = static_cast<int>(std::ceil((at.y + reach) * perMm)) + 1;
    const cv::Rect box = cv::Rect(x0, y0, x1 - x0, y1 - y0) & cv::Rect(0, 0, scan.cols, scan.rows);
    // Dirt that falls wholly outside the scan leaves no trace, and an empty patch could not be
    // resized.
    if (box.area() == 0)
        return;
    cv::Mat fine(box.height * Fine, box.width * Fine, CV_8U, cv::Scalar(0));
    shape(fine, [&](cv::Point2d mm) {
        // The factor 16 gives four fractional bits, which the shapes undo by passing a shift of 4
        // to OpenCV; the two must change together. At 200 dpi a length of 0.1 mm becomes about 101
        // units, or 6.3 fine pixels.
        return cv::Point(static_cast<int>(std::lround((mm.x * perMm - x0) * Fine * 16)),
                         static_cast<int>(std::lround((mm.y * perMm - y0) * Fine * 16)));
    });
    cv::Mat cover;
    // Averaging each block of 8 by 8 turns the shape into a share of cover per pixel: 16 of 64
    // fine pixels give 64 of 255.
    cv::resize(fine, cover, box.size(), 0, 0, cv::INTER_AREA);
    // Shares its pixels with scan, so the loop changes the scan itself, which must be 8-bit BGR.
    cv::Mat part = scan(box);
    for (int y = 0; y < box.height; ++y) {
        const unsigned char* a = cover.ptr<unsigned char>(y);
        auto* p = part.ptr<cv::Vec3b>(y);
        for (int x = 0; x < box.width; ++x)
            for (int k = 0; k < 3; ++k)
                p[x][k] =
                    cv::saturate_cast<unsigned char>(p[x][k] + (grey - p[x][k]) * a[x] / 255.0);
    }
}

/// Dust and hairs on the glass, drawn from their own generator: `seed` and the scan alone decide
/// them.
void dustOnGlass(cv::Mat& scan, double perMm, double specks, std::uint64_t seed) {
    // Folds the upper half of the seed into the lower, so that both halves count in a 32-bit
    // generator state seed.
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)));
    const double width = scan.cols / perMm, height = scan.rows / perMm;
    // The mean is per A4 area of glass, so a larger scan gets more specks. With 60 specks, an A4
    // scan has a mean between about 20 and 120.
    const double mean = specks * uniform(random, 0.33, 2) * width * height / (210.0 * 297.0);
    const int count = std::poisson_distribution<int>(mean)(random);
    for (int k = 0; k < count; ++k) {
        const cv::Point2d at(uniform(random, 0, width), uniform(random, 0, height));
        // Most specks are tiny; a few reach half a millimetre.
        const double across = 0.1 * std::pow(5.0, std::pow(uniform(random, 0, 1), 2));
        const double grey = uniform(random, 10, 90);
        const int lumps = std::uniform_int_distribution<int>(1, 3)(random);
        std::vector<std::pair<cv::Point2d, cv::Size2d>> parts;
        for (int l = 0; l < lumps; ++l) {
            // The first lump sits at the centre at full size; the others are smaller and pushed
            // aside, which makes the outline irregular.
            const double r = across / 2 * (l == 0 ? 1 : uniform(random, 0.4, 0.8));
            const cv::Point2d off = l == 0 ? cv::Point2d()
                                           : cv::Point2d(uniform(random, -0.5, 0.5) * across,
                                                         uniform(random, -0.5, 0.5) * across);
            parts.push_back({at + off, cv::Size2d(r, r * uniform(random, 0.6, 1))});
        }
        const double turn = uniform(random, 0, 180);
        // A side lump lies at most 0.5 of the width off along each axis and has a radius of at
        // most 0.4 of it, so it extends 0.9 at most and a reach of 1.2 does not cut it.
        drawDirt(scan, perMm, at, across * 1.2, grey,
                 [&](cv::Mat& fine, const std::function<cv::Point(cv::Point2d)>& to) {
                     for (const auto& [centre, axes] : parts) {
                         const cv::Point c = to(centre);
                         // Converting a second point and subtracting gives the half axes in the
                         // same fixed-point units as the centre. The floor of 1 below keeps
                         // rounding from making an axis zero.
                         const cv::Point edge = to(centre + cv::Point2d(axes.width, axes.height));
                         cv::ellipse(fine, c,
                                     cv::Size(std::max(1, edge.x - c.x), std::max(1, edge.y - c.y)),
                                     turn, 0, 360, cv::Scalar(255), cv::FILLED, cv::LINE_8, 4);
                     }
                 });
    }
    // A hair or two: thin, a few millimetres long, gently curved.
    const int hairs = std::poisson_distribution<int>(specks / 60)(random);
    // The mean is specks / 60 for the whole scan, whatever its size: one hair at 60 specks, with
    // none at all on about 37 % of scans.
    for (int k = 0; k < hairs; ++k) {
        const cv::Point2d at(uniform(random, 0, width), uniform(random, 0, height));
        const double length = uniform(random, 1.5, 6), thick = uniform(random, 0.04, 0.1);
        const double angle = uniform(random, 0, 2 * M_PI), bend = uniform(random, -0.8, 0.8);
        const double grey = uniform(random, 30, 110);
        std::vector<cv::Point2d> path;
        // Seventeen points with t from -0.5 to 0.5, so the hair is centred on its position. Its
        // direction swings with t, and a sideways term in t squared bows it further.
        for (int s = 0; s <= 16; ++s) {
            const double t = s / 16.0 - 0.5;
            const double a = angle + bend * t;
            path.push_back(at + cv::Point2d(std::cos(a), std::sin(a)) * (t * length) +
                           cv::Point2d(-std::sin(angle), std::cos(angle)) * (bend * t * t * 2));
        }
        // A point lies at most half the length plus 0.4 mm from the centre. As hairs are at least
        // 1.5 mm long, the full length is reach enough.
        drawDirt(scan, perMm, at, length, grey,
                 [&](cv::Mat& fine, const std::function<cv::Point(cv::Point2d)>& to) {
                     std::vector<cv::Point> line;
                     for (const cv::Point2d& p : path)
                         line.push_back(to(p));
                     // The 8 must match Fine in drawDirt, since the width counts whole fine pixels
                     // and not sixteenths. A hair of 0.04 mm at 200 dpi comes to 2.5 and is drawn
                     // 3 wide.
                     const int w = std::max(1, static_cast<int>(std::lround(thick * perMm * 8)));
                     cv::polylines(fine, line, false, cv::Scalar(255), w, cv::LINE_8, 4);
                 });
    }
}

} // namespace

cv::Mat DrawSheetPage(const SheetPage& page, const PaperSize& paper, const std::string& codeText,
                      const std::vector<PenMark>& marks, const PageLitter& litter, double dpi,
                      std::mt19937& random) {
    // At 200 dpi this is 7.874 pixels per millimetre, so a sheet of 210 by 297 mm becomes 1654 by
    // 2339 pixels.
    const double perMm = dpi / 25.4;
    const double paperWidth = paper.width, paperHeight = paper.height;
    CairoImage image;
    image.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                               static_cast<int>(std::lround(paperWidth * perMm)),
                                               static_cast<int>(std::lround(paperHeight * perMm)));
    image.cr = cairo_create(image.surface);
    cairo_t* cr = image.cr;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // From here on coordinates, line widths and font sizes are all in millimetres. Later drawing
    // covers earlier, so the print has to come before the pen.
    cairo_scale(cr, perMm, perMm);

    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const SheetSquare& mark : page.marks)
        cairo_rectangle(cr, mark.x - mark.side / 2, mark.y - mark.side / 2, mark.side, mark.side);
    cairo_fill(cr);
    drawCode(cr, page.code, codeText);
    cairo_set_source_rgb(cr, 0, 0, 0);
    text(cr, page.code.x, page.code.y + page.code.side / 2 + 3, 2.2, codeText, true);
    // The title and the version are placed from the first corner mark, so the page must have at
    // least one.
    text(cr, page.marks[0].x + 10, page.marks[0].y + 6, 5, "Examen de prueba", false);
    text(cr, paperWidth / 2, page.marks[0].y + 16, 12, page.version, true);

    cairo_set_line_width(cr, 0.3);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    const SheetBox& name = page.nameBox;
    // A width of 0 stands for a page without a name box.
    if (name.width > 0) {
        cairo_rectangle(cr, name.x - name.width / 2, name.y - name.height / 2, name.width,
                        name.height);
        cairo_stroke(cr);
        text(cr, name.x - name.width / 2 + 1, name.y - name.height / 2 + 3, 2.5,
             "Apellidos y nombre", false);
        if (page.studentName)
            text(cr, name.x - name.width / 2 + 3, name.y + 3, 4, *page.studentName, false);
    }
    for (const SheetBox& box : page.digitBoxes) {
        cairo_rectangle(cr, box.x - box.width / 2, box.y - box.height / 2, box.width, box.height);
        cairo_stroke(cr);
    }
    for (const DigitCircle& circle : page.digits)
        circleOutline(cr, circle.x, circle.y, circle.radius, std::to_string(circle.value));
    for (const AnswerCircle& circle : page.circles)
        circleOutline(cr, circle.x, circle.y, circle.radius, std::string(1, circle.letter));
    for (const QuestionRow& row : page.rows) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        text(cr, row.left, row.y + 1.2, 3.2, std::to_string(row.question), false);
        cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
        cairo_set_line_width(cr, 0.25);
        const SheetSquare& box = row.voidBox;
        cairo_rectangle(cr, box.x - box.side / 2, box.y - box.side / 2, box.side, box.side);
        cairo_stroke(cr);
    }

    // The student's pen.
    for (const PenMark& mark : marks) {
        // Each mark is looked up among this page's shapes. One that matches nothing draws nothing
        // and uses no random numbers, so marks of other pages may be in the list.
        if (mark.target == PenMark::Target::Answer) {
            for (const AnswerCircle& circle : page.circles)
                if (circle.question == mark.question && circle.letter == mark.letter)
                    penOn(cr, circle.x, circle.y, circle.radius, mark, random);
        } else if (mark.target == PenMark::Target::Digit) {
            for (const DigitCircle& circle : page.digits)
                if (circle.digit == mark.question && circle.value == mark.value)
                    penOn(cr, circle.x, circle.y, circle.radius, mark, random);
        } else {
            // A square has no radius, so 0.6 of its side stands in: a full blot passes the middle
            // of each edge, at 0.5, but can leave the corners, at 0.71, bare.
            for (const QuestionRow& row : page.rows)
                if (row.question == mark.question)
                    penOn(cr, row.voidBox.x, row.voidBox.y, row.voidBox.side * 0.6, mark, random);
        }
    }
    if (!litter.name.empty() && name.width > 0) {
        inkColour(cr, true, 0.9);
        text(cr, name.x - name.width / 2 + 4, name.y + 3.5, 5, litter.name, false, true);
    }
    // Without this test size() - 1 would wrap round on a page that has no answer circles.
    if (!page.circles.empty()) {
        for (int k = 0; k < litter.strayDots; ++k) {
            const AnswerCircle& near = page.circles[std::uniform_int_distribution<std::size_t>(
                0, page.circles.size() - 1)(random)];
            const double angle = uniform(random, 0, 2 * M_PI);
            // Keeps the dot's centre outside the outline of its circle: for a radius of 2 mm it
            // lies 2.7 to 3.2 mm out, and the dot itself is at most 0.35 mm in radius.
            const double reach = near.radius * uniform(random, 1.35, 1.6);
            inkColour(cr, true, 0.9);
            cairo_arc(cr, near.x + reach * std::cos(angle), near.y + reach * std::sin(angle),
                      uniform(random, 0.2, 0.35), 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
    if (litter.crossedOutWord && !page.rows.empty()) {
        const QuestionRow& row =
            page.rows[std::uniform_int_distribution<std::size_t>(0, page.rows.size() - 1)(random)];
        const double x = row.voidBox.x + row.voidBox.side / 2 + 1.5;
        inkColour(cr, true, 0.9);
        text(cr, x, row.y + 1.2, 3.2, "ni idea", false, true);
        cairo_set_line_width(cr, 0.4);
        // The stroke runs at row height, 1.2 mm above the baseline, and so passes through the
        // letters.
        cairo_move_to(cr, x - 0.5, row.y);
        cairo_line_to(cr, x + 10, row.y - 0.4);
        cairo_stroke(cr);
    }
    return matFromSurface(image.surface);
}

// Leaves photo, tilt, uneven light and shadow at their defaults, so ScanPage applies neither
// perspective nor lighting.
ScanConditions CopierConditions(std::mt19937& random) {
    ScanConditions c;
    const double dpis[] = {150, 200, 300, 600};
    c.dpi = dpis[std::uniform_int_distribution<int>(0, 3)(random)];
    const int colour = std::uniform_int_distribution<int>(0, 2)(random);
    c.colour = colour == 0   ? ScanColour::Colour
               : colour == 1 ? ScanColour::Grey
                             : ScanColour::Bilevel;
    // A bilevel scan gets 0, which means PNG, and skips the quality draw.
    c.jpegQuality =
        c.colour == ScanColour::Bilevel ? 0 : std::uniform_int_distribution<int>(30, 95)(random);
    c.rotation = uniform(random, -15, 15);
    c.upsideDown = chance(random, 0.15);
    c.scale = uniform(random, 0.95, 1.02);
    c.shift = {uniform(random, -4, 4), uniform(random, -4, 4)};
    c.blur = uniform(random, 0, 0.8);
    c.noise = uniform(random, 0, 4);
    c.foldedCorner = chance(random, 0.1) ? uniform(random, 3, 8) : 0;
    // A fixed average; dustOnGlass varies the amount from page to page.
    c.dust = CopierDust;
    return c;
}

// Always in colour and always a photo, with no dust since there is no glass. The page may lie at
// any angle, so upsideDown is not needed.
ScanConditions PhoneConditions(std::mt19937& random) {
    ScanConditions c;
    c.photo = true;
    c.dpi = uniform(random, 180, 260);
    c.colour = ScanColour::Colour;
    c.jpegQuality = std::uniform_int_distribution<int>(60, 95)(random);
    c.rotation = uniform(random, -180, 180);
    c.scale = uniform(random, 0.85, 1.0);
    c.shift = {uniform(random, -6, 6), uniform(random, -6, 6)};
    c.tilt = uniform(random, 0, 25);
    c.tiltDirection = uniform(random, 0, 360);
    c.unevenLight = uniform(random, 0.2, 0.8);
    c.shadow = chance(random, 0.4) ? uniform(random, 0.3, 0.7) : 0;
    c.blur = uniform(random, 0.3, 1.5);
    c.noise = uniform(random, 2, 7);
    c.foldedCorner = chance(random, 0.1) ? uniform(random, 3, 8) : 0;
    return c;
}

cv::Mat ScanPage(const cv::Mat& drawnIn, const PaperSize& paper, const ScanConditions& c,
                 std::mt19937& random) {
    // Copying a cv::Mat shares its pixels, so without the clone the fold would be painted into the
    // caller's page.
    cv::Mat drawn = drawnIn.clone();
    // Comes from the image and not from c.dpi, which this function does not read; millimetre
    // settings are right only if the image spans the paper's full width.
    const double perMm = drawn.cols / paper.width;
    if (c.foldedCorner > 0) {
        // A corner folded back: its triangle shows the back of the paper, with a crease.
        const double leg = c.foldedCorner * perMm;
        // Bit 0 picks the right side and bit 1 the bottom; sx and sy point back into the page.
        // Corner 2 is the bottom left, with its legs running right and up.
        const int corner = std::uniform_int_distribution<int>(0, 3)(random);
        const cv::Point2d at((corner & 1) ? drawn.cols : 0, (corner & 2) ? drawn.rows : 0);
        const double sx = (corner & 1) ? -1 : 1, sy = (corner & 2) ? -1 : 1;
        const std::vector<cv::Point> triangle = {cv::Point(at),
                                                 cv::Point(at + cv::Point2d(sx * leg, 0)),
                                                 cv::Point(at + cv::Point2d(0, sy * leg))};
        cv::fillConvexPoly(drawn, triangle, cv::Scalar(215, 220, 222), cv::LINE_AA);
        cv::line(drawn, triangle[1], triangle[2], cv::Scalar(150, 150, 150), 2, cv::LINE_AA);
    }

    // Where the page lands: turned and zoomed about its centre, shifted, then seen by the
    // camera. The output is the glass (the page's size) or a photo with the desk around.
    const cv::Size pageSize = drawn.size();
    cv::Size outSize = pageSize;
    cv::Point2d outCentre(pageSize.width / 2.0, pageSize.height / 2.0);
    if (c.photo) {
        // Room for the desk: a page of 1654 by 2339 pixels gets a picture of 2150 by 2806.
        outSize = cv::Size(static_cast<int>(pageSize.width * 1.3),
                           static_cast<int>(pageSize.height * 1.2));
        outCentre = cv::Point2d(outSize.width / 2.0, outSize.height / 2.0);
    }
    const double angle = c.rotation + (c.upsideDown ? 180 : 0);
    const cv::Mat turn = cv::getRotationMatrix2D(
        cv::Point2f(pageSize.width / 2.0f, pageSize.height / 2.0f), angle, c.scale);
    // The 2 by 3 matrix is widened to 3 by 3, with 0 0 1 as its last row, so that it can be
    // multiplied with the perspective matrices.
    cv::Matx33d place = cv::Matx33d::eye();
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k)
            place(r, k) = turn.at<double>(r, k);
    place(0, 2) += outCentre.x - pageSize.width / 2.0 + c.shift.x * perMm;
    place(1, 2) += outCentre.y - pageSize.height / 2.0 + c.shift.y * perMm;
    cv::Matx33d map = place;
    // The right-hand matrix acts first: the page is placed in the picture, and then the whole
    // picture is tilted about its centre.
    if (c.tilt > 0)
        map = cameraTilt(outSize, c.tilt, c.tiltDirection) * place;

    // The scan holds the whole page, however it lies: the glass is larger than the sheet, and
    // the phone is held so that the whole sheet is in the picture, with the desk around.
    if (c.photo) {
        std::vector<cv::Point2f> corners = {cv::Point2f(0, 0), cv::Point2f(pageSize.width, 0),
                                            cv::Point2f(pageSize.width, pageSize.height),
                                            cv::Point2f(0, pageSize.height)};
        std::vector<cv::Point2f> placed;
        cv::perspectiveTransform(corners, placed, cv::Mat(map));
        const cv::Rect2f box = cv::boundingRect(placed);
        // Compares the picture with the box round the placed page and leaves 6 % spare. A box of
        // 2400 by 2600 in a picture of 2150 by 2806 gives 0.94 * 0.896 = 0.84.
        const double room =
            0.94 * std::min(outSize.width / double(box.width), outSize.height / double(box.height));
        // Only ever shrinks; a page that already fits keeps its size and is just centred by the
        // move below.
        const double fit = std::min(1.0, room);
        cv::Matx33d move = cv::Matx33d::eye();
        move(0, 0) = move(1, 1) = fit;
        move(0, 2) = outSize.width / 2.0 - fit * (box.x + box.width / 2.0);
        move(1, 2) = outSize.height / 2.0 - fit * (box.y + box.height / 2.0);
        map = move * map;
    } else {
        std::vector<cv::Point2f> corners = {cv::Point2f(0, 0), cv::Point2f(pageSize.width, 0),
                                            cv::Point2f(pageSize.width, pageSize.height),
                                            cv::Point2f(0, pageSize.height)};
        std::vector<cv::Point2f> placed;
        cv::perspectiveTransform(corners, placed, cv::Mat(map));
        const cv::Rect2f box = cv::boundingRect(placed);
        // The box round the turned page is moved to 3 mm from the top left, and the output is
        // sized to hold it with 3 mm on each side. A slanted page therefore gives a larger scan
        // than a straight one.
        const double margin = 3 * perMm;
        cv::Matx33d move = cv::Matx33d::eye();
        move(0, 2) = margin - box.x;
        move(1, 2) = margin - box.y;
        map = move * map;
        outSize = cv::Size(static_cast<int>(box.width + 2 * margin),
                           static_cast<int>(box.height + 2 * margin));
    }
    cv::Scalar around(246, 246, 246);
    // The desk's colour, in BGR order. A copier scan keeps the near-white above and draws no
    // random numbers here.
    if (c.photo)
        around = cv::Scalar(uniform(random, 40, 110), uniform(random, 60, 120),
                            uniform(random, 80, 140));
    cv::Mat scan;
    cv::warpPerspective(drawn, scan, cv::Mat(map), outSize, cv::INTER_AREA, cv::BORDER_CONSTANT,
                        around);

    // Light and shadow as a map of factors, made at a quarter of the size and applied to the
    // 8-bit image, so that a 600 dpi page costs a few times its own size and no more.
    const cv::Size quarter((scan.cols + 3) / 4, (scan.rows + 3) / 4);
    cv::Mat light(quarter, CV_32F, cv::Scalar(1));
    if (c.unevenLight > 0) {
        const double direction = uniform(random, 0, 2 * M_PI);
        const double dx = std::cos(direction), dy = std::sin(direction);
        // The extent of the map along the light's direction, so that t runs from 0 at one end to 1
        // at the other. With unevenLight 0.8 the factor falls from 1 to 0.64.
        const double span = std::abs(dx) * light.cols + std::abs(dy) * light.rows;
        for (int y = 0; y < light.rows; ++y) {
            float* row = light.ptr<float>(y);
            for (int x = 0; x < light.cols; ++x) {
                const double t =
                    ((x - light.cols / 2.0) * dx + (y - light.rows / 2.0) * dy) / span + 0.5;
                row[x] = static_cast<float>(1 - c.unevenLight * 0.45 * t);
            }
        }
    }
    if (c.shadow > 0) {
        cv::Mat shade(quarter, CV_32F, cv::Scalar(1));
        // The shadow's edge runs from a random point at the top to one at the bottom, and
        // everything to its right is shaded. A shadow of 0.7 gives a factor of 0.65.
        const cv::Point a(static_cast<int>(uniform(random, 0, shade.cols)), 0);
        const cv::Point b(static_cast<int>(uniform(random, 0, shade.cols)), shade.rows);
        const std::vector<cv::Point> part = {a, b, cv::Point(shade.cols, shade.rows),
                                             cv::Point(shade.cols, 0)};
        cv::fillConvexPoly(shade, part, cv::Scalar(1 - 0.5 * c.shadow));
        // GaussianBlur needs an odd kernel. The size counts pixels of the quarter map, so the edge
        // softens over about 6 mm to each side; at 200 dpi that is 23 pixels.
        const int soft = 2 * static_cast<int>(1.5 * perMm) + 1;
        cv::GaussianBlur(shade, shade, {soft, soft}, 0);
        light = light.mul(shade);
    }
    if (c.unevenLight > 0 || c.shadow > 0) {
        cv::Mat factors;
        // Factors never exceed 1, so 255 stands for unchanged. A factor of 0.65 is stored as 166
        // and turns a pixel of 200 into 130.
        light.convertTo(factors, CV_8U, 255);
        cv::resize(factors, factors, scan.size(), 0, 0, cv::INTER_LINEAR);
        cv::cvtColor(factors, factors, cv::COLOR_GRAY2BGR);
        cv::multiply(scan, factors, scan, 1.0 / 255);
    }
    // The noise's and the dust's own seeds, drawn from the page's: OpenCV's default generator
    // is one per thread, so a set made on several threads would differ from run to run.
    std::uniform_int_distribution<std::uint64_t> seeds;
    // Drawn ahead of the dust's seed, so switching dust on or off leaves the noise of this page as
    // it was.
    const std::uint64_t noiseSeed = c.noise > 0 ? seeds(random) : 0;
    // Dust comes before blur and noise, so that the specks are softened and grained like the print
    // around them.
    if (c.dust > 0)
        dustOnGlass(scan, perMm, c.dust, seeds(random));
    // The kernel size follows from sigma. OpenCV rejects an empty size together with a sigma of 0,
    // so an unblurred scan must skip the call.
    if (c.blur > 0.05)
        cv::GaussianBlur(scan, scan, {0, 0}, c.blur);
    if (c.noise > 0) {
        // Noise goes both ways, so it is added in signed 16 bits and clipped on the way back: 250
        // + 9 becomes 255.
        cv::Mat noise(scan.size(), CV_16SC3);
        cv::RNG noiseRandom(noiseSeed);
        noiseRandom.fill(noise, cv::RNG::NORMAL, 0, c.noise);
        cv::Mat wide;
        scan.convertTo(wide, CV_16SC3);
        wide += noise;
        wide.convertTo(scan, CV_8UC3);
    }
    // Grey and bilevel scans leave with one channel, colour with three. The threshold comes last,
    // so shadow, dust and noise all affect which pixels turn black; 140 itself is black, 141
    // white.
    if (c.colour != ScanColour::Colour) {
        cv::Mat grey;
        cv::cvtColor(scan, grey, cv::COLOR_BGR2GRAY);
        if (c.colour == ScanColour::Bilevel)
            cv::threshold(grey, grey, 140, 255, cv::THRESH_BINARY);
        scan = grey;
    }
    return scan;
}

std::string EncodeScan(const cv::Mat& scan, const ScanConditions& c) {
    std::vector<unsigned char> bytes;
    // Bilevel goes to one-bit PNG whatever the quality says; other scans use PNG only at quality
    // 0.
    if (c.jpegQuality > 0 && c.colour != ScanColour::Bilevel)
        cv::imencode(".jpg", scan, bytes, {cv::IMWRITE_JPEG_QUALITY, c.jpegQuality});
    else if (c.colour == ScanColour::Bilevel)
        cv::imencode(".png", scan, bytes, {cv::IMWRITE_PNG_BILEVEL, 1});
    else
        cv::imencode(".png", scan, bytes);
    return std::string(bytes.begin(), bytes.end());
}

namespace {

// Cairo calls this for each piece of PDF output. A short write is reported as an error, which
// stays on the surface until WriteScanPdf checks its status.
cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

bool WriteScanPdf(const std::filesystem::path& path, const std::vector<std::string>& scans,
                  const PaperSize& paper) {
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file)
        return false;
    // PDF sizes are in points, 72 to the inch: 210 mm is about 595.
    const double width = paper.width / 25.4 * 72, height = paper.height / 25.4 * 72;
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(writeToFile, file, width, height);
    cairo_t* cr = cairo_create(pdf);
    for (const std::string& bytes : scans) {
        // The cast is needed only to wrap the bytes in a cv::Mat; decoding reads them.
        // IMREAD_COLOR gives three channels for grey scans too.
        const cv::Mat decoded = cv::imdecode(
            cv::Mat(1, static_cast<int>(bytes.size()), CV_8U, const_cast<char*>(bytes.data())),
            cv::IMREAD_COLOR);
        // Bytes that do not decode add no page and do not by themselves make the result false.
        if (decoded.empty())
            continue;
        cv::Mat bgra;
        cv::cvtColor(decoded, bgra, cv::COLOR_BGR2BGRA);
        cairo_surface_t* image =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, bgra.cols, bgra.rows);
        cairo_surface_flush(image);
        const int stride = cairo_image_surface_get_stride(image);
        // Copied row by row because cairo's stride can differ from OpenCV's.
        for (int y = 0; y < bgra.rows; ++y)
            std::memcpy(cairo_image_surface_get_data(image) + std::size_t(y) * stride, bgra.ptr(y),
                        std::size_t(bgra.cols) * 4);
        cairo_surface_mark_dirty(image);
        // JPEG data starts with the bytes FF D8. Scans without them get no attached data, and
        // cairo stores their decoded pixels instead.
        const bool jpeg = bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                          static_cast<unsigned char>(bytes[1]) == 0xD8;
        if (jpeg) {
            // The copier's own JPEG goes into the PDF as it is.
            auto* copy = new std::string(bytes);
            // Cairo keeps the pointer and may read it after this loop turn has ended, so the bytes
            // live in a heap copy that the callback deletes once cairo lets go of them.
            cairo_surface_set_mime_data(
                image, CAIRO_MIME_TYPE_JPEG, reinterpret_cast<const unsigned char*>(copy->data()),
                copy->size(), [](void* p) { delete static_cast<std::string*>(p); }, copy);
        }
        cairo_save(cr);
        // Stretches the image over the whole page whatever its pixel size: 1700 pixels across 595
        // points is 0.35 points each. Save and restore keep the scale from piling up from page to
        // page.
        cairo_scale(cr, width / bgra.cols, height / bgra.rows);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_show_page(cr);
        // Gives up only this function's reference; cairo holds its own for as long as the PDF
        // needs the image.
        cairo_surface_destroy(image);
    }
    cairo_destroy(cr);
    // Finishing writes the rest of the PDF through writeToFile, so it must come before the status
    // is read and while the file is still open.
    cairo_surface_finish(pdf);
    const bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf);
    // fclose stands first so that it runs even after a cairo error. It can fail itself, when
    // buffered bytes cannot be written, and that counts as failure too.
    return std::fclose(file) == 0 && ok;
}
