// Safe saving under failure: a rename that fails, a process killed between writing the new file
// and renaming it, killed right after the rename, and a write cut short by the file size limit.
// Each leaves the old file or the new one whole, never a mixture, a short or an empty file.
//
// The test program defines rename() itself, so that the save's call lands here first: the hook
// can fail it or kill the process around it. Every other caller passes straight through.
#include "hardening_fixture.h"

#include "document/wordprocessor/docx_writer.h"
#include "settings/format_settings_store.h"
#include "text/safe_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace hardening;

namespace {

enum class RenameHook { PassThrough, Fail, KillBefore, KillAfter };
std::atomic<RenameHook> g_hook{RenameHook::PassThrough};
std::atomic<int> g_renames{0};

int realRename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const auto next = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    return next(from, to);
}

} // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
    ++g_renames;
    switch (g_hook.load()) {
    case RenameHook::Fail:
        errno = EIO;
        return -1;
    case RenameHook::KillBefore:
        ::raise(SIGKILL);
        break;
    case RenameHook::KillAfter: {
        const int result = realRename(from, to);
        ::raise(SIGKILL);
        return result;
    }
    case RenameHook::PassThrough:
        break;
    }
    return realRename(from, to);
}

namespace {

/// One way of saving a file: its name in the folder, the save of the new content, and whether
/// two files hold the same content.
struct Saver {
    const char* name;
    std::string fileName;
    std::function<bool(const fs::path& folder)> save;
    bool document = false; // a .docx: its zip entries carry the time they were made
};

/// The content of a file as a save means it: its bytes, or for a document, its text after
/// checking that it opens.
std::string Content(const Saver& saver, const std::optional<std::string>& bytes) {
    if (!bytes)
        return "<no file>";
    if (!saver.document)
        return *bytes;
    std::vector<std::string> paragraphs;
    const std::string fault = ReadDocx(*bytes, paragraphs);
    if (!fault.empty())
        return "<" + fault + ">";
    std::string text;
    for (const std::string& p : paragraphs)
        text += p + "\n";
    return text;
}

std::ostream& operator<<(std::ostream& os, const Saver& saver) {
    return os << saver.name;
}

const std::string OldBytes = "Examen antiguo\r\nArial\r\n12\r\n";

FormatRow NewRow() {
    FormatRow row;
    row.titleText = "Examen nuevo de " + std::string(2000, 'x');
    row.fontName = "Liberation Serif";
    row.sizeText = "14";
    return row;
}

wordprocessor::Document NewDocument() {
    wordprocessor::Document document;
    document.paragraphs[0].runs.push_back({std::string(5000, 'y'), {}});
    return document;
}

const Saver Savers[] = {
    {"ReplaceFileSafely", "fichero.txt",
     [](const fs::path& folder) {
         return ReplaceFileSafely(folder / "fichero.txt", EncodeLines(std::vector<std::string>{
                                                              std::string(3000, 'z'), "fin"}))
             .replaced;
     }},
    {"saveRow", "titulo1.txt",
     [](const fs::path& folder) { return FormatSettingsStore(folder).saveRow(0, NewRow()).saved; }},
    {"WriteDocx", "examen.docx",
     [](const fs::path& folder) {
         return wordprocessor::WriteDocx(NewDocument(), folder / "examen.docx").replaced;
     }},
};

/// The content the saver writes, found by saving once into a folder of its own.
std::string NewContentOf(const Saver& saver) {
    ScratchFolder elsewhere;
    EXPECT_TRUE(saver.save(elsewhere.path()));
    return Content(saver, TryReadFile(elsewhere.path() / saver.fileName));
}

/// Forks; the child sets the hook and saves. The child's end: the signal that ended it, or
/// 0 when it returned (which these tests never expect).
int SaveInChild(const Saver& saver, const fs::path& folder, RenameHook hook) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        g_hook = hook;
        saver.save(folder);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

/// The folder's files other than `name`: what a save left behind.
std::vector<fs::path> OtherFiles(const fs::path& folder, const std::string& name) {
    std::vector<fs::path> out;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != name)
            out.push_back(entry.path());
    return out;
}

class SafeSave : public testing::TestWithParam<Saver> {
protected:
    ScratchFolder scratch;
    const fs::path folder = scratch.path();
    std::string newContent;

    void SetUp() override {
        newContent = NewContentOf(GetParam());
        ASSERT_GT(newContent.size(), 1000u) << newContent;
        WriteFile(folder / GetParam().fileName, OldBytes);
    }
    void TearDown() override { g_hook = RenameHook::PassThrough; }
    /// The file's bytes: the old ones are always compared byte for byte.
    std::optional<std::string> saved() const { return TryReadFile(folder / GetParam().fileName); }
    std::string savedContent() const { return Content(GetParam(), saved()); }
};

TEST_P(SafeSave, AFailedRenameKeepsTheOldFileAndLeavesNothingBehind) {
    const int before = g_renames;
    g_hook = RenameHook::Fail;
    EXPECT_FALSE(GetParam().save(folder));
    g_hook = RenameHook::PassThrough;
    EXPECT_GT(g_renames, before) << "the save did not reach rename()";
    EXPECT_EQ(saved(), OldBytes);
    EXPECT_TRUE(OtherFiles(folder, GetParam().fileName).empty());
}

TEST_P(SafeSave, KilledBeforeTheRenameKeepsTheOldFile) {
    EXPECT_EQ(SaveInChild(GetParam(), folder, RenameHook::KillBefore), SIGKILL);
    EXPECT_EQ(saved(), OldBytes);
    // The new file, complete and flushed, may stay beside it under a hidden name; the program
    // never reads it.
    for (const fs::path& left : OtherFiles(folder, GetParam().fileName)) {
        EXPECT_TRUE(left.filename().string().starts_with(".")) << left;
        EXPECT_EQ(Content(GetParam(), TryReadFile(left)), newContent) << left;
    }
}

TEST_P(SafeSave, KilledRightAfterTheRenameHasTheWholeNewFile) {
    EXPECT_EQ(SaveInChild(GetParam(), folder, RenameHook::KillAfter), SIGKILL);
    EXPECT_EQ(savedContent(), newContent);
    EXPECT_TRUE(OtherFiles(folder, GetParam().fileName).empty());
}

TEST_P(SafeSave, AWriteCutShortKeepsTheOldFileAndLeavesNothingBehind) {
    // Writes beyond 100 bytes fail with EFBIG instead of raising SIGXFSZ.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool result = GetParam().save(folder);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(result);
    EXPECT_EQ(saved(), OldBytes);
    EXPECT_TRUE(OtherFiles(folder, GetParam().fileName).empty());
}

INSTANTIATE_TEST_SUITE_P(EverySave, SafeSave, testing::ValuesIn(Savers),
                         [](const testing::TestParamInfo<Saver>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
