#include "text/safe_file.h"

#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

unsigned modeOf(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(EncodeLines, EndsEveryLineWithCrLfInOneEncodingForTheWholeFile) {
    EXPECT_EQ(EncodeLines(std::vector<std::string>{}), "");
    EXPECT_EQ(EncodeLines(std::vector<std::string>{"Arial", "", "12"}), "Arial\r\n\r\n12\r\n");
    EXPECT_EQ(EncodeLines(std::vector<std::string>{"Examen de Geografía", "ñ"}),
              "Examen de Geograf\xED"
              "a\r\n\xF1\r\n");
    EXPECT_EQ(EncodeLines(std::vector<std::string>{"Geografía", "Ω"}),
              "\xEF\xBB\xBFGeografía\r\nΩ\r\n");
}

TEST(ReplaceFileSafely, CreatesAMissingFileWithTheUsersRights) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "titulo1.txt";
    const mode_t previous = ::umask(022);
    const ReplaceResult result = ReplaceFileSafely(file, "Examen\r\n");
    ::umask(previous);
    ASSERT_TRUE(result.replaced) << SpanishReason(result.problem, result.cause);
    EXPECT_EQ(ReadFile(file), "Examen\r\n");
    EXPECT_EQ(modeOf(file), 0644u);
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"titulo1.txt"});
}

TEST(ReplaceFileSafely, ReplacesTheContentAndKeepsTheRightsOfTheOldFile) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "preguntas.txt";
    WriteFile(file, std::string(5000, 'o'));
    ::chmod(file.c_str(), 0640);
    const ReplaceResult result = ReplaceFileSafely(file, "new");
    ASSERT_TRUE(result.replaced) << SpanishReason(result.problem, result.cause);
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"preguntas.txt"});
}

TEST(ReplaceFileSafely, WritesThroughASymbolicLinkToItsFile) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows";
#endif
    ScratchFolder folder;
    const fs::path real = folder.path() / "real.txt";
    const fs::path link = folder.path() / "link.txt";
    WriteFile(real, "old");
    fs::create_symlink(real, link);
    ASSERT_TRUE(ReplaceFileSafely(link, "new").replaced);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "new");
}

TEST(ReplaceFileSafely, MissingFolderFailsWithAReason) {
    ScratchFolder folder;
    const ReplaceResult result = ReplaceFileSafely(folder.path() / "no" / "f.txt", "x");
    EXPECT_FALSE(result.replaced);
    EXPECT_EQ(result.problem, FileProblem::CannotCreate);
    EXPECT_EQ(result.cause, std::errc::no_such_file_or_directory);
    EXPECT_TRUE(FolderNames(folder.path()).empty());
}

TEST(ReplaceFileSafely, FolderInThePlaceOfTheFileFails) {
    ScratchFolder folder;
    fs::create_directory(folder.path() / "respuestas.txt");
    const ReplaceResult result = ReplaceFileSafely(folder.path() / "respuestas.txt", "x");
    EXPECT_FALSE(result.replaced);
    EXPECT_EQ(result.problem, FileProblem::Folder);
    EXPECT_EQ(result.cause, std::errc::is_a_directory);
    EXPECT_TRUE(fs::is_directory(folder.path() / "respuestas.txt"));
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"respuestas.txt"});
}

TEST(ReplaceFileSafely, ReadOnlyFileIsLeftAloneByItsRightsEvenForRoot) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "titulo2.txt";
    WriteFile(file, "old\r\n");
    ::chmod(file.c_str(), 0444);
    const ReplaceResult result = ReplaceFileSafely(file, "new\r\n");
    EXPECT_FALSE(result.replaced);
    EXPECT_EQ(result.problem, FileProblem::ReadOnly);
    EXPECT_EQ(result.cause, std::errc::permission_denied);
    EXPECT_EQ(ReadFile(file), "old\r\n");
    EXPECT_EQ(modeOf(file), 0444u);
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"titulo2.txt"});
}

TEST(ReplaceFileSafely, ReadOnlyFolderFailsAndKeepsTheOldFile) {
    // Root too: a folder nobody may write is left alone by its rights, as a read-only file is.
    ScratchFolder folder;
    const fs::path file = folder.path() / "titulo2.txt";
    WriteFile(file, "old\r\n");
    ::chmod(folder.path().c_str(), 0555);
    const ReplaceResult result = ReplaceFileSafely(file, "new\r\n");
    ::chmod(folder.path().c_str(), 0755);
    EXPECT_FALSE(result.replaced);
    EXPECT_EQ(result.problem, FileProblem::CannotCreate);
    EXPECT_EQ(result.cause, std::errc::permission_denied);
    EXPECT_EQ(ReadFile(file), "old\r\n");
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"titulo2.txt"});
}

TEST(ReplaceFileSafely, FailedWriteRemovesTheNewFileAndKeepsTheOldOneByteForByte) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "titulo3.txt";
    const std::string old = "Primera evaluaci\xF3n\r\n";
    WriteFile(file, old);

    // A file size limit makes the write fail part-way, as a full disk would.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const ReplaceResult result = ReplaceFileSafely(file, std::string(100000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(result.replaced);
    EXPECT_EQ(result.problem, FileProblem::CannotWrite);
    EXPECT_EQ(result.cause, std::errc::file_too_large);
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"titulo3.txt"});
}

// A non-regular target in the folder, made by the row; the entry must stay as it was.
struct OddTarget {
    const char* name;
    FileProblem problem; ///< the refusal
    bool (*make)(const fs::path& target);
};

std::ostream& operator<<(std::ostream& os, const OddTarget& row) {
    return os << row.name;
}

bool makeFifo(const fs::path& target) {
    return ::mkfifo(target.c_str(), 0644) == 0;
}

bool makeSocket(const fs::path& target) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = target.string();
    if (fd < 0 || name.size() >= sizeof(address.sun_path))
        return false;
    name.copy(address.sun_path, name.size());
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// The null device's own numbers, made in the scratch folder (only root may).
bool makeDevice(const fs::path& target) {
    return ::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

bool makeLinkToDevice(const fs::path& target) {
    const fs::path device = target.parent_path() / "null";
    if (!makeDevice(device))
        return false;
    fs::create_symlink("null", target);
    return true;
}

bool makeDanglingLink(const fs::path& target) {
    fs::create_symlink("nowhere.docx", target);
    return true;
}

bool makeLinkLoop(const fs::path& target) {
    fs::create_symlink("other.docx", target);
    fs::create_symlink(target.filename(), target.parent_path() / "other.docx");
    return true;
}

bool makeLinkToFolder(const fs::path& target) {
    fs::create_directory(target.parent_path() / "folder");
    fs::create_symlink("folder", target);
    return true;
}

struct EntryState {
    fs::file_type type;
    fs::path linkTarget;
    bool operator==(const EntryState&) const = default;
};

EntryState StateOf(const fs::path& path) {
    const fs::file_type type = fs::symlink_status(path).type();
    return {type, type == fs::file_type::symlink ? fs::read_symlink(path) : fs::path()};
}

class ReplaceOddTarget : public testing::TestWithParam<OddTarget> {};

TEST_P(ReplaceOddTarget, IsRefusedWithTheReasonAndLeftAsItWas) {
    ScratchFolder folder;
    const fs::path target = folder.path() / "examen.docx";
    if (!GetParam().make(target))
        GTEST_SKIP() << "cannot make a " << GetParam().name << " here (root only)";
    const std::vector<std::string> before = FolderNames(folder.path());
    const EntryState state = StateOf(target);

    const ReplaceResult result = ReplaceFileSafely(target, "PK new");
    EXPECT_FALSE(result.replaced);
    EXPECT_EQ(result.problem, GetParam().problem);
    EXPECT_EQ(StateOf(target), state);
    EXPECT_EQ(FolderNames(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReplaceOddTarget,
    testing::Values(OddTarget{"Fifo", FileProblem::NotRegularFile, makeFifo},
                    OddTarget{"Socket", FileProblem::NotRegularFile, makeSocket},
                    OddTarget{"Device", FileProblem::NotRegularFile, makeDevice},
                    OddTarget{"LinkToDevice", FileProblem::NotRegularFile, makeLinkToDevice},
                    OddTarget{"DanglingLink", FileProblem::LinkToNothing, makeDanglingLink},
                    OddTarget{"LinkLoop", FileProblem::LinkLoop, makeLinkLoop},
                    OddTarget{"LinkToFolder", FileProblem::Folder, makeLinkToFolder}),
    [](const testing::TestParamInfo<OddTarget>& info) { return std::string(info.param.name); });

// Names up to the folder's limit (255 bytes here) are saved, whatever their last characters.
struct LongName {
    const char* name;
    std::string fileName;
};

std::ostream& operator<<(std::ostream& os, const LongName& row) {
    return os << row.name;
}

class ReplaceLongName : public testing::TestWithParam<LongName> {};

TEST_P(ReplaceLongName, IsCreatedAndReplaced) {
    ScratchFolder folder;
    const fs::path file = folder.path() / GetParam().fileName;
    ASSERT_EQ(GetParam().fileName.size() <= 255, true);
    ReplaceResult result = ReplaceFileSafely(file, "first");
    ASSERT_TRUE(result.replaced) << SpanishReason(result.problem, result.cause);
    result = ReplaceFileSafely(file, "second");
    ASSERT_TRUE(result.replaced) << SpanishReason(result.problem, result.cause);
    EXPECT_EQ(ReadFile(file), "second");
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{GetParam().fileName});
}

std::string Repeated(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ReplaceLongName,
    testing::Values(LongName{"Bytes233", std::string(228, 'e') + ".docx"},
                    LongName{"Bytes234", std::string(229, 'e') + ".docx"},
                    LongName{"Bytes250", std::string(245, 'e') + ".docx"},
                    LongName{"Bytes255", std::string(250, 'e') + ".docx"},
                    LongName{"TwoByteCharacters255", std::string("e").append(Repeated("ñ", 127))},
                    LongName{"ThreeByteCharacters255", Repeated("€", 85)}),
    [](const testing::TestParamInfo<LongName>& info) { return std::string(info.param.name); });

TEST(ReplacementFileName, KeepsAShortNameWholeAndCutsALongOneAtACharacterWithADigest) {
    const std::string random = "0123456789abcdef";
    EXPECT_EQ(ReplacementFileName("examen.docx", 255, random), ".examen.docx.0123456789abcdef.tmp");

    const std::string longName = Repeated("ñ", 120) + ".docx"; // 245 bytes
    const std::string made = ReplacementFileName(longName, 255, random);
    EXPECT_LE(made.size(), 255u);
    EXPECT_TRUE(made.starts_with(std::string(".").append(Repeated("ñ", 112)).append("~"))) << made;
    EXPECT_TRUE(made.ends_with(".0123456789abcdef.tmp")) << made;

    // Long names alike in their first part get names of their own.
    const std::string otherName = Repeated("ñ", 120) + ".txt1";
    EXPECT_NE(ReplacementFileName(otherName, 255, random), made);
    EXPECT_LE(ReplacementFileName("x", 31, random).size(), 31u);
}

// Writes a hidden new file as a killed save leaves it, last touched `age` ago.
void LeaveTemporary(const fs::path& file, std::chrono::minutes age) {
    WriteFile(file, "PK half");
    fs::last_write_time(file, fs::file_time_type::clock::now() - age);
}

TEST(ReplaceFileSafely, RemovesItsOwnNewFilesLeftByKilledSavesOnceAnHourOld) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "examen.docx";
    const std::string longName = std::string(240, 'l') + ".docx";
    WriteFile(file, "old");
    WriteFile(folder.path() / longName, "old");
    const std::string ownOld = ".examen.docx.00000000deadbeef.tmp";
    const std::string ownRecent = ".examen.docx.1111111111111111.tmp"; // a save under way
    const std::string otherFile = ".otro.docx.2222222222222222.tmp";
    const std::string notOurs = ".examen.docx.backup.tmp";
    const std::string longOld = ReplacementFileName(longName, 255, "3333333333333333");
    for (const std::string& name : {ownOld, otherFile, notOurs, longOld})
        LeaveTemporary(folder.path() / name, std::chrono::minutes(61));
    LeaveTemporary(folder.path() / ownRecent, std::chrono::minutes(50));

    ASSERT_TRUE(ReplaceFileSafely(file, "new").replaced);
    EXPECT_EQ(FolderNames(folder.path()),
              (std::vector<std::string>{ownRecent, notOurs, longOld, otherFile, "examen.docx",
                                        longName}));
    ASSERT_TRUE(ReplaceFileSafely(folder.path() / longName, "new").replaced);
    EXPECT_EQ(FolderNames(folder.path()),
              (std::vector<std::string>{ownRecent, notOurs, otherFile, "examen.docx", longName}));
}

TEST(ReplacementFile, WritesInPiecesAndReplacesTheTargetOnlyOnCommit) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "examen.docx";
    WriteFile(file, "old");
    std::string expected;
    {
        ReplacementFile replacement(file);
        for (const std::size_t size : {1u, 70000u, 5u, 65536u, 300000u, 2u}) {
            const std::string piece(size, char('a' + expected.size() % 26));
            EXPECT_TRUE(replacement.write(piece));
            expected += piece;
        }
        EXPECT_EQ(ReadFile(file), "old");
        EXPECT_EQ(FolderNames(folder.path()).size(), 2u);
        const ReplaceResult result = replacement.commit();
        ASSERT_TRUE(result.replaced) << SpanishReason(result.problem, result.cause);
        EXPECT_FALSE(replacement.write("more"));
        EXPECT_FALSE(replacement.commit().replaced);
    }
    EXPECT_EQ(ReadFile(file), expected);
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"examen.docx"});
}

TEST(ReplacementFile, DroppedWithoutCommitRemovesTheNewFileAndKeepsTheOldOne) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "examen.docx";
    WriteFile(file, "old");
    {
        ReplacementFile replacement(file);
        EXPECT_TRUE(replacement.write(std::string(200000, 'n')));
    }
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"examen.docx"});
}

TEST(ReplacementFile, RefusedTargetFailsEveryWriteAndTheCommitWithTheReason) {
    ScratchFolder folder;
    fs::create_directory(folder.path() / "examen.docx");
    ReplacementFile replacement(folder.path() / "examen.docx");
    EXPECT_FALSE(replacement.ok());
    EXPECT_FALSE(replacement.write("x"));
    const ReplaceResult result = replacement.commit();
    EXPECT_FALSE(result.replaced);
    EXPECT_EQ(result.problem, FileProblem::Folder);
    EXPECT_EQ(result.cause, std::errc::is_a_directory);
}

TEST(HiddenNewFile, IsRemovedWhenDroppedAndStaysOnceKeptUnderItsName) {
    ScratchFolder folder;
    {
        HiddenNewFile dropped(folder.path(), "quorvane-banco");
        ASSERT_TRUE(dropped.writeAndFlush("a medias"));
        EXPECT_EQ(dropped.path().parent_path(), folder.path());
        EXPECT_TRUE(dropped.path().filename().string().starts_with(".quorvane-banco-"));
    }
    EXPECT_TRUE(FolderNames(folder.path()).empty());
    {
        HiddenNewFile kept(folder.path(), "quorvane-banco");
        ASSERT_TRUE(kept.writeAndFlush("entera"));
        fs::rename(kept.path(), folder.path() / "pregunta.txt");
        kept.kept();
    }
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"pregunta.txt"});
    EXPECT_EQ(ReadFile(folder.path() / "pregunta.txt"), "entera");
}

TEST(RemoveAbandonedHiddenFiles, RemovesWhatNoRunHoldsAndKeepsWhatARunIsWriting) {
    ScratchFolder folder;
    const std::string abandoned = ".quorvane-banco-0123456789abcdef.tmp"; // a killed run's
    const std::vector<std::string> others = {
        ".quorvane-banco-backup.tmp",           // not of the rule
        ".quorvane-banco-0123456789ABCDEF.tmp", // nor this
        ".otro-0123456789abcdef.tmp",           // another program's
        "quorvane-banco-0123456789abcdef.tmp",  // not hidden
    };
    WriteFile(folder.path() / abandoned, "a medias");
    for (const std::string& name : others)
        WriteFile(folder.path() / name, "ajeno");
    fs::create_directory(folder.path() / ".quorvane-banco-fedcba9876543210.tmp");
    HiddenNewFile underWay(folder.path(), "quorvane-banco");
    ASSERT_TRUE(underWay.writeAndFlush("escribiéndose"));

    RemoveAbandonedHiddenFiles(folder.path(), "quorvane-banco");
    const std::vector<std::string> left = FolderNames(folder.path());
    EXPECT_EQ(std::count(left.begin(), left.end(), abandoned), 0);
    for (const std::string& name : others)
        EXPECT_EQ(std::count(left.begin(), left.end(), name), 1) << name;
    EXPECT_TRUE(fs::is_directory(folder.path() / ".quorvane-banco-fedcba9876543210.tmp"));
    EXPECT_EQ(ReadFile(underWay.path()), "escribiéndose");
}

class ReplacementFileSignal : public testing::TestWithParam<int> {};

TEST_P(ReplacementFileSignal, EndsTheProcessAndRemovesTheNewFiles) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "examen.docx";
    WriteFile(file, "old");
    const pid_t pid = ::fork();
    if (pid == 0) {
        RemoveReplacementFilesOnSignals();
        ReplacementFile replacement(file);
        replacement.write(std::string(100000, 'n'));
        HiddenNewFile hidden(folder.path(), "quorvane-banco");
        hidden.writeAndFlush("a medias");
        ::kill(::getpid(), GetParam());
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), GetParam());
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"examen.docx"});
}

INSTANTIATE_TEST_SUITE_P(Signals, ReplacementFileSignal, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM  ? "Term"
                                                : info.param == SIGINT ? "Int"
                                                                       : "Hup");
                         });

} // namespace
