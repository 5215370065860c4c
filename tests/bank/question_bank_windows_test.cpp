// Where the question bank meets Windows' own file system: attributes instead of dot-names,
// UTF-16 names, backslashes and drive letters.
#include "bank/program_folder.h"
#include "bank/question_bank.h"
#include "bank_fixture.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class WindowsBankFolder : public testing::Test {
protected:
    ScratchFolder temp;
    ProgramFolder folder{temp.path()};

    fs::path makeGroup(const std::string& name) {
        const fs::path group = folder.groupFolder(name);
        fs::create_directories(group);
        return group;
    }
    fs::path makeFile(const std::string& group, const std::string& name,
                      const std::string& bytes = "1\r\n2\r\nq\r\na\r\n") {
        const fs::path file = folder.groupFolder(group) / PathFromUtf8(name);
        WriteFile(file, bytes);
        return file;
    }
    static void addAttributes(const fs::path& path, DWORD attributes) {
        const DWORD old = GetFileAttributesW(path.c_str());
        ASSERT_NE(old, INVALID_FILE_ATTRIBUTES) << path;
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), old | attributes)) << path;
    }
};

TEST_F(WindowsBankFolder, HiddenAndSystemEntriesAreLeftOutOfBothListings) {
    for (const char* name : {"Historia", "Oculta", "Sistema", "Ambas"})
        makeGroup(name);
    addAttributes(folder.groupFolder("Oculta"), FILE_ATTRIBUTE_HIDDEN);
    addAttributes(folder.groupFolder("Sistema"), FILE_ATTRIBUTE_SYSTEM);
    addAttributes(folder.groupFolder("Ambas"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(ListGroups(folder), (Names{"Historia"}));

    for (const char* name : {"visible.txt", "oculta.txt", "sistema.txt", "desktop.ini"})
        makeFile("Historia", name);
    addAttributes(folder.groupFolder("Historia") / "oculta.txt", FILE_ATTRIBUTE_HIDDEN);
    addAttributes(folder.groupFolder("Historia") / "sistema.txt", FILE_ATTRIBUTE_SYSTEM);
    addAttributes(folder.groupFolder("Historia") / "desktop.ini",
                  FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(ListQuestionFiles(folder, "Historia"), (Names{"visible.txt"}));
}

TEST_F(WindowsBankFolder, ReadOnlyAndArchivedFilesAreQuestionsLikeAnyOther) {
    makeGroup("Historia");
    const fs::path readOnly = makeFile("Historia", "solo lectura.txt", "1\r\n2\r\n¿Qué?\r\nSí\r\n");
    makeFile("Historia", "normal.txt");
    addAttributes(readOnly, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(ListQuestionFiles(folder, "Historia"), (Names{"normal.txt", "solo lectura.txt"}));
    const QuestionFileContent content = ReadQuestionFile(readOnly);
    EXPECT_EQ(content.questionText, "¿Qué?");
    EXPECT_EQ(content.answerLines, (Names{"Sí"}));
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL); // so the folder can go
}

TEST_F(WindowsBankFolder, NamesOutsideWindows1252ReachTheirFilesAsUtf16) {
    // None of these fits the ANSI code page: a narrow path would turn them into '?'.
    const std::string group = "Γεωγραφία 日本";
    makeGroup(group);
    makeFile(group, "Вопрос Ω.txt", "1\r\n2\r\nΩ\r\nα\r\n");
    makeFile(group, "ʻokina ✓.txt");
    EXPECT_EQ(ListGroups(folder), (Names{group}));
    const QuestionFileList files = ListQuestionFiles(folder, group);
    ASSERT_EQ(files, (Names{"ʻokina ✓.txt", "Вопрос Ω.txt"}));
    const QuestionFileContent content =
        ReadQuestionFile(folder.groupFolder(group) / PathFromUtf8(files[1]));
    EXPECT_EQ(content.questionText, "Ω");
    EXPECT_EQ(content.answerLines, (Names{"α"}));
    EXPECT_TRUE(fs::is_directory(temp.path() / L"Preguntas" / L"Γεωγραφία 日本"));
}

TEST_F(WindowsBankFolder, PathsAreJoinedWithBackslashes) {
    const ProgramFolder windowsFolder(fs::path(L"C:\\Quorvane"));
    EXPECT_EQ(windowsFolder.groupFolder("Geografía").wstring(),
              L"C:\\Quorvane\\Preguntas\\Geografía");
    EXPECT_EQ(windowsFolder.questionCountListFile().wstring(),
              L"C:\\Quorvane\\datos configuracion\\numeropreguntas.txt");
    EXPECT_EQ(windowsFolder.soundFile("LIST.WAV").wstring(), L"C:\\Quorvane\\sonidos\\LIST.WAV");
}

TEST_F(WindowsBankFolder, NamesWithADriveStreamOrBackslashNameNoGroup) {
    makeGroup("g");
    makeFile("g", "q");
    // Each of these would reach outside the bank or into a file's alternate data stream.
    for (const char* name :
         {"g:", "g:stream", "C:", "C:\\", "g\\..", "..\\Preguntas\\g", "\\g", "g\\"})
        EXPECT_TRUE(ListQuestionFiles(folder, name).empty()) << '"' << name << '"';
    EXPECT_EQ(ListQuestionFiles(folder, "g"), (Names{"q"}));
}

} // namespace
