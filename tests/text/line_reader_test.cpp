#include "text/line_reader.h"

#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> readAllLines(const fs::path& path) {
    auto reader = LineReader::open(path);
    EXPECT_TRUE(reader.has_value());
    std::vector<std::string> lines;
    if (!reader)
        return lines;
    std::string holder;
    while (!reader->atEnd()) {
        EXPECT_TRUE(reader->readLine(holder));
        lines.push_back(holder);
    }
    return lines;
}

struct LinesCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

std::ostream& operator<<(std::ostream& os, const LinesCase& c) {
    return os << c.name;
}

const std::string Bom = "\xEF\xBB\xBF";

class LineReaderLines : public testing::TestWithParam<LinesCase> {
protected:
    ScratchFolder folder;
};

TEST_P(LineReaderLines, SplitsASmallFile) {
    const fs::path file = folder.path() / "f.txt";
    WriteFile(file, GetParam().bytes);
    EXPECT_EQ(readAllLines(file), GetParam().lines);
}

// The same cases with the first line made longer than the part read at once, so that the file
// is read in chunks: the encoding is then decided by a first pass over the whole file.
TEST_P(LineReaderLines, SplitsALargeFileReadInChunks) {
    const std::string padding(3 << 20, 'x');
    std::string bytes = GetParam().bytes;
    const std::size_t at = bytes.starts_with(Bom) ? Bom.size() : 0;
    bytes.insert(at, padding);
    std::vector<std::string> lines = GetParam().lines;
    if (lines.empty())
        lines.push_back(padding);
    else
        lines[0].insert(0, padding);

    const fs::path file = folder.path() / "big.txt";
    WriteFile(file, bytes);
    EXPECT_EQ(readAllLines(file), lines);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LineReaderLines,
    testing::Values(LinesCase{"Empty", "", {}},
                    LinesCase{"LastLineWithoutEnd", "a\r\nb", {"a", "b"}},
                    LinesCase{"FinalLineEndAddsNoLine", "a\r\nb\r\n", {"a", "b"}},
                    LinesCase{"EmptyLineAfterFinalLineEnd", "a\r\n\r\n", {"a", ""}},
                    LinesCase{"LoneCrEndsALine", "a\rb\r", {"a", "b"}},
                    LinesCase{"LoneLfBelongsToTheLine", "a\nb\n", {"a\nb\n"}},
                    LinesCase{"OnlyCrs", "\r\r\r", {"", "", ""}},
                    LinesCase{"CrBeforeCrLf", "a\r\r\nb", {"a", "", "b"}},
                    LinesCase{"BlanksAreKept", "  a \t\r\n", {"  a \t"}},
                    LinesCase{"NulBytesAreKept",
                              std::string("a\0b\r\n\0", 6),
                              {std::string("a\0b", 3), std::string("\0", 1)}},
                    LinesCase{"Windows1252",
                              "\xBF"
                              "D\xF3nde?\r\n\x80",
                              {"¿Dónde?", "€"}},
                    LinesCase{"Utf8", "¿Dónde?\r\n€", {"¿Dónde?", "€"}},
                    LinesCase{"Utf8LineThenInvalidByteLater", "é\r\n\xE9", {"Ã©", "é"}},
                    LinesCase{"ByteOrderMarkIsDropped", Bom + "hola\r\nadiós", {"hola", "adiós"}},
                    LinesCase{"ByteOrderMarkWithInvalidByte", Bom + "\xE9", {"\xEF\xBF\xBD"}}),
    [](const testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

TEST(LineReader, ReadPastTheEndFailsAndLeavesTheHolder) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "one.txt";
    WriteFile(file, "only\r\n");
    auto reader = LineReader::open(file);
    ASSERT_TRUE(reader);
    std::string holder = "before";
    EXPECT_FALSE(reader->atEnd());
    EXPECT_TRUE(reader->readLine(holder));
    EXPECT_EQ(holder, "only");
    EXPECT_TRUE(reader->atEnd());
    EXPECT_FALSE(reader->readLine(holder));
    EXPECT_EQ(holder, "only");
    EXPECT_FALSE(reader->skipLine());
}

TEST(LineReader, SkipLinePassesOverOneLine) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "skip.txt";
    WriteFile(file, "one\r\ntwo\rthree");
    auto reader = LineReader::open(file);
    ASSERT_TRUE(reader);
    std::string holder;
    EXPECT_TRUE(reader->skipLine());
    EXPECT_TRUE(reader->skipLine());
    EXPECT_TRUE(reader->readLine(holder));
    EXPECT_EQ(holder, "three");
    EXPECT_TRUE(reader->atEnd());
}

TEST(LineReader, CrLfSplitBetweenChunksIsOneLineEnd) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "split.txt";
    // The buffer holds 64 KiB; the CR is its last byte and the LF the first of the next.
    const std::string first(65535, 'a');
    const std::string second(2 << 20, 'b');
    WriteFile(file, first + "\r\n" + second + "\r" + "c");
    EXPECT_EQ(readAllLines(file), (std::vector<std::string>{first, second, "c"}));
}

TEST(LineReader, LongLinesOfBinaryBytesAreReadWhole) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "binary.bin";
    std::string bytes;
    for (int k = 0; k < (4 << 20); ++k) {
        char c = char((k * 7 + 3) & 0xFF);
        bytes += c == '\r' ? 'r' : c;
    }
    WriteFile(file, bytes + "\r\nend");
    const auto lines = readAllLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "end");
    // Windows-1252: each byte of 0x80 to 0xFF becomes two or three bytes of UTF-8.
    EXPECT_GT(lines[0].size(), bytes.size());
}

TEST(LineReader, OpensNothingButReadableRegularFiles) {
    ScratchFolder folder;
    EXPECT_FALSE(LineReader::open(folder.path() / "missing.txt"));
    EXPECT_FALSE(LineReader::open(folder.path()));

    // A pipe would block a plain open until a writer comes; it is refused at once.
    const fs::path fifo = folder.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(LineReader::open(fifo));
}

TEST(LineReader, UnreadableFileCannotBeOpened) {
    if (RunningAsRoot())
        GTEST_SKIP() << "root reads a file without read rights";
    ScratchFolder folder;
    const fs::path file = folder.path() / "locked.txt";
    WriteFile(file, "secret\r\n");
    fs::permissions(file, fs::perms::none);
    EXPECT_FALSE(LineReader::open(file));
}

TEST(LineReader, ReaderCanBeMovedWhileReading) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "move.txt";
    WriteFile(file, "1\r\n2\r\n");
    auto reader = LineReader::open(file);
    ASSERT_TRUE(reader);
    std::string holder;
    ASSERT_TRUE(reader->readLine(holder));
    LineReader moved = std::move(*reader);
    ASSERT_TRUE(moved.readLine(holder));
    EXPECT_EQ(holder, "2");
    EXPECT_TRUE(moved.atEnd());
}

} // namespace
