#include "marking/sheet_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A shape on the page as the rectangle it covers.
struct Extent {
    std::string what;
    double left, top, right, bottom;
};

Extent around(std::string what, double x, double y, double halfWidth, double halfHeight) {
    return {std::move(what), x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight};
}

std::vector<Extent> shapesOf(const SheetPage& page) {
    std::vector<Extent> shapes;
    for (const SheetSquare& m : page.marks)
        shapes.push_back(around("marca", m.x, m.y, m.side / 2, m.side / 2));
    // The QR symbol needs its quiet zone of four modules (about 4 mm) clear.
    shapes.push_back(
        around("qr", page.code.x, page.code.y, page.code.side / 2 + 3, page.code.side / 2 + 3));
    shapes.push_back(around("nombre", page.nameBox.x, page.nameBox.y, page.nameBox.width / 2,
                            page.nameBox.height / 2));
    for (const SheetBox& b : page.digitBoxes)
        shapes.push_back(around("cifra escrita", b.x, b.y, b.width / 2, b.height / 2));
    for (const DigitCircle& c : page.digits)
        shapes.push_back(around("cifra " + std::to_string(c.digit) + "=" + std::to_string(c.value),
                                c.x, c.y, c.radius, c.radius));
    for (const AnswerCircle& c : page.circles)
        shapes.push_back(around("pregunta " + std::to_string(c.question) + c.letter, c.x, c.y,
                                c.radius, c.radius));
    for (const QuestionRow& r : page.rows)
        shapes.push_back(around("anular " + std::to_string(r.question), r.voidBox.x, r.voidBox.y,
                                r.voidBox.side / 2, r.voidBox.side / 2));
    return shapes;
}

double gapBetween(const Extent& a, const Extent& b) {
    const double dx = std::max({0.0, b.left - a.right, a.left - b.right});
    const double dy = std::max({0.0, b.top - a.bottom, a.top - b.bottom});
    return std::max(dx, dy);
}

struct LayoutCase {
    const char* name;
    PaperSize paper;
    int digits;
    bool personal;
    std::vector<int> answers;
};

std::vector<int> repeated(int questions, int answers) {
    return std::vector<int>(questions, answers);
}

std::vector<int> mixed() {
    std::vector<int> answers;
    for (int q = 0; q < 60; ++q)
        answers.push_back(q == 7 ? 26 : 2 + q % 5);
    return answers;
}

class SheetLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(SheetLayout, KeepsEveryShapeOnThePageInsideTheMarksAndApartFromTheOthers) {
    const LayoutCase& c = GetParam();
    const std::vector<SheetPage> pages =
        LaySheetPages({c.paper, c.digits, c.personal}, c.answers, "B",
                      c.personal ? std::optional<std::string>("12345") : std::nullopt);
    ASSERT_FALSE(pages.empty());
    for (const SheetPage& page : pages) {
        ASSERT_EQ(page.marks.size(), 4u);
        const double inLeft = page.marks[0].x + page.marks[0].side / 2;
        const double inTop = page.marks[0].y + page.marks[0].side / 2;
        const double inRight = page.marks[3].x - page.marks[3].side / 2;
        const double inBottom = page.marks[3].y - page.marks[3].side / 2;
        EXPECT_GE(page.marks[0].x - page.marks[0].side / 2, 5.0) << "a printer's margin";
        EXPECT_LE(page.marks[3].x + page.marks[3].side / 2, c.paper.width - 5.0);
        EXPECT_LE(page.marks[3].y + page.marks[3].side / 2, c.paper.height - 5.0);
        const std::vector<Extent> shapes = shapesOf(page);
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            const Extent& s = shapes[i];
            if (s.what != "marca") {
                EXPECT_GE(s.left, inLeft + 2) << s.what << " page " << page.page;
                EXPECT_GE(s.top, inTop + 2) << s.what << " page " << page.page;
                EXPECT_LE(s.right, inRight - 2) << s.what << " page " << page.page;
                EXPECT_LE(s.bottom, inBottom - 2) << s.what << " page " << page.page;
            }
            for (std::size_t j = i + 1; j < shapes.size(); ++j)
                EXPECT_GE(gapBetween(s, shapes[j]), 1.0)
                    << s.what << " and " << shapes[j].what << " page " << page.page;
        }
    }
}

TEST_P(SheetLayout, GivesEveryQuestionOneRowAndOneCircleAPerAnswerInOrder) {
    const LayoutCase& c = GetParam();
    const std::vector<SheetPage> pages =
        LaySheetPages({c.paper, c.digits, c.personal}, c.answers, "B");
    std::vector<int> rowsSeen;
    std::map<int, std::string> letters;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(pages[p].page, int(p) + 1);
        EXPECT_EQ(pages[p].pageCount, int(pages.size()));
        EXPECT_EQ(pages[p].version, "B");
        for (const QuestionRow& r : pages[p].rows)
            rowsSeen.push_back(r.question);
        for (const AnswerCircle& circle : pages[p].circles) {
            letters[circle.question] += circle.letter;
            const auto row =
                std::find_if(pages[p].rows.begin(), pages[p].rows.end(),
                             [&](const QuestionRow& r) { return r.question == circle.question; });
            ASSERT_NE(row, pages[p].rows.end())
                << "circle of question " << circle.question << " off its row's page";
            EXPECT_EQ(circle.y, row->y);
            EXPECT_GT(circle.x, row->left);
            EXPECT_LT(circle.x, row->voidBox.x);
        }
    }
    std::vector<int> expected(c.answers.size());
    for (std::size_t q = 0; q < expected.size(); ++q)
        expected[q] = int(q) + 1;
    EXPECT_EQ(rowsSeen, expected);
    for (std::size_t q = 0; q < c.answers.size(); ++q)
        EXPECT_EQ(letters[int(q) + 1],
                  std::string("abcdefghijklmnopqrstuvwxyz").substr(0, c.answers[q]))
            << "question " << q + 1;
}

const LayoutCase LayoutCases[] = {
    {"A4FortyQuestionsOfFour", PaperA4, 8, false, repeated(40, 4)},
    {"LetterTenDigitsThreeToSixAndTwentySix", PaperLetter, 10, false, mixed()},
    {"A4NoNumberGrid", PaperA4, 0, false, repeated(30, 5)},
    {"PersonalSheet", PaperA4, 8, true, repeated(30, 3)},
    {"ThreeHundredQuestionsOverPages", PaperA4, 8, false, repeated(300, 4)},
    {"LetterTwoHundredOfTwentySix", PaperLetter, 8, false, repeated(200, 26)},
};

INSTANTIATE_TEST_SUITE_P(Cases, SheetLayout, testing::ValuesIn(LayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             return info.param.name;
                         });

TEST(LaySheetPages, PutsQuestionsOfThreeAndOfTwentySixAnswersOnOneSheetPage) {
    const std::vector<int> answers = {3, 26, 4, 3};
    const std::vector<SheetPage> pages = LaySheetPages({}, answers, "A");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(std::count_if(pages[0].circles.begin(), pages[0].circles.end(),
                            [](const AnswerCircle& c) { return c.question == 2; }),
              26);
    EXPECT_EQ(std::count_if(pages[0].circles.begin(), pages[0].circles.end(),
                            [](const AnswerCircle& c) { return c.question == 1; }),
              3);
}

TEST(LaySheetPages, ContinuesOnLaterPagesThatHaveNoNumberGrid) {
    const std::vector<int> answers(250, 4);
    const std::vector<SheetPage> pages = LaySheetPages({PaperA4, 8, false}, answers, "A");
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages[0].digits.size(), 80u);
    EXPECT_EQ(pages[0].digitBoxes.size(), 8u);
    for (std::size_t p = 1; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].digits.empty());
        EXPECT_TRUE(pages[p].digitBoxes.empty());
        EXPECT_FALSE(pages[p].rows.empty());
    }
    // A later page has no grid, so it holds more questions than the first.
    EXPECT_GT(pages[1].rows.size(), pages[0].rows.size());
}

TEST(LaySheetPages, GivesOneColumnOfTenCirclesPerDigitAndNoneOnAPersonalSheet) {
    const std::vector<int> answers(10, 4);
    const std::vector<SheetPage> ten = LaySheetPages({PaperA4, 12, false}, answers, "A");
    ASSERT_EQ(ten[0].digits.size(), 100u) << "12 digits are taken as 10";
    std::set<std::pair<int, int>> seen;
    for (const DigitCircle& d : ten[0].digits) {
        seen.insert({d.digit, d.value});
        EXPECT_EQ(d.x, ten[0].digitBoxes[d.digit - 1].x);
    }
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_TRUE(LaySheetPages({PaperA4, 0, false}, answers, "A")[0].digits.empty());
    const std::vector<SheetPage> personal = LaySheetPages(
        {PaperA4, 8, true}, answers, "A", std::string("0042"), std::string("Ruiz, Ana"));
    EXPECT_TRUE(personal[0].digits.empty());
    EXPECT_EQ(personal[0].student, "0042");
    EXPECT_EQ(personal[0].studentName, "Ruiz, Ana");
}

TEST(LaySheetPages, GivesOnePageWithoutRowsToATestWithoutQuestions) {
    const std::vector<SheetPage> pages = LaySheetPages({}, {}, "A");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].rows.empty());
    EXPECT_EQ(pages[0].pageCount, 1);
}

TEST(HeaderOf, KeepsTheInstructionsBetweenTheNameBoxAndTheQuestions) {
    const std::vector<SheetPage> pages = LaySheetPages({}, std::vector<int>(20, 4), "A");
    const SheetHeader header = HeaderOf({}, 1);
    EXPECT_GT(header.instructions.y - header.instructions.height / 2,
              pages[0].nameBox.y + pages[0].nameBox.height / 2);
    EXPECT_LT(header.instructions.y + header.instructions.height / 2, pages[0].rows.front().y - 3);
    EXPECT_LT(header.instructions.x + header.instructions.width / 2,
              pages[0].digitBoxes.front().x - 2);
    EXPECT_EQ(HeaderOf({}, 2).instructions.width, 0);
}

} // namespace
