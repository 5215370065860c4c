#include "editing/question_editing.h"

#include "bank/question_bank.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RoundTripCase {
    const char* name;
    std::string bytes;
};

class EditableQuestionRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// A file read for editing and saved unchanged is the same file, byte for byte: its encoding, its
// line ends, its marks and a missing last line end all kept.
TEST_P(EditableQuestionRoundTrip, SavesAnUnchangedFileByteForByte) {
    const std::string& bytes = GetParam().bytes;
    EXPECT_EQ(EditableQuestionBytes(EditableQuestionFromBytes(bytes)), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, EditableQuestionRoundTrip,
    testing::Values(RoundTripCase{"Windows1252CrLf", "HIS-009\r\n\r\n\xBFQu\xE9 pueblo?\r\nLos "
                                                     "musulmanes\r\nLos visigodos\r\n"},
                    RoundTripCase{"Utf8Lf", "a\nb\n¿Qué año?\n1492\n1500\n"},
                    RoundTripCase{"Utf8WithMarkCr", "\xEF\xBB\xBF"
                                                    "a\rb\rPregunta €\rUno\rDos\r"},
                    RoundTripCase{"NoFinalLineEnd", "a\r\nb\r\nP\r\nUno\r\nDos"},
                    RoundTripCase{"MarkedRightAndPinned",
                                  "a\r\nb\r\nP\r\nUno\r\n!*Todas\r\n!Ninguna\r\n"},
                    RoundTripCase{"FirstAnswerMarkedRight", "a\r\nb\r\nP\r\n*Uno\r\nDos\r\n"},
                    RoundTripCase{"EmptyAnswerInTheMiddle", "a\r\nb\r\nP\r\nUno\r\n\r\nTres\r\n"}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

TEST(EditableQuestionFromBytes, ReadsTheMarksAsTheExamMakerDoes) {
    const EditableQuestion q =
        EditableQuestionFromBytes("uno\r\ndos\r\n¿Cuál?\r\nA\r\n*!B\r\n!C\r\n*D\r\n");
    EXPECT_EQ(q.firstLine, "uno");
    EXPECT_EQ(q.secondLine, "dos");
    EXPECT_EQ(q.question, "¿Cuál?");
    ASSERT_EQ(q.answers.size(), 4u);
    EXPECT_EQ(q.rightAnswer(), 1) << "of two marked answers the first counts";
    EXPECT_EQ(q.answers[1].text, "B");
    EXPECT_TRUE(q.answers[1].pinned);
    EXPECT_TRUE(q.answers[2].pinned);
    EXPECT_FALSE(q.answers[3].right);
    EXPECT_EQ(q.answers[3].text, "D");
}

TEST(EditableQuestionFromBytes, TakesTheFirstAnswerAsRightWithoutAMark) {
    const EditableQuestion q = EditableQuestionFromBytes("a\nb\nP\nUno\nDos\n");
    EXPECT_EQ(q.rightAnswer(), 0);
    EXPECT_FALSE(q.rightMarked);
}

TEST(EditableQuestionFromBytes, GivesEmptyLinesForAShortFile) {
    const EditableQuestion q = EditableQuestionFromBytes("solo una");
    EXPECT_EQ(q.firstLine, "solo una");
    EXPECT_TRUE(q.question.empty());
    EXPECT_TRUE(q.answers.empty());
    EXPECT_EQ(q.rightAnswer(), -1);
}

TEST(EditableQuestionBytes, MarksARightAnswerThatIsNotFirst) {
    EditableQuestion q = EditableQuestionFromBytes("a\r\nb\r\nP\r\nUno\r\nDos\r\n");
    q.setRightAnswer(1);
    EXPECT_EQ(EditableQuestionBytes(q), "a\r\nb\r\nP\r\nUno\r\n*Dos\r\n");
}

TEST(EditableQuestionBytes, KeepsAnAnswerThatStartsWithAMarkCharacterAsText) {
    EditableQuestion q = NewEditableQuestion();
    q.question = "¿Sistema?";
    q.answers[0].text = "*nix";
    q.answers[1].text = "!Hola";
    const EditableQuestion back = EditableQuestionFromBytes(EditableQuestionBytes(q));
    ASSERT_EQ(back.answers.size(), 2u);
    EXPECT_EQ(back.rightAnswer(), 0);
    EXPECT_FALSE(back.answers[1].pinned);
    EXPECT_EQ(back.answers[0].text, " *nix");
    EXPECT_EQ(back.answers[1].text, " !Hola");
}

TEST(EditableQuestionBytes, NeverLetsATypedLineEndSplitALine) {
    EditableQuestion q = NewEditableQuestion();
    q.question = "dos\nlíneas";
    q.answers[0].text = "a\r\nb";
    q.answers[1].text = "c";
    const EditableQuestion back = EditableQuestionFromBytes(EditableQuestionBytes(q));
    EXPECT_EQ(back.question, "dos líneas");
    ASSERT_EQ(back.answers.size(), 2u);
}

TEST(EditableQuestionBytes, WritesWindows1252UnlessACharacterNeedsUtf8) {
    EditableQuestion q = EditableQuestionFromBytes("a\r\nb\r\nPregunta\r\nUno\r\nDos\r\n");
    q.question = "¿Año?";
    EXPECT_EQ(EditableQuestionBytes(q), "a\r\nb\r\n\xBF"
                                        "A\xF1o?\r\nUno\r\nDos\r\n");
    q.question = "Δ ¿Año?";
    const std::string bytes = EditableQuestionBytes(q);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF") << "a Greek letter needs UTF-8";
    EXPECT_EQ(EditableQuestionFromBytes(bytes).question, "Δ ¿Año?");
}

TEST(SaveEditableQuestion, WritesWhatTheExamMakerReads) {
    ScratchFolder scratch;
    const auto path = scratch.path() / "001.txt";
    WriteFile(path, "a\r\nb\r\nVieja\r\nUno\r\nDos\r\n");
    EditableQuestionRead read = ReadEditableQuestion(path);
    ASSERT_TRUE(read.question) << read.error;
    read.question->question = "Nueva";
    read.question->answers.push_back(EditableAnswer{"Tres", false, true});
    read.question->setRightAnswer(2);
    const EditResult saved = SaveEditableQuestion(path, *read.question);
    ASSERT_TRUE(saved.done) << saved.error;
    const QuestionFileContent content = ReadQuestionFile(path);
    EXPECT_EQ(content.questionText, "Nueva");
    ASSERT_EQ(content.answerLines.size(), 3u);
    EXPECT_EQ(content.answerLines[2], "!*Tres");
}

TEST(ReadEditableQuestion, RefusesWhatItCannotEditWhole) {
    ScratchFolder scratch;
    EXPECT_FALSE(ReadEditableQuestion(scratch.path() / "no-existe.txt").question);
    EXPECT_FALSE(ReadEditableQuestion(scratch.path()).question) << "a folder";
    const auto big = scratch.path() / "grande.txt";
    WriteFile(big, std::string(MaxEditableQuestionBytes + 1, 'x'));
    const EditableQuestionRead read = ReadEditableQuestion(big);
    EXPECT_FALSE(read.question);
    EXPECT_NE(read.error.find("demasiado grande"), std::string::npos) << read.error;
}

TEST(SaveEditableQuestion, LeavesAReadOnlyFileAsItIsAndSaysWhy) {
    ScratchFolder scratch;
    const auto path = scratch.path() / "001.txt";
    WriteFile(path, "a\r\nb\r\nP\r\nUno\r\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read);
    EditableQuestion q = EditableQuestionFromBytes(ReadFile(path));
    q.question = "Cambiada";
    const EditResult saved = SaveEditableQuestion(path, q);
    EXPECT_FALSE(saved.done);
    EXPECT_NE(saved.message().find("001.txt"), std::string::npos) << saved.message();
    EXPECT_GT(saved.message().size(), saved.error.size()) << "the reason follows";
    EXPECT_EQ(ReadFile(path), "a\r\nb\r\nP\r\nUno\r\n");
}

} // namespace
