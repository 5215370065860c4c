// Scoring a sheet's answers, and the calls of circles from their darkness.

#include "marking/exam_record.h"
#include "marking/mark_calls.h"
#include "marking/scoring.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PenaltyCase {
    const char* name;
    const char* text;
    bool taken;
    double penalty;
    bool byAnswers;
};

void PrintTo(const PenaltyCase& row, std::ostream* out) {
    *out << row.name;
}

class ParsesPenalty : public testing::TestWithParam<PenaltyCase> {};

TEST_P(ParsesPenalty, AsWritten) {
    const PenaltyCase& row = GetParam();
    const std::optional<ScoringRules> rules = ParsePenalty(row.text);
    ASSERT_EQ(rules.has_value(), row.taken);
    if (rules) {
        EXPECT_DOUBLE_EQ(rules->penalty, row.penalty);
        EXPECT_EQ(rules->penaltyByAnswers, row.byAnswers);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ParsesPenalty,
                         testing::Values(PenaltyCase{"Point", "0.25", true, 0.25, false},
                                         PenaltyCase{"Comma", "0,25", true, 0.25, false},
                                         PenaltyCase{"Fraction", "1/3", true, 1.0 / 3, false},
                                         PenaltyCase{"ByAnswers", "1/(n-1)", true, 0, true},
                                         PenaltyCase{"Zero", "0", true, 0, false},
                                         PenaltyCase{"Negative", "-0.25", false, 0, false},
                                         PenaltyCase{"OverTen", "11", false, 0, false},
                                         PenaltyCase{"DivideByZero", "1/0", false, 0, false},
                                         PenaltyCase{"Word", "mucho", false, 0, false},
                                         PenaltyCase{"Empty", "", false, 0, false}),
                         [](const testing::TestParamInfo<PenaltyCase>& info) {
                             return std::string(info.param.name);
                         });

/// Four questions: 4, 2, 5 and 3 answers, right b, a, e, c.
RecordVersion version() {
    RecordVersion v;
    v.letter = "A";
    const char* letters[] = {"abcd", "ab", "abcde", "abc"};
    const char right[] = {'b', 'a', 'e', 'c'};
    for (int q = 0; q < 4; ++q)
        v.questions.push_back({q + 1, "G/" + std::to_string(q) + ".txt", letters[q], right[q]});
    return v;
}

struct ScoreCase {
    const char* name;
    const char* answers;
    ScoringRules rules;
    int right, wrong, blank, doubtful;
    double points, mark;
};

void PrintTo(const ScoreCase& row, std::ostream* out) {
    *out << row.name;
}

class ScoresSheet : public testing::TestWithParam<ScoreCase> {};

TEST_P(ScoresSheet, ByTheRules) {
    const ScoreCase& row = GetParam();
    const SheetScore score = ScoreSheet(version(), row.answers, row.rules);
    EXPECT_EQ(score.right, row.right);
    EXPECT_EQ(score.wrong, row.wrong);
    EXPECT_EQ(score.blank, row.blank);
    EXPECT_EQ(score.doubtful, row.doubtful);
    EXPECT_NEAR(score.points, row.points, 1e-6); // points are kept to a millionth
    EXPECT_DOUBLE_EQ(score.mark, row.mark);
}

ScoringRules fixed(double penalty) {
    ScoringRules rules;
    rules.penalty = penalty;
    return rules;
}

ScoringRules byAnswers(bool floor = false, bool multipleWrong = false) {
    ScoringRules rules;
    rules.penaltyByAnswers = true;
    rules.floorAtZero = floor;
    rules.multipleWrong = multipleWrong;
    return rules;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ScoresSheet,
    testing::Values(ScoreCase{"AllRight", "baec", {}, 4, 0, 0, 0, 4, 10},
                    ScoreCase{"WrongCostsNothingByDefault", "aaec", {}, 3, 1, 0, 0, 3, 7.5},
                    ScoreCase{"FixedPenalty", "aaec", fixed(0.25), 3, 1, 0, 0, 2.75, 6.88},
                    // 1/(n-1): a wrong answer of 4 takes 1/3, of 2 takes 1, of 5 takes 1/4.
                    ScoreCase{"PenaltyByAnswers", "cbac", byAnswers(), 1, 3, 0, 0,
                              1 - 1.0 / 3 - 1 - 0.25, -1.46},
                    ScoreCase{"FloorAtZero", "cbab", byAnswers(true), 0, 4, 0, 0, 0, 0},
                    ScoreCase{"BlankScoresNothing", "b  c", fixed(0.5), 2, 0, 2, 0, 2, 5},
                    ScoreCase{"SeveralMarksCountBlank", "b*ec", fixed(1), 3, 0, 1, 0, 3, 7.5},
                    ScoreCase{"SeveralMarksCountWrongWhenAsked", "b*ec", byAnswers(false, true), 3,
                              1, 0, 0, 2, 5},
                    ScoreCase{"DoubtfulScoresNothingUntilDecided", "?aec", fixed(1), 3, 0, 0, 1, 3,
                              7.5},
                    ScoreCase{"MissingAnswersAreDoubtful", "ba", {}, 2, 0, 0, 2, 2, 5}),
    [](const testing::TestParamInfo<ScoreCase>& info) { return std::string(info.param.name); });

TEST(ScoreSheet, LeavesAQuestionWithoutARightAnswerOutOfTheMark) {
    RecordVersion v = version();
    v.questions[3].right.reset();
    const SheetScore score = ScoreSheet(v, "baea", {});
    EXPECT_EQ(score.questions[3].outcome, Outcome::Unscored);
    EXPECT_DOUBLE_EQ(score.mark, 10);
}

TEST(SpanishNumber, WritesADecimalCommaAndNoTrailingZeros) {
    EXPECT_EQ(SpanishNumber(6.875), "6,88");
    EXPECT_EQ(SpanishNumber(7), "7");
    EXPECT_EQ(SpanishNumber(6.5), "6,5");
    EXPECT_EQ(SpanishNumber(-0.25), "-0,25");
    EXPECT_EQ(SpanishNumber(-0.001), "0");
}

TEST(CallCircle, TakesThePagesOwnLevels) {
    // Most circles empty at 0.05, a few filled at 0.65, the printed marks at 0.9.
    std::vector<double> darkness(40, 0.05);
    darkness[3] = darkness[9] = darkness[17] = darkness[30] = 0.65;
    const InkLevels levels = PageInkLevels(darkness, 0.9);
    EXPECT_NEAR(levels.empty, 0.05, 1e-9);
    EXPECT_NEAR(levels.filled, 0.65, 1e-9);
    EXPECT_EQ(CallCircle(0.60, levels).call, MarkCall::Filled);
    EXPECT_EQ(CallCircle(0.06, levels).call, MarkCall::Empty);
    EXPECT_EQ(CallCircle(0.20, levels).call, MarkCall::Doubtful);
    EXPECT_LT(CallCircle(0.20, levels).confidence, 0.5);
    EXPECT_GT(CallCircle(0.64, levels).confidence, CallCircle(0.40, levels).confidence);
}

TEST(CallCircle, OnABlankSheetNothingIsFilled) {
    // No mark at all: the filled level is a pen's below the printed ink, far above the circles.
    const std::vector<double> darkness(60, 0.03);
    const InkLevels levels = PageInkLevels(darkness, 0.9);
    EXPECT_GT(levels.filled, 0.5);
    for (double d : darkness)
        EXPECT_EQ(CallCircle(d, levels).call, MarkCall::Empty);
}

TEST(CallRow, TakesALoneFaintMarkInAnEmptyRowAndASecondBesideAFilledOne) {
    const InkLevels levels{0.0, 1.0, 0.05};
    // A tick: 0.3 of the way, the rest clean.
    std::vector<CircleCall> row = {CallCircle(0.01, levels), CallCircle(0.3, levels),
                                   CallCircle(0.0, levels)};
    std::vector<CircleCall*> pointers = {&row[0], &row[1], &row[2]};
    CallRow(pointers, levels);
    EXPECT_EQ(row[1].call, MarkCall::Filled);
    // Two ticks: two marks.
    row = {CallCircle(0.3, levels), CallCircle(0.3, levels), CallCircle(0.0, levels)};
    CallRow(pointers, levels);
    EXPECT_EQ(row[0].call, MarkCall::Filled);
    EXPECT_EQ(row[1].call, MarkCall::Filled);
    // A tick and a smudge: the student's choice is not clear.
    row = {CallCircle(0.3, levels), CallCircle(0.15, levels), CallCircle(0.0, levels)};
    CallRow(pointers, levels);
    EXPECT_EQ(row[0].call, MarkCall::Doubtful);
    EXPECT_EQ(row[1].call, MarkCall::Doubtful);
    // A full fill and a cross: two marks.
    row = {CallCircle(0.95, levels), CallCircle(0.3, levels), CallCircle(0.0, levels)};
    CallRow(pointers, levels);
    EXPECT_EQ(row[1].call, MarkCall::Filled);
    // A full fill and a smudge: left to the teacher.
    row = {CallCircle(0.95, levels), CallCircle(0.15, levels), CallCircle(0.0, levels)};
    CallRow(pointers, levels);
    EXPECT_EQ(row[1].call, MarkCall::Doubtful);
}

TEST(CallRow, TakesALoneLightMarkByThePagesOwnSpread) {
    // A light mark thinned by a 1-bit scan, 0.11 of the way up: on a clean page, whose empty
    // circles are surely empty below 0.04, it is the student's mark; on a noisy photo, whose
    // empty circles reach 0.10, it is left to the teacher.
    struct Page {
        double emptyBelow;
        double lone;
        MarkCall call;
    };
    for (const Page& page :
         {Page{0.04, 0.11, MarkCall::Filled}, Page{0.04, 0.07, MarkCall::Doubtful},
          Page{0.10, 0.11, MarkCall::Doubtful}, Page{0.10, 0.19, MarkCall::Filled}}) {
        const InkLevels levels{0.0, 1.0, page.emptyBelow};
        std::vector<CircleCall> row = {CallCircle(0.0, levels), CallCircle(page.lone, levels),
                                       CallCircle(0.01, levels), CallCircle(0.0, levels)};
        std::vector<CircleCall*> pointers = {&row[0], &row[1], &row[2], &row[3]};
        CallRow(pointers, levels);
        EXPECT_EQ(row[1].call, page.call) << page.emptyBelow << " " << page.lone;
        EXPECT_EQ(row[2].call, MarkCall::Empty);
    }
}

} // namespace

TEST(CallRow, OnA1BitScanTellsALightPensFragmentsFromASpeck) {
    // A clean 1-bit page: its empty circles read 0 (their letters), nothing doubtful below 0.04.
    const InkLevels levels{0.0, 1.0, 0.04};
    struct Circle {
        double fill;
        int pieces;
        bool solid;
    };
    struct Row {
        const char* what;
        std::vector<Circle> circles;
        std::vector<MarkCall> calls;
    };
    const Circle clean{0.0, 0, false};
    const Circle letter{0.008, 1, false};
    const std::vector<Row> rows = {
        {"thin fragments left of a light mark, alone: the mark",
         {clean, {0.06, 2, false}, letter, clean},
         {MarkCall::Empty, MarkCall::Filled, MarkCall::Empty, MarkCall::Empty}},
        {"one thin piece alone: left to the teacher",
         {clean, {0.06, 1, false}, letter, clean},
         {MarkCall::Empty, MarkCall::Doubtful, MarkCall::Empty, MarkCall::Empty}},
        {"a speck beside a full fill: empty",
         {{0.95, 1, true}, {0.061, 2, true}, clean, clean},
         {MarkCall::Filled, MarkCall::Empty, MarkCall::Empty, MarkCall::Empty}},
        {"a speck beside a half fill: empty, and the half fill the mark",
         {{0.40, 3, true}, {0.054, 1, true}, clean, clean},
         {MarkCall::Filled, MarkCall::Empty, MarkCall::Empty, MarkCall::Empty}},
        {"thin fragments beside a full fill: left to the teacher",
         {{0.95, 1, true}, {0.06, 3, false}, clean, clean},
         {MarkCall::Filled, MarkCall::Doubtful, MarkCall::Empty, MarkCall::Empty}},
        {"a large speck alone, above the lone mark's bound: left to the teacher",
         {clean, {0.09, 1, true}, clean, clean},
         {MarkCall::Empty, MarkCall::Doubtful, MarkCall::Empty, MarkCall::Empty}},
        {"a solid mark above a tenth: the mark, as by darkness",
         {clean, {0.12, 1, true}, clean, clean},
         {MarkCall::Empty, MarkCall::Filled, MarkCall::Empty, MarkCall::Empty}},
        {"three thin pieces below the empty bound in a clean row: the mark",
         {clean, letter, {0.028, 3, false}, clean},
         {MarkCall::Empty, MarkCall::Empty, MarkCall::Filled, MarkCall::Empty}},
        {"the same beside another inked circle: empty",
         {clean, {0.02, 1, false}, {0.028, 3, false}, clean},
         {MarkCall::Empty, MarkCall::Empty, MarkCall::Empty, MarkCall::Empty}},
        {"two thin pieces below the empty bound in a clean row: left to the teacher",
         {clean, letter, {0.028, 2, false}, clean},
         {MarkCall::Empty, MarkCall::Empty, MarkCall::Doubtful, MarkCall::Empty}},
        {"one thin piece there: left to the teacher",
         {clean, clean, {0.031, 1, false}, clean},
         {MarkCall::Empty, MarkCall::Empty, MarkCall::Doubtful, MarkCall::Empty}},
        {"a small speck there: empty",
         {clean, clean, {0.031, 1, true}, clean},
         {MarkCall::Empty, MarkCall::Empty, MarkCall::Empty, MarkCall::Empty}},
        {"three thin pieces of a letter, fainter still: empty",
         {clean, {0.016, 3, false}, clean, clean},
         {MarkCall::Empty, MarkCall::Empty, MarkCall::Empty, MarkCall::Empty}},
        {"not a 1-bit scan: the darkness alone, doubtful",
         {clean, {0.06, -1, false}, clean, clean},
         {MarkCall::Empty, MarkCall::Doubtful, MarkCall::Empty, MarkCall::Empty}},
    };
    for (const Row& row : rows) {
        std::vector<CircleCall> calls;
        for (const Circle& c : row.circles) {
            calls.push_back(CallCircle(c.fill, levels));
            calls.back().ink = {c.pieces, c.solid};
        }
        std::vector<CircleCall*> pointers;
        for (CircleCall& c : calls)
            pointers.push_back(&c);
        CallRow(pointers, levels);
        for (std::size_t k = 0; k < calls.size(); ++k) {
            EXPECT_EQ(calls[k].call, row.calls[k]) << row.what << ", circle " << k;
            // A faint circle's call that its shape decided is never a sure one.
            if (row.circles[k].fill < 0.1 &&
                calls[k].call != CallCircle(row.circles[k].fill, levels).call) {
                EXPECT_LE(calls[k].confidence, 0.65) << row.what;
            }
        }
    }
}
