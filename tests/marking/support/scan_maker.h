#pragma once

// Scans of answer sheets for the tests and the benchmarks: a sheet page drawn from its
// geometry with cairo (not the reader's PDF renderer), marked as students mark with pens, then
// put through a copier or a phone camera, all from a seed.

#include "marking/sheet_geometry.h"

#include <opencv2/core.hpp>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

/// How a pen meets a circle or a box.
enum class PenStroke {
    Full,      ///< filled whole, a little over the outline
    Most,      ///< about 80 % filled
    Half,      ///< half filled
    OffCentre, ///< a full blot, a third of the radius off the centre
    Light,     ///< filled with a light ballpoint, strokes with paper between
    Tick,      ///< a tick across the circle
    Cross,     ///< a cross across the circle
};

/// One pen mark on a circle: an answer (question, letter) or a digit of the number (digit,
/// value); or the "anular" box of a question's row.
struct PenMark {
    enum class Target { Answer, Digit, VoidBox } target = Target::Answer;
    int question = 0; ///< Answer, VoidBox: the question's number; Digit: the digit's place
    char letter = 'a';
    int value = 0; ///< Digit
    PenStroke stroke = PenStroke::Full;
    bool blue = true; ///< blue ink, else black
};

/// What a student leaves on one page besides the marks: dots beside the circles, a crossed-out
/// word, the name in the name box.
struct PageLitter {
    int strayDots = 0;
    bool crossedOutWord = false;
    std::string name;
};

/// The page drawn in colour (BGR) at `dpi`, as printed: corner marks, the QR code of
/// `codeText`, circles with their letters, number grid, boxes; then the pen marks on it.
cv::Mat DrawSheetPage(const SheetPage& page, const PaperSize& paper, const std::string& codeText,
                      const std::vector<PenMark>& marks, const PageLitter& litter, double dpi,
                      std::mt19937& random);

enum class ScanColour { Colour, Grey, Bilevel };

/// How a drawn page becomes a scan.
struct ScanConditions {
    double dpi = 200; ///< the scan's resolution
    ScanColour colour = ScanColour::Grey;
    int jpegQuality = 85;     ///< 0: PNG, no loss
    double rotation = 0;      ///< degrees, in the page's plane (anticlockwise)
    bool upsideDown = false;  ///< turned half round, besides `rotation`
    double scale = 1;         ///< the copier's zoom
    cv::Point2d shift;        ///< millimetres, on the glass
    double tilt = 0;          ///< degrees off the vertical of a phone above the page
    double tiltDirection = 0; ///< degrees, which way the phone leans
    bool photo = false;       ///< a photo of a sheet on a desk (else the copier's white lid)
    double unevenLight = 0;   ///< 0 to 1: light falling off across the page
    double shadow = 0;        ///< 0 to 1: a shadow with a soft edge across part of the page
    double blur = 0;          ///< Gaussian blur, in pixels of the scan
    double noise = 0;         ///< sensor noise, standard deviation in grey levels
    double foldedCorner = 0;  ///< millimetres of a corner folded back (0: none)
    /// Dust on the copier's glass: specks a page on average (a third to twice as many on a
    /// given page), from a tenth to half a millimetre across, and now and then a short hair,
    /// scattered over the whole scan wherever they fall, circles included (0: a clean glass).
    double dust = 0;
};

/// A copier's conditions: 150 to 600 dpi, colour, grey or 1-bit, JPEG quality 30 to 95,
/// rotation up to 15 degrees, now and then upside down, a little zoom and shift, a glass with
/// some dust on it.
ScanConditions CopierConditions(std::mt19937& random);

/// A phone's: about 180 to 260 dpi on the page, tilted up to 25 degrees, light falling off,
/// a shadow now and then, blur and noise, JPEG 60 to 95, any turn on the desk.
ScanConditions PhoneConditions(std::mt19937& random);

/// The drawn page (at conditions.dpi) as that scan: an image of the glass or of the desk.
cv::Mat ScanPage(const cv::Mat& drawn, const PaperSize& paper, const ScanConditions& conditions,
                 std::mt19937& random);

/// The scan's file bytes: JPEG at the conditions' quality, or PNG; grey or 1-bit as they say.
std::string EncodeScan(const cv::Mat& scan, const ScanConditions& conditions);

/// A scan-to-PDF file as copiers make it: one page per scan, each the size of `paper`, holding
/// the JPEG (or PNG) bytes of EncodeScan as its image. False when it cannot be written.
bool WriteScanPdf(const std::filesystem::path& path, const std::vector<std::string>& scans,
                  const PaperSize& paper);
