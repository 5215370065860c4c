// A question's row cut out of its scan, upright whatever the scan's angle, with its circles where
// the marks are.

#include "marking/marking_batch.h"
#include "marking/row_cut_out.h"
#include "marking/support/scan_maker.h"
#include "marking/support/test_exam.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

struct CutOutCase {
    const char* name;
    double rotation;
    bool upsideDown;
    double dpi;
};

class CuttingOutARow : public testing::TestWithParam<CutOutCase> {};

// The mean grey inside half the radius of a circle of the cut-out.
double centreGrey(const RowCutOut& cut, const CutOutCircle& circle) {
    double sum = 0;
    int count = 0;
    const double r = circle.radius / 2;
    for (int y = int(circle.y - r); y <= int(circle.y + r); ++y)
        for (int x = int(circle.x - r); x <= int(circle.x + r); ++x)
            if (x >= 0 && y >= 0 && x < cut.width && y < cut.height &&
                std::hypot(x - circle.x, y - circle.y) <= r) {
                sum += cut.grey[std::size_t(y) * std::size_t(cut.width) + std::size_t(x)];
                ++count;
            }
    return count > 0 ? sum / count : -1;
}

TEST_P(CuttingOutARow, ShowsTheMarkedCircleDarkAndTheOthersLight) {
    ScratchFolder scratch;
    TestExamShape shape;
    shape.answerCounts = {4, 3, 5, 2};
    const ExamRecord record = MakeTestRecord(shape, 9);
    PenHabits habits;
    habits.blank = 0;
    habits.multiple = 0;
    habits.voided = 0;
    habits.strayDots = 0;
    habits.crossedOutWord = 0;
    std::mt19937 random(11);
    const PlannedSheet plan = PlanSheet(record, "B", std::nullopt, "1234", habits, random);
    ScanConditions conditions;
    conditions.dpi = GetParam().dpi;
    conditions.rotation = GetParam().rotation;
    conditions.upsideDown = GetParam().upsideDown;
    WriteFile(scratch.path() / "escaneos" / "hoja.jpg",
              ScanPlannedSheet(record, plan, conditions, random).at(0));
    WriteFile(scratch.path() / "examen.quorvane.json", WriteExamRecord(record));
    MarkingRequest request;
    request.scans = {scratch.path() / "escaneos"};
    request.record = scratch.path() / "examen.quorvane.json";
    const MarkingResult result = MarkScans(request);
    ASSERT_EQ(result.sheets.size(), 1u) << result.error;
    const MarkedSheet& sheet = result.sheets[0];
    ASSERT_EQ(sheet.answers, plan.answers);

    for (int q = 1; q <= 4; ++q) {
        const RowCutOut cut = CutOutQuestionRow(result, sheet, q);
        ASSERT_FALSE(cut.empty()) << cut.why;
        EXPECT_EQ(cut.grey.size(), std::size_t(cut.width) * std::size_t(cut.height));
        // As wide as the row's circles and more, about a row high.
        ASSERT_EQ(cut.circles.size(), std::size_t(shape.answerCounts[std::size_t(q - 1)]));
        EXPECT_LT(cut.height, 20 * CutOutPixelsPerMm);
        for (const CutOutCircle& circle : cut.circles) {
            EXPECT_GT(circle.x - circle.radius, 0);
            EXPECT_LT(circle.x + circle.radius, cut.width);
            const double grey = centreGrey(cut, circle);
            if (circle.letter == plan.answers[std::size_t(q - 1)]) {
                EXPECT_LT(grey, 110) << "question " << q << " letter " << circle.letter;
                EXPECT_EQ(circle.call, MarkCall::Filled);
            } else {
                EXPECT_GT(grey, 170) << "question " << q << " letter " << circle.letter;
                EXPECT_EQ(circle.call, MarkCall::Empty);
            }
        }
        // Letters in order from left to right.
        for (std::size_t k = 1; k < cut.circles.size(); ++k)
            EXPECT_GT(cut.circles[k].x, cut.circles[k - 1].x);
    }
    const RowCutOut none = CutOutQuestionRow(result, sheet, 5);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.why, "ninguna página leída de la hoja tiene la pregunta 5");

    // A scan gone since the marking is said.
    fs::remove(scratch.path() / "escaneos" / "hoja.jpg");
    const RowCutOut gone = CutOutQuestionRow(result, sheet, 1);
    EXPECT_TRUE(gone.empty());
    EXPECT_EQ(gone.why.rfind("no se puede volver a leer «", 0), 0u) << gone.why;
}

INSTANTIATE_TEST_SUITE_P(Scans, CuttingOutARow,
                         testing::Values(CutOutCase{"Straight", 0, false, 150},
                                         CutOutCase{"Turned", 9, false, 200},
                                         CutOutCase{"UpsideDown", 3, true, 300}),
                         [](const testing::TestParamInfo<CutOutCase>& info) {
                             return info.param.name;
                         });

} // namespace
