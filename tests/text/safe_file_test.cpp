#include "text/safe_file.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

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
    TempFolder folder;
    const fs::path file = folder.path() / "titulo1.txt";
    const mode_t previous = ::umask(022);
    const ReplaceResult result = ReplaceFileSafely(file, "Examen\r\n");
    ::umask(previous);
    ASSERT_TRUE(result.replaced) << result.error;
    EXPECT_EQ(readBytes(file), "Examen\r\n");
    EXPECT_EQ(modeOf(file), 0644u);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"titulo1.txt"});
}

TEST(ReplaceFileSafely, ReplacesTheContentAndKeepsTheRightsOfTheOldFile) {
    TempFolder folder;
    const fs::path file = folder.path() / "preguntas.txt";
    writeBytes(file, std::string(5000, 'o'));
    ::chmod(file.c_str(), 0640);
    const ReplaceResult result = ReplaceFileSafely(file, "new");
    ASSERT_TRUE(result.replaced) << result.error;
    EXPECT_EQ(readBytes(file), "new");
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"preguntas.txt"});
}

TEST(ReplaceFileSafely, WritesThroughASymbolicLinkToItsFile) {
    TempFolder folder;
    const fs::path real = folder.path() / "real.txt";
    const fs::path link = folder.path() / "link.txt";
    writeBytes(real, "old");
    fs::create_symlink(real, link);
    ASSERT_TRUE(ReplaceFileSafely(link, "new").replaced);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readBytes(real), "new");
}

TEST(ReplaceFileSafely, MissingFolderFailsWithAReason) {
    TempFolder folder;
    const ReplaceResult result = ReplaceFileSafely(folder.path() / "no" / "f.txt", "x");
    EXPECT_FALSE(result.replaced);
    EXPECT_FALSE(result.error.empty());
    EXPECT_TRUE(namesIn(folder.path()).empty());
}

TEST(ReplaceFileSafely, FolderInThePlaceOfTheFileFails) {
    TempFolder folder;
    fs::create_directory(folder.path() / "respuestas.txt");
    const ReplaceResult result = ReplaceFileSafely(folder.path() / "respuestas.txt", "x");
    EXPECT_FALSE(result.replaced);
    EXPECT_FALSE(result.error.empty());
    EXPECT_TRUE(fs::is_directory(folder.path() / "respuestas.txt"));
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"respuestas.txt"});
}

TEST(ReplaceFileSafely, ReadOnlyFolderOrFileFailsAndKeepsTheOldFile) {
    if (RunningAsRoot())
        GTEST_SKIP() << "root writes into read-only folders and files";
    TempFolder folder;
    const fs::path file = folder.path() / "titulo2.txt";
    writeBytes(file, "old\r\n");

    ::chmod(file.c_str(), 0444);
    ReplaceResult result = ReplaceFileSafely(file, "new\r\n");
    EXPECT_FALSE(result.replaced);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(readBytes(file), "old\r\n");

    ::chmod(file.c_str(), 0644);
    ::chmod(folder.path().c_str(), 0555);
    result = ReplaceFileSafely(file, "new\r\n");
    ::chmod(folder.path().c_str(), 0755);
    EXPECT_FALSE(result.replaced);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(readBytes(file), "old\r\n");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"titulo2.txt"});
}

TEST(ReplaceFileSafely, FailedWriteRemovesTheNewFileAndKeepsTheOldOneByteForByte) {
    TempFolder folder;
    const fs::path file = folder.path() / "titulo3.txt";
    const std::string old = "Primera evaluaci\xF3n\r\n";
    writeBytes(file, old);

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
    EXPECT_EQ(readBytes(file), old);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"titulo3.txt"});
}

} // namespace
