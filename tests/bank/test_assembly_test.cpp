#include "bank/test_assembly.h"

#include "bank/program_folder.h"
#include "bank/test_selection.h"
#include "bank_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class Assembly : public testing::Test {
protected:
    ScratchFolder temp;
    fs::path group = temp.path() / "Preguntas" / "Grupo";
    TestSelection selection;

    void makeQuestion(const std::string& name, const std::string& question, const Names& answers) {
        WriteFile(group / PathFromUtf8(name), QuestionFileText(question, answers));
    }
    QuestionFileList files() const {
        return ListQuestionFiles(ProgramFolder(temp.path()), "Grupo");
    }
};

Names texts(const std::vector<TestQuestion>& test) {
    Names out;
    for (const TestQuestion& q : test)
        out.push_back(q.text);
    return out;
}

TEST_F(Assembly, TakesRandomValuesInTheWrittenOrder) {
    makeQuestion("a", "Qa", {"a0", "a1"});
    makeQuestion("b", "Qb", {});
    makeQuestion("c", "Qc", {"c0"});
    selection.QuestionCount = 3;
    // The load's picks: 0 1 2, that is a, b, c.
    FixedRandomSource random({0.0f, 0.5f, 0.9f});
    TestAssembly assembly(random, selection, group, files());
    assembly.drawFirstPicks();
    EXPECT_FALSE(assembly.TestBuilt());
    ASSERT_EQ(random.taken(), 3u);

    // First build: no new picks; a takes two values (order 1 0), b none, c one.
    random.append({0.9f, 0.1f, 0.3f});
    std::vector<TestQuestion> test = assembly.BuildTest();
    EXPECT_TRUE(assembly.TestBuilt());
    EXPECT_EQ(random.taken(), 6u);
    ASSERT_EQ(test.size(), 3u);
    EXPECT_EQ(texts(test), (Names{"Qa", "Qb", "Qc"}));
    EXPECT_EQ(test[0].answers, (Names{" a1", " a0"}));
    EXPECT_TRUE(test[1].answers.empty());
    EXPECT_EQ(test[2].answers, Names{" c0"});

    // Rebuild: new picks first (2 1 0, that is c, b, a), then c one value, b none, a two.
    random.append({0.9f, 0.5f, 0.0f, 0.7f, 0.2f, 0.6f});
    test = assembly.BuildTest();
    EXPECT_EQ(random.taken(), 12u);
    ASSERT_EQ(test.size(), 3u);
    EXPECT_EQ(texts(test), (Names{"Qc", "Qb", "Qa"}));
    EXPECT_EQ(test[2].answers, (Names{" a0", " a1"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(test[std::size_t(i)].number, i + 1);
}

TEST_F(Assembly, HandsOutTheSameTestAQuestionAtATime) {
    for (int q = 0; q < 12; ++q)
        makeQuestion(Numbered("p", q), Numbered("Q", q),
                     {"a", "b", "c", "!fija", std::to_string(q)});
    makeQuestion("larga", std::string(3 << 20, 'x'), {"a"}); // cut to the reading limits
    selection.QuestionCount = 13;
    EngineRandomSource wholeRandom(7);
    TestAssembly whole(wholeRandom, selection, group, files());
    whole.drawFirstPicks();
    EngineRandomSource streamedRandom(7);
    TestAssembly streamed(streamedRandom, selection, group, files());
    streamed.drawFirstPicks();
    for (int build = 0; build < 2; ++build) { // the first build and a rebuild
        const std::vector<TestQuestion> expected = whole.BuildTest();
        std::vector<TestQuestion> handed;
        streamed.BuildTest([&handed](TestQuestion&& q) { handed.push_back(std::move(q)); });
        ASSERT_EQ(handed.size(), expected.size());
        for (std::size_t i = 0; i < handed.size(); ++i) {
            EXPECT_EQ(handed[i].number, expected[i].number);
            EXPECT_EQ(handed[i].text, expected[i].text);
            EXPECT_EQ(handed[i].answers, expected[i].answers);
            EXPECT_EQ(handed[i].rightAnswer, expected[i].rightAnswer);
            EXPECT_EQ(handed[i].pinned, expected[i].pinned);
        }
        EXPECT_EQ(streamed.cutFiles(), whole.cutFiles());
        EXPECT_EQ(streamed.cutFiles(), QuestionFileList{"larga"});
    }
}

TEST_F(Assembly, TheStarredAnswerIsTheRightOneWhereverItStandsAndCanBePinned) {
    makeQuestion("a estrella", "Qa", {"primera", "segunda", "*correcta", "cuarta"});
    makeQuestion("b fija", "Qb", {"uno", "dos", "tres", "!*Todas las anteriores"});
    makeQuestion("c dos", "Qc", {"uno", "*dos", "tres", "*cuatro"});
    Names many;
    for (int k = 0; k < 28; ++k)
        many.push_back(Numbered("r", k));
    makeQuestion("d muchas", "Qd", many);
    selection.QuestionCount = 4;
    std::set<int> starredPlaces;
    for (std::uint32_t seed = 0; seed < 30; ++seed) {
        EngineRandomSource random(seed);
        TestAssembly assembly(random, selection, group, files());
        assembly.drawFirstPicks();
        for (const TestQuestion& q : assembly.BuildTest()) {
            ASSERT_GE(q.rightAnswer, 0) << q.text;
            const std::string& right = q.answers[std::size_t(q.rightAnswer)];
            for (const std::string& answer : q.answers)
                EXPECT_EQ(answer.find_first_of("*!"), std::string::npos) << "marks are dropped";
            if (q.text == "Qa") {
                EXPECT_EQ(right, " correcta");
                starredPlaces.insert(q.rightAnswer);
            } else if (q.text == "Qb") {
                EXPECT_EQ(q.rightAnswer, 3) << "pinned and right";
                EXPECT_EQ(right, " Todas las anteriores");
                EXPECT_TRUE(q.isPinned(3));
            } else if (q.text == "Qc") {
                EXPECT_EQ(right, " dos") << "the first of two starred answers";
            } else {
                EXPECT_EQ(right, " r0");
                EXPECT_EQ(q.answers.size(), 26u);
            }
        }
        EXPECT_EQ(assembly.severalRightFiles(), QuestionFileList{"c dos"});
        EXPECT_EQ(assembly.tooManyAnswersFiles(), QuestionFileList{"d muchas"});
    }
    // The starred answer is shuffled like the others.
    EXPECT_EQ(starredPlaces, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(Assembly, CountOfZeroBuildsAnEmptyTest) {
    makeQuestion("a", "Qa", {"x"});
    selection.QuestionCount = 0;
    FixedRandomSource random({});
    TestAssembly assembly(random, selection, group, files());
    assembly.drawFirstPicks();
    EXPECT_TRUE(assembly.BuildTest().empty());
    EXPECT_TRUE(assembly.TestBuilt());
    EXPECT_EQ(random.taken(), 0u);
}

TEST_F(Assembly, AnswerItemsAreABlankAndTheLineInADrawnOrder) {
    makeQuestion("q", "¿Cuál?", {"A", "  B", ""});
    selection.QuestionCount = 1;
    EngineRandomSource random(9);
    TestAssembly assembly(random, selection, group, files());
    assembly.drawFirstPicks();
    const std::vector<TestQuestion> test = assembly.BuildTest();
    ASSERT_EQ(test.size(), 1u);
    EXPECT_EQ(test[0].number, 1);
    EXPECT_EQ(test[0].text, "¿Cuál?");
    Names items = test[0].answers;
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (Names{" ", "   B", " A"}));
}

TEST_F(Assembly, EveryOrderOfThreeAnswersAppears) {
    makeQuestion("q", "Q", {"A", "B", "C"});
    selection.QuestionCount = 1;
    EngineRandomSource random(17);
    TestAssembly assembly(random, selection, group, files());
    assembly.drawFirstPicks();
    std::set<Names> orders;
    for (int k = 0; k < 200; ++k)
        orders.insert(assembly.BuildTest()[0].answers);
    EXPECT_EQ(orders.size(), 6u);
}

TEST_F(Assembly, CountEqualToTheFilesUsesEveryFileOnceAndNamesIt) {
    Names expected;
    std::map<std::string, std::string> fileOf;
    for (int k = 0; k < 12; ++k) {
#ifdef _WIN32
        const std::string name = Numbered("pregunta ", k) + " & (" + "ñ Ω)"; // no < > on Windows
#else
        const std::string name = Numbered("pregunta ", k) + " & <" + "ñ>";
#endif
        makeQuestion(name, Numbered("Q", k), {"x", "y"});
        expected.push_back(Numbered("Q", k));
        fileOf[Numbered("Q", k)] = "Grupo/" + name;
    }
    selection.QuestionCount = 12;
    EngineRandomSource random(1);
    TestAssembly assembly(random, selection, group, files());
    assembly.drawFirstPicks();
    for (int build = 0; build < 3; ++build) {
        const std::vector<TestQuestion> test = assembly.BuildTest();
        for (const TestQuestion& q : test)
            EXPECT_EQ(q.file, fileOf[q.text]);
        Names got = texts(test);
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
    }
}

TEST_F(Assembly, LoadLowersTheCountToTheFiles) {
    for (const char* name : {"1", "2", "3", "4", "5"})
        makeQuestion(name, name, {"a"});
    selection.QuestionCount = 12;
    EngineRandomSource random(2);
    TestAssembly assembly(random, selection, group, files());
    assembly.drawFirstPicks();
    EXPECT_EQ(selection.QuestionCount, 5);
    EXPECT_EQ(assembly.BuildTest().size(), 5u);
}

TEST_F(Assembly, RebuildReadsTheFilesAgain) {
    makeQuestion("q", "antes", {"a"});
    selection.QuestionCount = 1;
    EngineRandomSource random(4);
    TestAssembly assembly(random, selection, group, files());
    assembly.drawFirstPicks();
    EXPECT_EQ(assembly.BuildTest()[0].text, "antes");
    makeQuestion("q", "después", {"a"});
    EXPECT_EQ(assembly.BuildTest()[0].text, "después");
}

TEST_F(Assembly, FileGoneAtBuildIsLeftOutAndAnotherDrawnInItsPlace) {
    for (const char* name : {"a", "b", "c", "d"})
        makeQuestion(name, std::string("Q") + name, {"1"});
    selection.QuestionCount = 2;
    // The load's picks: 1 0, that is b and a.
    FixedRandomSource random({0.3f, 0.0f});
    TestAssembly assembly(random, selection, group, files());
    assembly.drawFirstPicks();
    fs::remove(group / "b");
    // b cannot be read: a value that lands on a (picked) is drawn again, then d. Then the
    // answer orders of d and a.
    random.append({0.1f, 0.9f, 0.0f, 0.0f});
    const std::vector<TestQuestion> test = assembly.BuildTest();
    EXPECT_EQ(texts(test), (Names{"Qd", "Qa"}));
    EXPECT_EQ(random.taken(), 6u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(test[std::size_t(i)].number, i + 1);
        EXPECT_EQ(test[std::size_t(i)].answers, Names{" 1"});
    }
    ASSERT_EQ(assembly.fileWarnings().size(), 1u);
    EXPECT_EQ(assembly.fileWarnings()[0].file, "b");
    EXPECT_EQ(assembly.fileWarnings()[0].problem, QuestionFileProblem::Unreadable);
    EXPECT_EQ(assembly.fileWarnings()[0].cause, std::errc::no_such_file_or_directory);

    // The next build finds every file again and warns of nothing.
    makeQuestion("b", "Qb", {"1"});
    random.append({0.3f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(texts(assembly.BuildTest()), (Names{"Qb", "Qa"}));
    EXPECT_TRUE(assembly.fileWarnings().empty());
}

TEST_F(Assembly, FileGoneWithNoOtherToDrawIsLeftOutOfAShorterTest) {
    makeQuestion("a", "Qa", {"1"});
    makeQuestion("b", "Qb", {"1"});
    makeQuestion("c", "Qc", {"1"});
    selection.QuestionCount = 3;
    EngineRandomSource random(6);
    TestAssembly assembly(random, selection, group, files());
    assembly.drawFirstPicks();
    fs::remove(group / "b");
    fs::create_directory(group / "b"); // a folder where the file was
    const std::vector<TestQuestion> test = assembly.BuildTest();
    ASSERT_EQ(test.size(), 2u);
    Names got = texts(test);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Names{"Qa", "Qc"}));
    EXPECT_EQ(test[0].number, 1);
    EXPECT_EQ(test[1].number, 2);
    ASSERT_EQ(assembly.fileWarnings().size(), 1u);
    EXPECT_EQ(assembly.fileWarnings()[0].file, "b");
    EXPECT_EQ(assembly.fileWarnings()[0].problem, QuestionFileProblem::Unreadable);
}

TEST_F(Assembly, UnreadableFileIsLeftOutWithTheSystemsReason) {
#ifdef _WIN32
    GTEST_SKIP()
        << "std::filesystem on Windows can take the write right away, never the read right";
#endif
    if (RunningAsRoot())
        GTEST_SKIP() << "root reads a file without read rights";
    makeQuestion("a", "Qa", {"1"});
    makeQuestion("b", "Qb", {"1"});
    fs::permissions(group / "b", fs::perms::none);
    selection.QuestionCount = 2;
    EngineRandomSource random(3);
    TestAssembly assembly(random, selection, group, files());
    assembly.drawFirstPicks();
    EXPECT_EQ(texts(assembly.BuildTest()), Names{"Qa"});
    ASSERT_EQ(assembly.fileWarnings().size(), 1u);
    EXPECT_EQ(assembly.fileWarnings()[0].cause, std::errc::permission_denied);
}

TEST_F(Assembly, FilesWithoutAQuestionLineOrAnswersAreKeptAndWarnedAbout) {
    WriteFile(group / "corta", "id\r\nnota\r\n");
    makeQuestion("normal", "Q", {"1"});
    makeQuestion("sin respuestas", "Q sola", {});
    WriteFile(group / "vacia", "");
    selection.QuestionCount = 4;
    // Picks in file order: corta, normal, sin respuestas, vacia.
    FixedRandomSource random({0.0f, 0.25f, 0.5f, 0.75f, 0.0f});
    TestAssembly assembly(random, selection, group, files());
    assembly.drawFirstPicks();
    EXPECT_EQ(texts(assembly.BuildTest()), (Names{"nota", "Q", "Q sola", ""}));
    std::vector<std::pair<std::string, QuestionFileProblem>> got;
    for (const QuestionFileWarning& warning : assembly.fileWarnings())
        got.emplace_back(warning.file, warning.problem);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, QuestionFileProblem>>{
                       {"corta", QuestionFileProblem::NoQuestionLine},
                       {"sin respuestas", QuestionFileProblem::NoAnswers},
                       {"vacia", QuestionFileProblem::NoQuestionLine}}));
}

TEST_F(Assembly, QuestionOfMoreThanTwentySixAnswersShowsTheFirstTwentySix) {
    Names answers;
    for (int k = 0; k < 30; ++k)
        answers.push_back(Numbered("r", k));
    makeQuestion("q", "Q", answers);
    selection.QuestionCount = 1;
    EngineRandomSource random(8);
    TestAssembly assembly(random, selection, group, files());
    assembly.drawFirstPicks();
    Names items = assembly.BuildTest()[0].answers;
    Names expected;
    for (int k = 0; k < 26; ++k)
        expected.push_back(Numbered(" r", k));
    std::sort(items.begin(), items.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(items, expected);
}

TEST_F(Assembly, CountRaisedAfterTheLoadStillGivesDistinctFiles) {
    for (int k = 0; k < 6; ++k)
        makeQuestion(std::to_string(k), Numbered("Q", k), {"a"});
    selection.QuestionCount = 2;
    EngineRandomSource random(10);
    TestAssembly assembly(random, selection, group, files());
    assembly.drawFirstPicks();
    selection.QuestionCount = 30; // chosen on the selection screen meanwhile
    const std::vector<TestQuestion> test = assembly.BuildTest();
    EXPECT_EQ(selection.QuestionCount, 6);
    const Names got = texts(test);
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), 6u);
}

TEST_F(Assembly, CountLoweredAfterTheLoadUsesTheFirstPicksOfTheLoad) {
    for (int k = 0; k < 4; ++k)
        makeQuestion(std::to_string(k), Numbered("Q", k), {});
    selection.QuestionCount = 3;
    FixedRandomSource random({0.9f, 0.0f, 0.5f}); // picks 3 0 2
    TestAssembly assembly(random, selection, group, files());
    assembly.drawFirstPicks();
    selection.QuestionCount = 2;
    EXPECT_EQ(texts(assembly.BuildTest()), (Names{"Q3", "Q0"}));
    EXPECT_EQ(random.taken(), 3u);
}

TEST_F(Assembly, EmptyGroupBuildsNoQuestions) {
    fs::create_directories(group);
    selection.QuestionCount = 10;
    FixedRandomSource random({});
    TestAssembly assembly(random, selection, group, files());
    assembly.drawFirstPicks();
    EXPECT_EQ(selection.QuestionCount, 0);
    EXPECT_TRUE(assembly.BuildTest().empty());
    EXPECT_TRUE(assembly.TestBuilt());
}

} // namespace
