#include "editing/bank_editing.h"

#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "support/scoped_environment.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class BankEditing : public testing::Test {
protected:
    BankEditing() : folder(scratch.path()) {
        WriteFile(scratch.path() / "Preguntas" / "Historia" / "001.txt",
                  "h\r\n\r\nP1\r\nA\r\nB\r\n");
        WriteFile(scratch.path() / "Preguntas" / "Historia" / "033.txt", "h\r\n\r\nP33\r\nA\r\n");
        WriteFile(scratch.path() / "Preguntas" / "Ciencias" / "notas.txt", "c\r\n\r\nP\r\nA\r\n");
    }

    std::vector<std::string> files(std::string_view group) const {
        return ListQuestionFiles(folder, group);
    }

    ScratchFolder scratch;
    ProgramFolder folder;
};

struct NameCase {
    const char* name;
    std::string groupName;
    bool accepted;
};

class GroupNames : public testing::TestWithParam<NameCase> {};

TEST_P(GroupNames, AcceptsOnlyAFolderNameThatWorksEverywhere) {
    const auto problem = NewGroupNameProblem(GetParam().groupName);
    EXPECT_EQ(!problem.has_value(), GetParam().accepted) << problem.value_or("");
    if (problem) {
        EXPECT_FALSE(problem->empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, GroupNames,
    testing::Values(
        NameCase{"Plain", "Historia", true}, NameCase{"Accented", "Matemáticas 2º", true},
        NameCase{"InnerBlank", "Tema 3", true}, NameCase{"Empty", "", false},
        NameCase{"Dot", ".", false}, NameCase{"DotDot", "..", false},
        NameCase{"Slash", "a/b", false}, NameCase{"Backslash", "a\\b", false},
        NameCase{"Colon", "Tema: 3", false}, NameCase{"Question", "¿Qué?", false},
        NameCase{"Hidden", ".oculto", false}, NameCase{"TrailingBlank", "Historia ", false},
        NameCase{"LeadingBlank", " Historia", false}, NameCase{"TrailingPoint", "Tema.", false},
        NameCase{"Device", "con", false}, NameCase{"DeviceWithExtension", "COM1.txt", false},
        NameCase{"NotADevice", "Consola", true}, NameCase{"Control", "a\tb", false},
        NameCase{"TooLong", std::string(256, 'a'), false}),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

TEST_F(BankEditing, MakesAGroupThatTheBankLists) {
    const EditResult made = CreateGroup(folder, "Física");
    ASSERT_TRUE(made.done) << made.error;
    const auto groups = ListGroups(folder);
    EXPECT_NE(std::find(groups.begin(), groups.end(), "Física"), groups.end());
}

TEST_F(BankEditing, RefusesAGroupNameTakenInAnyCase) {
    const EditResult made = CreateGroup(folder, "historia");
    EXPECT_FALSE(made.done);
    EXPECT_NE(made.error.find("«Historia»"), std::string::npos) << made.error;
    const EditResult renamed = RenameGroup(folder, "Ciencias", "HISTORIA");
    EXPECT_FALSE(renamed.done);
    EXPECT_EQ(files("Ciencias").size(), 1u);
    EXPECT_EQ(files("Historia").size(), 2u);
}

TEST_F(BankEditing, RenamesAGroupWithItsQuestions) {
    const EditResult renamed = RenameGroup(folder, "Historia", "Historia de España");
    ASSERT_TRUE(renamed.done) << renamed.error;
    EXPECT_EQ(files("Historia de España"), (std::vector<std::string>{"001.txt", "033.txt"}));
    EXPECT_FALSE(fs::exists(folder.groupFolder("Historia")));
    EXPECT_TRUE(RenameGroup(folder, "Historia de España", "historia de españa").done)
        << "a change of case alone";
}

TEST_F(BankEditing, RefusesToRenameWithAProblemName) {
    const EditResult renamed = RenameGroup(folder, "Historia", "Historia ");
    EXPECT_FALSE(renamed.done);
    EXPECT_FALSE(RenameGroup(folder, "No existe", "Otro").done);
    EXPECT_FALSE(RenameGroup(folder, "..", "Otro").done);
    EXPECT_EQ(files("Historia").size(), 2u);
}

TEST_F(BankEditing, NumbersANewQuestionAfterTheHighestInTheGroupsOwnWidth) {
    EXPECT_EQ(NextQuestionFileName(folder, "Historia"), "034.txt");
    EXPECT_EQ(NextQuestionFileName(folder, "Ciencias"), "001.txt");
    EditableQuestion q = NewEditableQuestion();
    q.question = "¿Nueva?";
    q.answers[0].text = "Sí";
    q.answers[1].text = "No";
    const EditResult made = CreateQuestionFile(folder, "Historia", q);
    ASSERT_TRUE(made.done) << made.error;
    EXPECT_EQ(made.path.filename(), "034.txt");
    const QuestionFileContent content = ReadQuestionFile(made.path);
    EXPECT_EQ(content.questionText, "¿Nueva?");
    EXPECT_EQ(content.answerLines, (std::vector<std::string>{"Sí", "No"}));
}

TEST_F(BankEditing, PassesOverANumberThatAnotherFileHolds) {
    WriteFile(folder.groupFolder("Historia") / "034.txt", "ajeno");
    EditableQuestion q = NewEditableQuestion();
    const EditResult made = CreateQuestionFile(folder, "Historia", q);
    ASSERT_TRUE(made.done) << made.error;
    EXPECT_EQ(made.path.filename(), "035.txt");
    EXPECT_EQ(ReadFile(folder.groupFolder("Historia") / "034.txt"), "ajeno");
}

TEST_F(BankEditing, CopiesAQuestionByteForByte) {
    const EditResult copied = CopyQuestionFile(folder, "Historia", "001.txt");
    ASSERT_TRUE(copied.done) << copied.error;
    EXPECT_EQ(copied.path.filename(), "034.txt");
    EXPECT_EQ(ReadFile(copied.path), ReadFile(folder.groupFolder("Historia") / "001.txt"));
}

TEST_F(BankEditing, MovesAQuestionUnderItsNameOrTheNextFreeOne) {
    const EditResult moved = MoveQuestionFile(folder, "Ciencias", "notas.txt", "Historia");
    ASSERT_TRUE(moved.done) << moved.error;
    EXPECT_EQ(moved.path.filename(), "notas.txt");
    EXPECT_TRUE(files("Ciencias").empty());
    WriteFile(folder.groupFolder("Ciencias") / "001.txt", "otra");
    const EditResult again = MoveQuestionFile(folder, "Ciencias", "001.txt", "Historia");
    ASSERT_TRUE(again.done) << again.error;
    EXPECT_EQ(again.path.filename(), "034.txt") << "001.txt is taken in Historia";
    EXPECT_EQ(ReadFile(folder.groupFolder("Historia") / "001.txt"), "h\r\n\r\nP1\r\nA\r\nB\r\n");
    EXPECT_FALSE(MoveQuestionFile(folder, "Historia", "../x", "Ciencias").done);
    EXPECT_FALSE(MoveQuestionFile(folder, "Historia", "001.txt", "No existe").done);
}

#ifndef _WIN32
TEST_F(BankEditing, PutsAQuestionInTheDesktopTrashWithWhatRestoresIt) {
    ScopedEnvironment data("XDG_DATA_HOME", (scratch.path() / "datos").string());
    const TrashResult trashed = TrashQuestionFile(folder, "Historia", "001.txt");
    ASSERT_TRUE(trashed.result.done) << trashed.result.error;
    EXPECT_EQ(trashed.place, TrashPlace::DesktopTrash);
    EXPECT_EQ(files("Historia"), std::vector<std::string>{"033.txt"});
    const fs::path trash = scratch.path() / "datos" / "Trash";
    EXPECT_EQ(ReadFile(trash / "files" / "001.txt"), "h\r\n\r\nP1\r\nA\r\nB\r\n");
    const std::string info = ReadFile(trash / "info" / "001.txt.trashinfo");
    EXPECT_NE(info.find("[Trash Info]\nPath=/"), std::string::npos) << info;
    EXPECT_NE(info.find("/Preguntas/Historia/001.txt\n"), std::string::npos) << info;
    EXPECT_NE(info.find("DeletionDate="), std::string::npos) << info;

    // A second file of the same name gets a name of its own in the trash.
    WriteFile(folder.groupFolder("Historia") / "001.txt", "segunda");
    ASSERT_TRUE(TrashQuestionFile(folder, "Historia", "001.txt").result.done);
    EXPECT_EQ(ReadFile(trash / "files" / "001.2.txt"), "segunda");
    EXPECT_EQ(ReadFile(trash / "files" / "001.txt"), "h\r\n\r\nP1\r\nA\r\nB\r\n");
}

TEST_F(BankEditing, UsesTheProgramFoldersTrashWhenTheDesktopHasNone) {
    ScopedEnvironment data("XDG_DATA_HOME", std::nullopt);
    ScopedEnvironment home("HOME", std::nullopt);
    const TrashResult trashed = TrashQuestionFile(folder, "Historia", "001.txt");
    ASSERT_TRUE(trashed.result.done) << trashed.result.error;
    EXPECT_EQ(trashed.place, TrashPlace::ProgramFolderTrash);
    EXPECT_EQ(ReadFile(ProgramFolderTrash(folder) / "Historia" / "001.txt"),
              "h\r\n\r\nP1\r\nA\r\nB\r\n");
    WriteFile(folder.groupFolder("Historia") / "001.txt", "segunda");
    const TrashResult second = TrashQuestionFile(folder, "Historia", "001.txt");
    ASSERT_TRUE(second.result.done) << second.result.error;
    EXPECT_NE(second.result.path.filename(), "001.txt") << "never over the first";
    EXPECT_EQ(ReadFile(second.result.path), "segunda");
    EXPECT_EQ(files("Historia"), std::vector<std::string>{"033.txt"});
}
#endif

TEST_F(BankEditing, RefusesToTrashWhatIsNoQuestionOfTheGroup) {
    EXPECT_FALSE(TrashQuestionFile(folder, "Historia", "..").result.done);
    EXPECT_FALSE(TrashQuestionFile(folder, "Historia", "no-existe.txt").result.done);
    EXPECT_FALSE(TrashQuestionFile(folder, "..", "Historia").result.done);
    EXPECT_EQ(files("Historia").size(), 2u);
}

} // namespace
