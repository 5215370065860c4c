// The text files on Windows' own file system: the read-only attribute and UTF-16 names.
#include "text/line_reader.h"
#include "text/safe_file.h"

#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

namespace {

namespace fs = std::filesystem;

TEST(ReplaceFileSafelyOnWindows, ReadOnlyAttributeFailsAndKeepsTheOldFile) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "titulo2.txt";
    WriteFile(file, "old\r\n");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    const ReplaceResult result = ReplaceFileSafely(file, "new\r\n");
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(result.replaced);
    EXPECT_EQ(result.problem, FileProblem::ReadOnly);
    EXPECT_EQ(ReadFile(file), "old\r\n");
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"titulo2.txt"});
}

TEST(TextFilesOnWindows, PathsOutsideWindows1252AreWrittenAndReadBack) {
    ScratchFolder folder;
    // A narrow path in the ANSI code page would turn every one of these characters into '?'.
    const fs::path sub = folder.path() / L"Γεωγραφία 日本";
    fs::create_directory(sub);
    const fs::path file = sub / L"Вопрос ✓.txt";
    const ReplaceResult result = ReplaceFileSafely(file, "Ω\r\nsegunda\r\n");
    ASSERT_TRUE(result.replaced) << SpanishReason(result.problem, result.cause);
    EXPECT_EQ(FolderNames(sub), std::vector<std::string>{"Вопрос ✓.txt"});

    auto reader = LineReader::open(file);
    ASSERT_TRUE(reader);
    std::string line;
    ASSERT_TRUE(reader->readLine(line));
    EXPECT_EQ(line, "Ω");
    ASSERT_TRUE(reader->readLine(line));
    EXPECT_EQ(line, "segunda");
    EXPECT_TRUE(reader->atEnd());
}

} // namespace
