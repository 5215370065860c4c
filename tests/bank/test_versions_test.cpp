#include "bank/test_versions.h"

#include "bank/answer_order.h"
#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "bank/test_assembly.h"
#include "bank/test_selection.h"
#include "bank_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

/// A program folder with two groups: "Historia" of six questions of four answers, the last of
/// them pinned in every third file, and "Geografía" of three questions of three answers.
class Versions : public testing::Test {
protected:
    ScratchFolder temp;
    ProgramFolder folder{temp.path()};

    void SetUp() override {
        for (int k = 0; k < 6; ++k) {
            const std::string q = Numbered("H", k);
            Names answers = {q + "-right", q + "-b", q + "-c", q + "-d"};
            if (k % 3 == 0)
                answers.back() = "!" + q + "-todas";
            WriteFile(folder.groupFolder("Historia") / Numbered("h", k),
                      QuestionFileText(q, answers));
        }
        for (int k = 0; k < 3; ++k) {
            const std::string q = Numbered("G", k);
            WriteFile(folder.groupFolder("Geografía") / PathFromUtf8(Numbered("g", k)),
                      QuestionFileText(q, {q + "-right", q + "-b", q + "-c"}));
        }
    }

    /// The right answer as the question files hold it: their first answer line.
    std::string rightAnswerInFile(const std::string& group, const std::string& question) const {
        for (const std::string& name : ListQuestionFiles(folder, group)) {
            const QuestionFileContent content =
                ReadQuestionFile(folder.groupFolder(group) / PathFromUtf8(name));
            if (content.questionText == question && !content.answerLines.empty())
                return content.answerLines.front();
        }
        return "(not found)";
    }

    SectionedTest twoSections(RandomSource& random) const {
        const std::vector<SectionRequest> requests = {{"Historia", 5}, {"Geografía", 3}};
        return BuildTestSections(random, folder, requests);
    }
};

Names texts(const TestSection& section) {
    Names out;
    for (const TestQuestion& q : section.questions)
        out.push_back(q.text);
    return out;
}

TEST(DrawAnswerOrderKeepingPinned, WithoutPinnedPlacesIsTheDrawOfEveryAnswer) {
    FixedRandomSource plain({0.9f, 0.1f, 0.1f, 0.5f});
    FixedRandomSource kept({0.9f, 0.1f, 0.1f, 0.5f});
    AnswerOrder expected{};
    AnswerOrder order{};
    DrawAnswerOrder(plain, 2, expected);
    DrawAnswerOrderKeepingPinned(kept, 3, {false, false, false}, order);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(kept.taken(), plain.taken());
}

TEST(DrawAnswerOrderKeepingPinned, PinnedPlacesKeepTheirAnswersAndTakeNoValue) {
    // Places 1 and 3 are pinned: the free answers 0, 2 and 4 are shuffled with three values
    // (0.9, 0.1, 0.5 give the free order 2 0 1, that is answers 4 0 2).
    FixedRandomSource random({0.9f, 0.1f, 0.5f});
    AnswerOrder order{};
    DrawAnswerOrderKeepingPinned(random, 5, {false, true, false, true, false}, order);
    EXPECT_EQ(random.taken(), 3u);
    EXPECT_EQ((std::vector<int>(order.begin(), order.begin() + 5)),
              (std::vector<int>{4, 1, 0, 3, 2}));

    FixedRandomSource none({});
    DrawAnswerOrderKeepingPinned(none, 2, {true, true}, order);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(order[1], 1);
}

struct MarksCase {
    const char* name;
    Names lines;
    Names unmarked;
    std::vector<bool> pinned;
    int rightLine;
    int rightMarks;
};

class TakeAnswerMarksCase : public testing::TestWithParam<MarksCase> {};

TEST_P(TakeAnswerMarksCase, DropsEachMarkOnceAfterTheLeadIn) {
    const MarksCase& row = GetParam();
    Names lines = row.lines;
    const AnswerMarks marks = TakeAnswerMarks(lines, 1);
    EXPECT_EQ(lines, row.unmarked);
    EXPECT_EQ(marks.pinned, row.pinned);
    EXPECT_EQ(marks.rightLine, row.rightLine);
    EXPECT_EQ(marks.rightMarks, row.rightMarks);
}

INSTANTIATE_TEST_SUITE_P(Lines, TakeAnswerMarksCase,
                         testing::Values(MarksCase{"PinsOnlyWithoutAStarTheFirstIsRight",
                                                   {" !Todas", " !!dos", "  !no", " !", " normal"},
                                                   {" Todas", " !dos", "  !no", " ", " normal"},
                                                   {true, true, false, true, false},
                                                   0,
                                                   0},
                                         MarksCase{"StarMakesALaterLineRight",
                                                   {" Madrid", " París", " *Roma"},
                                                   {" Madrid", " París", " Roma"},
                                                   {false, false, false},
                                                   2,
                                                   1},
                                         MarksCase{"BothMarksInEitherOrderPinTheRightAnswer",
                                                   {" uno", " !*Todas", " *!Ninguna"},
                                                   {" uno", " Todas", " Ninguna"},
                                                   {false, true, true},
                                                   1,
                                                   2},
                                         MarksCase{"EachMarkOnceTheRestIsText",
                                                   {" **dos", " !*!tres", "  *no", " *"},
                                                   {" *dos", " !tres", "  *no", " "},
                                                   {false, true, false, false},
                                                   0,
                                                   3},
                                         MarksCase{"NoLinesNoRightAnswer", {}, {}, {}, -1, 0}),
                         [](const testing::TestParamInfo<MarksCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Versions, BuildKnowsTheRightAnswerAndKeepsPinnedAnswersInPlace) {
    std::set<int> rightPlaces;
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
        EngineRandomSource random(seed);
        TestSelection selection{"Historia", 6};
        TestAssembly assembly(random, selection, folder.groupFolder("Historia"),
                              ListQuestionFiles(folder, "Historia"));
        assembly.drawFirstPicks();
        for (const TestQuestion& q : assembly.BuildTest()) {
            ASSERT_EQ(q.answers.size(), 4u);
            ASSERT_GE(q.rightAnswer, 0);
            EXPECT_EQ(q.answers[std::size_t(q.rightAnswer)],
                      std::string(" ").append(rightAnswerInFile("Historia", q.text)));
            rightPlaces.insert(q.rightAnswer);
            const bool pinnedFile = q.text == "H0" || q.text == "H3";
            if (pinnedFile) {
                EXPECT_EQ(q.answers.back(), " " + q.text + "-todas") << "the mark is dropped";
                EXPECT_TRUE(q.isPinned(3));
                EXPECT_FALSE(q.isPinned(0));
            } else {
                EXPECT_TRUE(q.pinned.empty());
            }
        }
    }
    // The right answer is shuffled like any other: it shows in every place.
    EXPECT_EQ(rightPlaces, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(Versions, SectionsKeepTheirCountsTheirGroupsAndNumberOnward) {
    EngineRandomSource random(7);
    const SectionedTest test = twoSections(random);
    ASSERT_EQ(test.size(), 2u);
    EXPECT_EQ(test[0].heading, "Historia");
    EXPECT_EQ(test[1].heading, "Geografía");
    ASSERT_EQ(test[0].questions.size(), 5u);
    ASSERT_EQ(test[1].questions.size(), 3u);
    const Names historia = texts(test[0]);
    EXPECT_EQ(std::set<std::string>(historia.begin(), historia.end()).size(), 5u);
    for (const std::string& text : historia)
        EXPECT_EQ(text[0], 'H');
    for (const std::string& text : texts(test[1]))
        EXPECT_EQ(text[0], 'G');
    int number = 0;
    for (const TestSection& section : test)
        for (const TestQuestion& q : section.questions)
            EXPECT_EQ(q.number, ++number);

    // A section asks for more than its group holds: it takes every file once.
    EngineRandomSource again(7);
    const std::vector<SectionRequest> large = {{"Geografía", 9}};
    const SectionedTest all = BuildTestSections(again, folder, large);
    ASSERT_EQ(all.size(), 1u);
    const Names geografia = texts(all[0]);
    EXPECT_EQ(std::set<std::string>(geografia.begin(), geografia.end()),
              (std::set<std::string>{"G0", "G1", "G2"}));
    // The files it had, so that a screen can say why it is short.
    EXPECT_EQ(all[0].listedFiles, 3u);
    EXPECT_EQ(test[0].listedFiles, 6u);
}

TEST_F(Versions, AGroupNamedInWindows1252BytesHeadsItsSectionAsItIsShown) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names files in UTF-16: a name is never bytes of another encoding";
#endif
    const std::string name = "Matem\xE1ticas";
    WriteFile(folder.groupFolder(name) / "m0", QuestionFileText("M0", {"a", "b"}));
    EngineRandomSource random(5);
    const std::vector<SectionRequest> requests = {{name, 1}};
    const SectionedTest test = BuildTestSections(random, folder, requests);
    ASSERT_EQ(test.size(), 1u);
    EXPECT_EQ(test[0].heading, "Matem\xC3\xA1ticas");
    ASSERT_EQ(test[0].questions.size(), 1u);
    EXPECT_EQ(test[0].questions[0].text, "M0");
}

TEST_F(Versions, OneSectionOfOneGroupDrawsExactlyAsTheTestScreenDoes) {
    EngineRandomSource screenRandom(11);
    TestSelection selection{"Historia", 4};
    TestAssembly assembly(screenRandom, selection, folder.groupFolder("Historia"),
                          ListQuestionFiles(folder, "Historia"));
    assembly.drawFirstPicks();
    const std::vector<TestQuestion> screen = assembly.BuildTest();

    EngineRandomSource sectionRandom(11);
    const std::vector<SectionRequest> requests = {{"Historia", 4}};
    const SectionedTest sections = BuildTestSections(sectionRandom, folder, requests);
    ASSERT_EQ(sections.size(), 1u);
    ASSERT_EQ(sections[0].questions.size(), screen.size());
    for (std::size_t i = 0; i < screen.size(); ++i) {
        EXPECT_EQ(sections[0].questions[i].text, screen[i].text);
        EXPECT_EQ(sections[0].questions[i].answers, screen[i].answers);
    }
    EXPECT_EQ(sectionRandom.next(), screenRandom.next()) << "the same values were taken";
}

TEST_F(Versions, EveryVersionIsAShuffleWithinItsSectionsWithAnExactKey) {
    EngineRandomSource random(3);
    const SectionedTest drawn = twoSections(random);
    const std::vector<SectionedTest> versions = DrawTestVersions(random, drawn, 4);
    ASSERT_EQ(versions.size(), 4u);

    // Version A is the test as drawn.
    for (std::size_t s = 0; s < drawn.size(); ++s) {
        EXPECT_EQ(texts(versions[0][s]), texts(drawn[s]));
        for (std::size_t i = 0; i < drawn[s].questions.size(); ++i)
            EXPECT_EQ(versions[0][s].questions[i].answers, drawn[s].questions[i].answers);
    }

    std::set<std::vector<std::string>> layouts;
    for (const SectionedTest& version : versions) {
        ASSERT_EQ(version.size(), 2u);
        std::vector<std::string> layout;
        int number = 0;
        for (std::size_t s = 0; s < version.size(); ++s) {
            EXPECT_EQ(version[s].heading, drawn[s].heading);
            Names shown = texts(version[s]);
            Names original = texts(drawn[s]);
            std::sort(shown.begin(), shown.end());
            std::sort(original.begin(), original.end());
            EXPECT_EQ(shown, original) << "the questions stay in their section";
            for (const TestQuestion& q : version[s].questions) {
                EXPECT_EQ(q.number, ++number);
                ASSERT_GE(q.rightAnswer, 0);
                // The key is read back from the question files themselves.
                EXPECT_EQ(q.answers[std::size_t(q.rightAnswer)],
                          std::string(" ").append(rightAnswerInFile(version[s].heading, q.text)));
                if (q.text == "H0" || q.text == "H3") {
                    EXPECT_EQ(q.answers.back(), " " + q.text + "-todas");
                }
                layout.push_back(q.text);
                for (const std::string& answer : q.answers)
                    layout.push_back(answer);
            }
        }
        layouts.insert(layout);
    }
    EXPECT_EQ(layouts.size(), 4u) << "every version has an order of its own";
}

TEST_F(Versions, TheSeedRepeatsEveryVersionAndOneVersionTakesNoValue) {
    const auto make = [this](std::uint32_t seed) {
        EngineRandomSource random(seed);
        return DrawTestVersions(random, twoSections(random), 5);
    };
    const std::vector<SectionedTest> first = make(21);
    const std::vector<SectionedTest> again = make(21);
    ASSERT_EQ(first.size(), again.size());
    for (std::size_t v = 0; v < first.size(); ++v)
        for (std::size_t s = 0; s < first[v].size(); ++s)
            for (std::size_t i = 0; i < first[v][s].questions.size(); ++i) {
                EXPECT_EQ(first[v][s].questions[i].text, again[v][s].questions[i].text);
                EXPECT_EQ(first[v][s].questions[i].answers, again[v][s].questions[i].answers);
            }

    FixedRandomSource none({});
    SectionedTest single{{"", {TestQuestion{1, "Q", {" a", " b"}, 0, {}}}}};
    const std::vector<SectionedTest> one = DrawTestVersions(none, single, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(none.taken(), 0u);
    EXPECT_EQ(DrawTestVersions(none, single, 0).size(), 1u);
}

TEST(DrawTestVersions, NoTwoVersionsAlikeWhileTheTestAllowsDifferentOnes) {
    // One question of three answers, one of them pinned, and a second question of one answer:
    // 2 x 2 = 4 different versions, which four versions must all be.
    const TestQuestion first{1, "Q1", {" a", " b", " !c"}, 0, {false, false, true}};
    const TestQuestion second{2, "Q2", {" x"}, 0};
    const SectionedTest test{{"", {first, second}}};
    const auto layout = [](const SectionedTest& version) {
        std::vector<std::string> out;
        for (const TestQuestion& q : version[0].questions) {
            out.push_back(q.text);
            out.insert(out.end(), q.answers.begin(), q.answers.end());
        }
        return out;
    };
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        EngineRandomSource random(seed);
        const std::vector<SectionedTest> four = DrawTestVersions(random, test, 4);
        std::set<std::vector<std::string>> different;
        for (const SectionedTest& version : four)
            different.insert(layout(version));
        EXPECT_EQ(different.size(), 4u) << "seed " << seed;

        // Six versions of a test that allows four: the first four differ, then they repeat.
        const std::vector<SectionedTest> six = DrawTestVersions(random, test, 6);
        ASSERT_EQ(six.size(), 6u);
        std::set<std::vector<std::string>> firstFour;
        for (std::size_t v = 0; v < 4; ++v)
            firstFour.insert(layout(six[v]));
        EXPECT_EQ(firstFour.size(), 4u) << "seed " << seed;
    }
}

TEST(VersionLetter, RunsFromAToZ) {
    EXPECT_EQ(VersionLetter(0), "A");
    EXPECT_EQ(VersionLetter(3), "D");
    EXPECT_EQ(VersionLetter(25), "Z");
}

} // namespace
