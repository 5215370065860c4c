#include "text/safe_file.h"

#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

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
    ASSERT_TRUE(result.replaced) << result.error;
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
    ASSERT_TRUE(result.replaced) << result.error;
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"preguntas.txt"});
}

TEST(ReplaceFileSafely, WritesThroughASymbolicLinkToItsFile) {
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
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(result.cause, std::errc::no_such_file_or_directory);
    EXPECT_TRUE(FolderNames(folder.path()).empty());
}

TEST(ReplaceFileSafely, FolderInThePlaceOfTheFileFails) {
    ScratchFolder folder;
    fs::create_directory(folder.path() / "respuestas.txt");
    const ReplaceResult result = ReplaceFileSafely(folder.path() / "respuestas.txt", "x");
    EXPECT_FALSE(result.replaced);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(result.cause, std::errc::is_a_directory);
    EXPECT_TRUE(fs::is_directory(folder.path() / "respuestas.txt"));
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"respuestas.txt"});
}

TEST(ReplaceFileSafely, ReadOnlyFolderOrFileFailsAndKeepsTheOldFile) {
    if (RunningAsRoot())
        GTEST_SKIP() << "root writes into read-only folders and files";
    ScratchFolder folder;
    const fs::path file = folder.path() / "titulo2.txt";
    WriteFile(file, "old\r\n");

    ::chmod(file.c_str(), 0444);
    ReplaceResult result = ReplaceFileSafely(file, "new\r\n");
    EXPECT_FALSE(result.replaced);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(result.cause, std::errc::permission_denied);
    EXPECT_EQ(ReadFile(file), "old\r\n");

    ::chmod(file.c_str(), 0644);
    ::chmod(folder.path().c_str(), 0555);
    result = ReplaceFileSafely(file, "new\r\n");
    ::chmod(folder.path().c_str(), 0755);
    EXPECT_FALSE(result.replaced);
    EXPECT_FALSE(result.error.empty());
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
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(result.cause, std::errc::file_too_large);
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"titulo3.txt"});
}

} // namespace
