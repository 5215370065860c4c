// Answer sheets drawn and marked by the scan maker, scanned as copiers and phones do, read back
// by the marking library: every planned answer must come back, or the sheet be flagged.

#include "marking/marking_batch.h"
#include "marking/scan_pages.h"
#include "marking/support/scan_maker.h"
#include "marking/support/test_exam.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

/// A record, one planned sheet a student, their scans written as files.
struct MarkedClass {
    ExamRecord record;
    std::vector<PlannedSheet> sheets;
};

PenHabits everyPen() {
    PenHabits habits;
    habits.strokes = {{PenStroke::Full, 6},      {PenStroke::Most, 1},  {PenStroke::Half, 1},
                      {PenStroke::OffCentre, 1}, {PenStroke::Light, 1}, {PenStroke::Tick, 1},
                      {PenStroke::Cross, 1}};
    return habits;
}

fs::path writeRecord(const ExamRecord& record, const fs::path& folder) {
    const fs::path path = folder / "examen.quorvane.json";
    WriteFile(path, WriteExamRecord(record));
    return path;
}

std::string planned(const PlannedSheet& sheet) {
    return sheet.answers;
}

const MarkedSheet* sheetNumbered(const MarkingResult& result, const std::string& number) {
    for (const MarkedSheet& sheet : result.sheets)
        if (sheet.number == number && !sheet.absent)
            return &sheet;
    return nullptr;
}

struct ScanCase {
    const char* name;
    ScanConditions conditions;
    unsigned seed;
    /// A doubtful mark may be left for the teacher ('?'), but nothing else may differ.
    bool mayFlag = false;
    PenHabits pens = everyPen();
    /// All the pages in one scanned PDF (a copier's scan-to-PDF), else a file each.
    bool inPdf = false;
};

void PrintTo(const ScanCase& row, std::ostream* out) {
    *out << row.name;
}

ScanConditions grey(double dpi) {
    ScanConditions c;
    c.dpi = dpi;
    return c;
}

ScanConditions turned(double dpi, double degrees, bool upsideDown) {
    ScanConditions c = grey(dpi);
    c.rotation = degrees;
    c.upsideDown = upsideDown;
    return c;
}

ScanConditions bilevel() {
    ScanConditions c = grey(300);
    c.colour = ScanColour::Bilevel;
    c.jpegQuality = 0;
    c.rotation = -4;
    return c;
}

/// A copier's 1-bit scan at its lowest resolution, through a dusty glass: what it keeps of a
/// light pen is a few thin fragments, about as dark as a speck of dust.
ScanConditions dustyBilevel() {
    ScanConditions c = grey(150);
    c.colour = ScanColour::Bilevel;
    c.jpegQuality = 0;
    c.rotation = 2;
    c.blur = 0.6;
    c.noise = 3;
    c.dust = 150;
    return c;
}

/// Students with light ballpoints, now and then a full fill.
PenHabits lightPens() {
    PenHabits habits;
    habits.strokes = {{PenStroke::Light, 3}, {PenStroke::Full, 1}};
    habits.blank = 0.1;
    habits.multiple = 0.05;
    return habits;
}

ScanConditions poorJpeg() {
    ScanConditions c = grey(200);
    c.colour = ScanColour::Colour;
    c.jpegQuality = 30;
    c.noise = 4;
    c.blur = 0.8;
    c.rotation = 7;
    c.foldedCorner = 7;
    return c;
}

ScanConditions phone() {
    ScanConditions c;
    c.photo = true;
    c.dpi = 200;
    c.colour = ScanColour::Colour;
    c.jpegQuality = 80;
    c.rotation = 100;
    c.tilt = 22;
    c.tiltDirection = 40;
    c.unevenLight = 0.7;
    c.shadow = 0.5;
    c.blur = 1.0;
    c.noise = 5;
    return c;
}

/// A photo at the steepest tilt: the far corner marks small and askew, filled circles blurred
/// into blobs near where the code alone puts the marks.
ScanConditions steepPhone(double direction) {
    ScanConditions c = phone();
    c.tilt = 25;
    c.tiltDirection = direction;
    c.rotation = direction - 60;
    c.shadow = 0;
    return c;
}

/// A photo with a deep shadow whose edge runs across the sheet: read with no doubt at all.
ScanConditions shadowedPhone(double direction) {
    ScanConditions c = phone();
    c.tilt = 12;
    c.tiltDirection = direction;
    c.shadow = 0.7;
    c.unevenLight = 0.8;
    return c;
}

class ReadsScansAsPlanned : public testing::TestWithParam<ScanCase> {};

TEST_P(ReadsScansAsPlanned, EveryAnswerAndNumberComeBackOrTheSheetIsFlagged) {
    const ScanCase& row = GetParam();
    ScratchFolder scratch;
    TestExamShape shape;
    shape.answerCounts = {3, 4, 5, 4, 2, 4, 3, 4, 4, 5, 26, 4};
    const ExamRecord record = MakeTestRecord(shape, row.seed);
    std::mt19937 random(row.seed);
    std::vector<PlannedSheet> sheets;
    std::vector<std::string> pdfPages;
    for (int s = 0; s < 2; ++s) {
        const std::string number = std::to_string(4711 + 1000 * s);
        sheets.push_back(
            PlanSheet(record, s == 0 ? "A" : "B", std::nullopt, number, row.pens, random));
        const std::vector<std::string> scans =
            ScanPlannedSheet(record, sheets.back(), row.conditions, random);
        for (std::size_t p = 0; p < scans.size(); ++p) {
            if (row.inPdf)
                pdfPages.push_back(scans[p]);
            else
                WriteFile(scratch.path() / "escaneos" /
                              ("hoja" + std::to_string(s) + "-" + std::to_string(p) +
                               (row.conditions.jpegQuality > 0 ? ".jpg" : ".png")),
                          scans[p]);
        }
    }
    if (row.inPdf) {
        fs::create_directories(scratch.path() / "escaneos");
        ASSERT_TRUE(WriteScanPdf(scratch.path() / "escaneos" / "lote.pdf", pdfPages, record.paper));
    }
    MarkingRequest request;
    request.scans = {scratch.path() / "escaneos"};
    request.record = writeRecord(record, scratch.path());
    request.threads = 2;
    const MarkingResult result = MarkScans(request);
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.sheets.size(), sheets.size());
    for (const PlannedSheet& plan : sheets) {
        const MarkedSheet* sheet = sheetNumbered(result, plan.number);
        ASSERT_NE(sheet, nullptr) << "no sheet numbered " << plan.number;
        EXPECT_EQ(sheet->version, plan.version);
        if (row.mayFlag && sheet->needsReview()) {
            ASSERT_EQ(sheet->answers.size(), plan.answers.size());
            for (std::size_t q = 0; q < plan.answers.size(); ++q) {
                if (sheet->answers[q] != '?') {
                    EXPECT_EQ(sheet->answers[q], plan.answers[q]) << "question " << q + 1;
                }
            }
            continue;
        }
        EXPECT_EQ(sheet->answers, planned(plan)) << "sheet " << plan.number;
        EXPECT_FALSE(sheet->needsReview()) << sheet->warnings.size() << " warnings";
        const SheetScore expected = ScoreSheet(*record.version(plan.version), plan.answers, {});
        EXPECT_EQ(sheet->score.mark, expected.mark);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scans, ReadsScansAsPlanned,
    testing::Values(ScanCase{"Grey150dpi", grey(150), 1}, ScanCase{"Grey600dpi", grey(600), 2},
                    ScanCase{"Turned15Degrees", turned(200, 15, false), 3},
                    ScanCase{"UpsideDown", turned(200, -3, true), 4},
                    ScanCase{"OneBit300dpi", bilevel(), 5, true},
                    ScanCase{"OneBit150dpiLightPensDustyGlass", dustyBilevel(), 4, false,
                             lightPens()},
                    ScanCase{"OneBit150dpiLightPensDustyGlassInAPdf", dustyBilevel(), 4, false,
                             lightPens(), true},
                    ScanCase{"ColourJpeg30FoldedCorner", poorJpeg(), 6},
                    ScanCase{"PhoneTiltedWithShadow", phone(), 7, true},
                    ScanCase{"PhoneTilted25DegreesOneWay", steepPhone(60), 9, true},
                    ScanCase{"PhoneTilted25DegreesOtherWay", steepPhone(240), 12, true},
                    ScanCase{"PhoneShadowEdgeAcrossTheCircles", shadowedPhone(90), 22},
                    ScanCase{"PhoneShadowEdgeTheOtherWay", shadowedPhone(270), 24}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST(ScanPageLoader, DrawsA1BitPdfPagePixelForPixelAndOtherPagesAt150Dpi) {
    // One file written again and again with other scans, as a teacher scans into the same
    // name: each time drawn from what the file holds now.
    const ExamRecord record = MakeTestRecord(TestExamShape{}, 5);
    ScanConditions oneBit150 = dustyBilevel();
    ScanConditions oneBit200 = dustyBilevel();
    oneBit200.dpi = 200;
    ScanConditions jpeg = grey(200);
    jpeg.jpegQuality = 75;
    struct Row {
        const char* what;
        ScanConditions conditions;
        bool pixelForPixel;
    };
    ScratchFolder scratch;
    const fs::path pdf = scratch.path() / "lote.pdf";
    for (const Row& row : {Row{"1-bit, 150 dpi", oneBit150, true},
                           Row{"1-bit, 200 dpi", oneBit200, true},
                           Row{"grey JPEG, 200 dpi", jpeg, false},
                           Row{"1-bit, 150 dpi again", oneBit150, true}}) {
        std::mt19937 random(5);
        const PlannedSheet sheet =
            PlanSheet(record, "A", std::nullopt, "4711", everyPen(), random);
        const std::vector<std::string> scans =
            ScanPlannedSheet(record, sheet, row.conditions, random);
        ASSERT_TRUE(WriteScanPdf(pdf, scans, record.paper)) << row.what;
        const cv::Mat image =
            cv::imdecode(cv::Mat(1, int(scans[0].size()), CV_8U, const_cast<char*>(scans[0].data())),
                         cv::IMREAD_GRAYSCALE);
        ScanPageLoader loader;
        cv::Mat page;
        std::string why;
        // (The scan maker's ScanPage function hides the struct's name.)
        const struct ScanPage first{pdf, ScanFileKind::Pdf, 0, int(scans.size())};
        ASSERT_TRUE(loader.load(first, page, why)) << row.what << ": " << why;
        if (row.pixelForPixel) {
            ASSERT_EQ(page.size(), image.size()) << row.what;
            EXPECT_EQ(cv::countNonZero(page != image), 0) << row.what;
        } else {
            // A4 at 150 dpi.
            EXPECT_NEAR(page.cols, 1240, 1) << row.what;
            EXPECT_NEAR(page.rows, 1754, 1) << row.what;
        }
    }
}

TEST(ScanMaker, TheSameSeedGivesTheSameScanOnAnyThread) {
    // The bench makes its sets on several threads: a scan must depend on its seed only.
    const ExamRecord record = MakeTestRecord(TestExamShape{}, 3);
    ScanConditions noisy = grey(150);
    noisy.noise = 4;
    noisy.dust = 60;
    const auto scan = [&] {
        std::mt19937 random(17);
        const PlannedSheet sheet = PlanSheet(record, "A", std::nullopt, "4711", everyPen(), random);
        return ScanPlannedSheet(record, sheet, noisy, random);
    };
    const std::vector<std::string> here = scan();
    std::vector<std::string> there;
    std::thread([&] { there = scan(); }).join();
    ASSERT_FALSE(here.empty());
    EXPECT_TRUE(here == there);
    EXPECT_TRUE(scan() == here);
}

} // namespace
