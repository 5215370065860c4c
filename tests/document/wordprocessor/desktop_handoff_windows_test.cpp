// The hand-off on Windows: the private temporary folder, the kept document and the user's
// folders. Opening goes through the shell (ShellExecuteW), which the tests never call: it would
// start whatever program the system has for .docx.
#include "document/wordprocessor/desktop_handoff.h"

#include "bank/program_folder.h"

#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <ctime>

#include <windows.h>

namespace {

namespace fs = std::filesystem;
using namespace wordprocessor;

TEST(HandOffOnWindows, TheTemporaryFolderIsNewAndEmptyEachTimeUnderTheUsersTemporaryFolder) {
    const std::optional<fs::path> first = CreatePrivateTemporaryFolder();
    const std::optional<fs::path> second = CreatePrivateTemporaryFolder();
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const fs::path& folder : {*first, *second}) {
        EXPECT_EQ(folder.parent_path() / "", fs::temp_directory_path() / "") << folder;
        EXPECT_TRUE(folder.filename().string().starts_with("quorvane-")) << folder;
        EXPECT_EQ(folder.filename().string().size(), 15u) << folder;
        EXPECT_TRUE(fs::is_empty(folder));
        fs::remove(folder);
    }
}

TEST(HandOffOnWindows, DocumentsAreWrittenOpenedInOrderAndWhatNobodyTookIsKept) {
    Document first;
    first.paragraphs = {wordprocessor::Paragraph{
        0, 0, {wordprocessor::Run{"Primero", wordprocessor::CharacterFormat{}}}}};
    Document second;
    second.paragraphs = {wordprocessor::Paragraph{
        0, 0, {wordprocessor::Run{"Segundo Ω", wordprocessor::CharacterFormat{}}}}};
    ScratchFolder keptFolder;
    std::vector<fs::path> opened;
    const std::optional<HandOffFiles> handOff = HandDocumentsTo(
        {first, second},
        [&](const fs::path& file) {
            opened.push_back(file);
            return opened.size() == 1;
        },
        [&](const fs::path& file) {
            return KeepDocument(file, keptFolder.path(), std::time(nullptr));
        });
    ASSERT_TRUE(handOff);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].filename(), "documento1.docx");
    EXPECT_TRUE(fs::exists(opened[0])) << "the opened file stays for its program";
    EXPECT_FALSE(fs::exists(opened[1])) << "the kept one leaves the temporary folder";
    ASSERT_EQ(handOff->kept.size(), 1u);
    EXPECT_EQ(handOff->kept[0].parent_path(), keptFolder.path());
    EXPECT_TRUE(ReadFile(handOff->kept[0]).starts_with("PK"));
    fs::remove_all(handOff->folder);
}

TEST(HandOffOnWindows, AKeptDocumentNeverReplacesAFileOfTheSameName) {
    ScratchFolder tmp;
    const fs::path source = tmp.path() / "documento1.docx";
    WriteFile(source, "examen nuevo");
    const fs::path folder = tmp.path() / L"Documentos Ω";
    fs::create_directory(folder);
    const std::time_t when = std::time(nullptr);
    const std::optional<fs::path> first = KeepDocument(source, folder, when);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->filename().string().starts_with("Examen-"));
    WriteFile(*first, "de otro");
    const std::optional<fs::path> second = KeepDocument(source, folder, when);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->filename().string().ends_with("-2.docx")) << *second;
    EXPECT_EQ(ReadFile(*first), "de otro");
    EXPECT_EQ(ReadFile(*second), "examen nuevo");
    EXPECT_FALSE(KeepDocument(source, tmp.path() / "no", when));
}

// Sets a folder's last write time to `when` (seconds since 1970).
void SetFolderTime(const fs::path& folder, std::time_t when) {
    HANDLE handle = CreateFileW(folder.c_str(), FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << folder;
    const ULONGLONG steps = ULONGLONG(when) * 10000000ULL + 116444736000000000ULL;
    FILETIME time{DWORD(steps), DWORD(steps >> 32)};
    EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &time));
    CloseHandle(handle);
}

TEST(HandOffOnWindows, StaleFoldersOfOursAreRemovedAndNothingElse) {
    ScratchFolder parent;
    const std::time_t now = std::time(nullptr);
    for (const char* name : {"quorvane-abc123", "quorvane-new456", "quorvane-abc12", "otro-abc123"})
        fs::create_directory(parent.path() / name);
    WriteFile(parent.path() / "quorvane-abc123" / "documento1.docx", "x");
    WriteFile(parent.path() / "quorvane-fil789", "a file, not a folder");
    for (const char* name : {"quorvane-abc123", "quorvane-abc12", "otro-abc123"})
        SetFolderTime(parent.path() / name, now - 3 * 24 * 3600);
    EXPECT_EQ(RemoveStaleTemporaryFolders(parent.path(), now - 24 * 3600), 1u);
    EXPECT_EQ(FolderNames(parent.path()),
              (std::vector<std::string>{"otro-abc123", "quorvane-abc12", "quorvane-fil789",
                                        "quorvane-new456"}));
}

} // namespace
