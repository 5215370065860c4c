#include "bank/distinct_draw.h"

#include "bank/random_source.h"
#include "bank_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The draw as first written: every attempt is compared with every earlier slot.
std::size_t referenceDraw(RandomSource& random, int m, int lastSlot, std::vector<int>& slots) {
    std::size_t taken = 0;
    int i = 0;
    while (i <= lastSlot) {
        const float r = random.next();
        ++taken;
        slots[std::size_t(i)] = int(double(r) * m);
        bool repeated = false;
        for (int k = 0; k < i; ++k)
            repeated = repeated || slots[std::size_t(k)] == slots[std::size_t(i)];
        if (!repeated)
            ++i;
    }
    return taken;
}

class CountingSource final : public RandomSource {
public:
    explicit CountingSource(std::uint32_t seed) : m_engine(seed) {}
    float next() override {
        ++taken;
        return m_engine.next();
    }
    std::size_t taken = 0;

private:
    EngineRandomSource m_engine;
};

bool isOrderOf(std::span<const int> slots, int n) {
    std::vector<int> sorted(slots.begin(), slots.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(std::size_t(n), 0);
    std::iota(expected.begin(), expected.end(), 0);
    return sorted == expected;
}

TEST(DistinctDraw, SingleValueRangeTakesOneValue) {
    FixedRandomSource random({0.7f});
    std::vector<int> slots = {9};
    DistinctDraw(random, 1, 0, slots);
    EXPECT_EQ(slots[0], 0);
    EXPECT_EQ(random.taken(), 1u);
}

TEST(DistinctDraw, RepeatedValueIsDrawnAgainForTheSameSlot) {
    // Values 0.1 0.1 0.3 0.1 0.6 0.9 over m = 4 give 0 0 1 0 2 3.
    FixedRandomSource random({0.1f, 0.1f, 0.3f, 0.1f, 0.6f, 0.9f});
    std::vector<int> slots(6, -1);
    DistinctDraw(random, 4, 3, slots);
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, -1, -1}));
    EXPECT_EQ(random.taken(), 6u);
}

struct WideProductCase {
    const char* name;
    float value;
    int rangeSize;
    int pick;
};

std::ostream& operator<<(std::ostream& os, const WideProductCase& row) {
    return os << row.name;
}

class DistinctDrawProduct : public testing::TestWithParam<WideProductCase> {};

// The product of the value and the range size is formed in double and only then cut; in float
// it would round up to the next whole number now and then, and an exam repeated from its seed
// would not be the same.
TEST_P(DistinctDrawProduct, IsFormedWiderThanSinglePrecision) {
    FixedRandomSource random({GetParam().value});
    std::vector<int> slots(1);
    DistinctDraw(random, GetParam().rangeSize, 0, slots);
    EXPECT_EQ(slots[0], GetParam().pick);
}

INSTANTIATE_TEST_SUITE_P(Products, DistinctDrawProduct,
                         testing::Values(
                             // 0x1.276276p-1 * 26 is 14.99999988 in double, 15 in float.
                             WideProductCase{"TwentySixAnswers", 0x1.276276p-1f, 26, 14},
                             // (1 - 2^-24) * (2^24 + 1) is just below 2^24 and cuts to 2^24 - 1;
                             // the range size itself is no float.
                             WideProductCase{"TheTopOfARangeAboveTwoToThe24", 0x1.fffffep-1f,
                                             (1 << 24) + 1, (1 << 24) - 1}),
                         [](const testing::TestParamInfo<WideProductCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DistinctDraw, GivesTheSlotsAndCountOfTheCompareWithEveryEarlierSlotDraw) {
    const std::pair<int, int> draws[] = {{1, 0},      {2, 1},      {26, 25},   {26, 3},
                                         {64, 63},    {65, 64},    {257, 256}, {300, 120},
                                         {1000, 999}, {2000, 1999}};
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        for (const auto& [m, lastSlot] : draws) {
            CountingSource ours(seed);
            CountingSource reference(seed);
            std::vector<int> slots(std::size_t(lastSlot) + 1, -1);
            std::vector<int> expected(slots.size(), -1);
            DistinctDraw(ours, m, lastSlot, slots);
            const std::size_t expectedTaken = referenceDraw(reference, m, lastSlot, expected);
            EXPECT_EQ(slots, expected) << "m " << m << " seed " << seed;
            EXPECT_EQ(ours.taken, expectedTaken) << "m " << m << " seed " << seed;
            if (lastSlot == m - 1) {
                EXPECT_TRUE(isOrderOf(slots, m));
            }
        }
    }
}

TEST(DistinctDraw, NoLastSlotDrawsNothing) {
    FixedRandomSource random({});
    std::vector<int> slots = {4, 5};
    DistinctDraw(random, 3, -1, slots);
    EXPECT_EQ(slots, (std::vector<int>{4, 5}));
    EXPECT_EQ(random.taken(), 0u);
}

TEST(DrawQuestionPicks, CountAboveTheFilesIsLoweredToThem) {
    FixedRandomSource random({0.9f, 0.1f, 0.5f, 0.3f, 0.7f});
    std::int16_t count = 12;
    QuestionPicks picks(301, 0);
    DrawQuestionPicks(random, 5, count, picks);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(std::vector<int>(picks.begin(), picks.begin() + 5),
              (std::vector<int>{4, 0, 2, 1, 3}));
    EXPECT_EQ(random.taken(), 5u);
}

TEST(DrawQuestionPicks, CountEqualToTheFilesPicksEveryFileOnce) {
    EngineRandomSource random(42);
    std::int16_t count = 40;
    QuestionPicks picks;
    DrawQuestionPicks(random, 40, count, picks);
    EXPECT_EQ(count, 40);
    ASSERT_GE(picks.size(), 40u);
    EXPECT_TRUE(isOrderOf(std::span<const int>(picks.data(), 40), 40));
}

TEST(DrawQuestionPicks, CountOfZeroOrBelowDrawsNothingAndStays) {
    for (std::int16_t start : {std::int16_t(0), std::int16_t(-5)}) {
        FixedRandomSource random({});
        std::int16_t count = start;
        QuestionPicks picks = {7, 7, 7};
        DrawQuestionPicks(random, 10, count, picks);
        EXPECT_EQ(count, start);
        EXPECT_EQ(picks, (QuestionPicks{7, 7, 7}));
        EXPECT_EQ(random.taken(), 0u);
    }
}

TEST(DrawQuestionPicks, NoFilesLowerTheCountToZeroAndDrawNothing) {
    FixedRandomSource random({});
    std::int16_t count = 10;
    QuestionPicks picks;
    DrawQuestionPicks(random, 0, count, picks);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(random.taken(), 0u);
}

TEST(DrawQuestionPicks, CountBelowTheFilesIsKeptAndLaterSlotsAreLeft) {
    FixedRandomSource random({0.5f, 0.0f, 0.25f});
    std::int16_t count = 3;
    QuestionPicks picks(6, 99);
    DrawQuestionPicks(random, 8, count, picks);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(picks, (QuestionPicks{4, 0, 2, 99, 99, 99}));
}

TEST(DrawQuestionPicks, DrawsFromMoreThan256FilesIntoMoreThan301Slots) {
    EngineRandomSource random(7);
    std::int16_t count = 1000;
    QuestionPicks picks(301, 0);
    DrawQuestionPicks(random, 5000, count, picks);
    EXPECT_EQ(count, 1000);
    ASSERT_GE(picks.size(), 1000u);
    std::vector<int> drawn(picks.begin(), picks.begin() + 1000);
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(std::adjacent_find(drawn.begin(), drawn.end()), drawn.end());
    EXPECT_GE(drawn.front(), 0);
    EXPECT_LT(drawn.back(), 5000);
    EXPECT_GT(drawn.back(), 255);
}

TEST(DrawQuestionPicks, TwoDrawsInARowDiffer) {
    EngineRandomSource random(3);
    std::int16_t count = 20;
    QuestionPicks first;
    QuestionPicks second;
    DrawQuestionPicks(random, 50, count, first);
    DrawQuestionPicks(random, 50, count, second);
    EXPECT_NE(first, second);
}

TEST(DrawAnswerOrder, SingleAnswerTakesOneValue) {
    FixedRandomSource random({0.99f});
    AnswerOrder order;
    order.fill(-1);
    DrawAnswerOrder(random, 0, order);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(order[1], -1);
    EXPECT_EQ(random.taken(), 1u);
}

TEST(DrawAnswerOrder, FillsSlotsZeroToNWithAnOrder) {
    // 0.7 0.7 0.1 0.4 over m = 3 give 2 2 0 1.
    FixedRandomSource random({0.7f, 0.7f, 0.1f, 0.4f});
    AnswerOrder order{};
    DrawAnswerOrder(random, 2, order);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 3), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(random.taken(), 4u);
}

TEST(DrawAnswerOrder, MoreThanTwentySixAnswersDrawTheFirstTwentySix) {
    EngineRandomSource random(5);
    AnswerOrder order{};
    DrawAnswerOrder(random, 40, order);
    EXPECT_TRUE(isOrderOf(order, 26));
}

TEST(EngineRandomSource, ValuesAreMultiplesOfTwoToTheMinus24SpreadOverZeroToOne) {
    EngineRandomSource random(12345);
    std::array<int, 10> buckets{};
    const int n = 200000;
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        const float r = random.next();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        const double scaled = double(r) * 16777216.0;
        ASSERT_EQ(scaled, std::floor(scaled));
        buckets[std::size_t(r * 10)]++;
        sum += r;
    }
    EXPECT_NEAR(sum / n, 0.5, 0.005);
    for (int count : buckets)
        EXPECT_NEAR(count, n / 10, n / 100);
}

TEST(EngineRandomSource, SameSeedSameSequenceOtherSeedOtherSequence) {
    EngineRandomSource a(1);
    EngineRandomSource b(1);
    EngineRandomSource c(2);
    std::vector<float> sa, sb, sc;
    for (int k = 0; k < 8; ++k) {
        sa.push_back(a.next());
        sb.push_back(b.next());
        sc.push_back(c.next());
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
}

TEST(EngineRandomSource, SeededFromTheClockTwiceGivesTwoSequences) {
    EngineRandomSource a = EngineRandomSource::seededFromClock();
    EngineRandomSource b = EngineRandomSource::seededFromClock();
    std::vector<float> sa, sb;
    for (int k = 0; k < 8; ++k) {
        sa.push_back(a.next());
        sb.push_back(b.next());
    }
    EXPECT_NE(sa, sb);
}

} // namespace
