#include "editing/drawn_question_saving.h"

#include "bank/random_source.h"
#include "bank/test_assembly.h"
#include "bank/test_selection.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Windows-1252, CR LF: "¿Quién?" with the right answer marked second and the third pinned.
const std::string Question =
    "HIS-003\r\nrepaso\r\n\xBFQui\xE9n?\r\nUno\r\n*Dos\r\n!Tres\r\nCuatro\r\n";

class SavingADrawnQuestion : public testing::Test {
protected:
    ScratchFolder scratch;
    fs::path bank = scratch.path() / "Preguntas";
    fs::path file = bank / "Historia" / "003.txt";

    void SetUp() override { WriteFile(file, Question); }

    // The question as the test screen draws it, its answers shuffled around the pinned one.
    TestQuestion draw(std::uint32_t seed = 7) {
        EngineRandomSource random(seed);
        TestSelection selection{"Historia", 1};
        TestAssembly assembly(random, selection, bank / "Historia", {"003.txt"});
        assembly.drawFirstPicks();
        std::vector<TestQuestion> test = assembly.BuildTest();
        EXPECT_EQ(test.size(), 1u);
        return test.empty() ? TestQuestion{} : test.front();
    }
};

TEST_F(SavingADrawnQuestion, WritesEachShuffledAnswerIntoTheLineItWasDrawnFromKeepingTheMarks) {
    // Seeds whose orders differ, so the edits go through a real shuffle.
    for (const std::uint32_t seed : {1u, 7u, 12345u}) {
        WriteFile(file, Question);
        const TestQuestion drawn = draw(seed);
        ASSERT_EQ(drawn.answers.size(), 4u);
        ASSERT_EQ(drawn.file, "Historia/003.txt");
        EXPECT_EQ(drawn.answers[2], " Tres") << "pinned in its place";
        TestQuestion edited = drawn;
        edited.text = "¿Quién lo\nhizo?";
        for (std::string& answer : edited.answers)
            answer += " (editada)";

        const DrawnQuestionSave save = SaveDrawnQuestion(bank, drawn, edited);
        ASSERT_TRUE(save.result.done) << save.result.message();
        EXPECT_TRUE(save.written);
        EXPECT_EQ(ReadFile(file), "HIS-003\r\nrepaso\r\n\xBFQui\xE9n lo hizo?\r\nUno (editada)\r\n"
                                  "*Dos (editada)\r\n!Tres (editada)\r\nCuatro (editada)\r\n")
            << "seed " << seed;
        // What the row compares a later save with is the file as a draw reads it now.
        TestQuestion now = edited;
        now.text = "¿Quién lo hizo?";
        EXPECT_EQ(save.drawn.text, now.text);
        EXPECT_EQ(save.drawn.answers, now.answers);
        EXPECT_EQ(save.drawn.rightAnswer, drawn.rightAnswer);

        TestQuestion again = save.drawn;
        again.text = "¿Quién?";
        const DrawnQuestionSave second = SaveDrawnQuestion(bank, save.drawn, again);
        ASSERT_TRUE(second.result.done) << second.result.message();
        EXPECT_EQ(ReadFile(file), "HIS-003\r\nrepaso\r\n\xBFQui\xE9n?\r\nUno (editada)\r\n"
                                  "*Dos (editada)\r\n!Tres (editada)\r\nCuatro (editada)\r\n");
    }
}

TEST_F(SavingADrawnQuestion, WritesNothingWhenTheFileHoldsTheEditsAlready) {
    const TestQuestion drawn = draw();
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const auto written = fs::last_write_time(file);
    const DrawnQuestionSave save = SaveDrawnQuestion(bank, drawn, drawn);
    EXPECT_TRUE(save.result.done) << save.result.message();
    EXPECT_FALSE(save.written);
    EXPECT_EQ(fs::last_write_time(file), written);
    EXPECT_EQ(ReadFile(file), Question);
}

TEST_F(SavingADrawnQuestion, KeepsAUtf8FileWithItsLineEndsAndTheAnswersTheTestLeftOut) {
    // 27 answers: the test shows 26; the last line stays as it is.
    std::string bytes = "a\nb\n¿Qué?\n";
    for (int k = 1; k <= 27; ++k)
        bytes += "Respuesta " + std::to_string(k) + "\n";
    WriteFile(file, bytes);
    const TestQuestion drawn = draw();
    ASSERT_EQ(drawn.answers.size(), 26u);
    TestQuestion edited = drawn;
    edited.text = "¿Qué año?";
    const DrawnQuestionSave save = SaveDrawnQuestion(bank, drawn, edited);
    ASSERT_TRUE(save.result.done) << save.result.message();
    std::string expected = bytes;
    expected.replace(expected.find("¿Qué?"), std::string("¿Qué?").size(), "¿Qué año?");
    EXPECT_EQ(ReadFile(file), expected);
}

struct RefusalCase {
    const char* name;
    std::function<void(const fs::path& file, TestQuestion& drawn)> change;
    std::string error; ///< what the message says
};

class RefusingADrawnQuestion : public SavingADrawnQuestion,
                               public testing::WithParamInterface<RefusalCase> {};

// A file that is not the one drawn, or cannot be written, is left as it is, with the reason.
TEST_P(RefusingADrawnQuestion, LeavesTheFileAndSaysWhy) {
    TestQuestion drawn = draw();
    GetParam().change(file, drawn);
    const std::string before = TryReadFile(file).value_or("");
    TestQuestion edited = drawn;
    edited.text = "Otra pregunta";
    const DrawnQuestionSave save = SaveDrawnQuestion(bank, drawn, edited);
    EXPECT_FALSE(save.result.done);
    EXPECT_FALSE(save.written);
    EXPECT_NE(save.result.message().find(GetParam().error), std::string::npos)
        << save.result.message();
    EXPECT_EQ(TryReadFile(file).value_or(""), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusingADrawnQuestion,
    testing::Values(
        RefusalCase{"Gone", [](const fs::path& f, TestQuestion&) { fs::remove(f); },
                    "«Historia/003.txt» ya no está en el banco"},
        RefusalCase{"AnswerChanged",
                    [](const fs::path& f, TestQuestion&) {
                        WriteFile(f,
                                  "HIS-003\r\nrepaso\r\n\xBFQui\xE9n?\r\nUno\r\n*Dos\r\n!Tres\r\n"
                                  "Cinco\r\n");
                    },
                    "«Historia/003.txt» ha cambiado desde que se sorteó la prueba"},
        RefusalCase{"RightMarkMoved",
                    [](const fs::path& f, TestQuestion&) {
                        WriteFile(f,
                                  "HIS-003\r\nrepaso\r\n\xBFQui\xE9n?\r\n*Uno\r\nDos\r\n!Tres\r\n"
                                  "Cuatro\r\n");
                    },
                    "«Historia/003.txt» ha cambiado desde que se sorteó la prueba"},
        RefusalCase{"PinMoved",
                    [](const fs::path& f, TestQuestion&) {
                        WriteFile(f, "HIS-003\r\nrepaso\r\n\xBFQui\xE9n?\r\nUno\r\n*Dos\r\nTres\r\n"
                                     "!Cuatro\r\n");
                    },
                    "«Historia/003.txt» ha cambiado desde que se sorteó la prueba"},
        RefusalCase{"QuestionChanged",
                    [](const fs::path& f, TestQuestion&) {
                        WriteFile(f, "HIS-003\r\nrepaso\r\n\xBFQui\xE9n fue?\r\nUno\r\n*Dos\r\n"
                                     "!Tres\r\nCuatro\r\n");
                    },
                    "«Historia/003.txt» ha cambiado desde que se sorteó la prueba"},
        RefusalCase{"NoQuestionLineNow",
                    [](const fs::path& f, TestQuestion&) { WriteFile(f, "HIS-003\r\n"); },
                    "«Historia/003.txt» no tiene línea de pregunta"},
        RefusalCase{"CutToTheReadingLimits",
                    [](const fs::path& f, TestQuestion&) {
                        WriteFile(f, "a\r\nb\r\n" + std::string(70 * 1024, 'x') + "\r\nUno\r\n");
                    },
                    "«Historia/003.txt» es demasiado largo"},
        RefusalCase{"ReadOnly",
                    [](const fs::path& f, TestQuestion&) {
                        fs::permissions(f, fs::perms::owner_read | fs::perms::group_read |
                                               fs::perms::others_read);
                    },
                    "003.txt»: Permiso denegado"},
        RefusalCase{"UnknownFile", [](const fs::path&, TestQuestion& q) { q.file.clear(); },
                    "no se sabe de qué fichero del banco viene esta pregunta"},
        RefusalCase{"OutsideTheBank",
                    [](const fs::path&, TestQuestion& q) { q.file = "../Historia/003.txt"; },
                    "«../Historia/003.txt» no es un fichero del banco"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

} // namespace
