#include "text/line_reader.h"

#include "support/scratch_folder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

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

// The same cases after enough lines to make the file larger than the part read at once, so that
// it is read in chunks: the encoding is then decided by a first pass over the whole file. The
// lines before end in every way and span chunks.
TEST_P(LineReaderLines, SplitsALargeFileReadInChunks) {
    static const char* const Ends[] = {"\r\n", "\n", "\r"};
    std::string padding;
    std::vector<std::string> lines;
    for (int k = 0; k < 60; ++k) {
        lines.push_back(std::string(50000, char('a' + k % 26)));
        padding += lines.back() + (k == 59 ? "\r\n" : Ends[k % 3]);
    }
    std::string bytes = GetParam().bytes;
    const std::size_t at = bytes.starts_with(Bom) ? Bom.size() : 0;
    bytes.insert(at, padding);
    lines.insert(lines.end(), GetParam().lines.begin(), GetParam().lines.end());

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
                    LinesCase{"LoneLfEndsALine", "a\nb\n", {"a", "b"}},
                    LinesCase{"LastLineWithoutEndAfterLf", "a\nb", {"a", "b"}},
                    LinesCase{"EmptyLineAfterFinalLf", "a\n\n", {"a", ""}},
                    LinesCase{"MixedEndsInOneFile", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                    LinesCase{"OnlyCrs", "\r\r\r", {"", "", ""}},
                    LinesCase{"OnlyLfs", "\n\n\n", {"", "", ""}},
                    LinesCase{"CrBeforeCrLf", "a\r\r\nb", {"a", "", "b"}},
                    LinesCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
                    LinesCase{"CrLfLfIsTwoEnds", "a\r\n\nb", {"a", "", "b"}},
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
                    LinesCase{"ByteOrderMarkThenLf", Bom + "\nhola", {"", "hola"}},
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
    // The buffer holds 64 KiB; the CR is its last byte and the LF the first of the next. The
    // lines after it make the file too large to be read whole.
    const std::string first(65535, 'a');
    std::string bytes = first + "\r\n";
    std::vector<std::string> lines{first};
    for (int k = 0; k < 20; ++k) {
        lines.push_back(std::string(60000, 'b'));
        bytes += lines.back() + "\n";
    }
    lines.push_back("c");
    WriteFile(file, bytes + "c");
    EXPECT_EQ(readAllLines(file), lines);
}

// A line longer than the reader keeps, the lines read, and whether the reader says it cut.
struct LongLineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    bool cut;
};

std::ostream& operator<<(std::ostream& os, const LongLineCase& c) {
    return os << c.name;
}

std::string Repeated(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t k = 0; k < times; ++k)
        out += piece;
    return out;
}

constexpr std::size_t Limit = LineReader::MaxLineBytes;

class LineReaderLongLine : public testing::TestWithParam<LongLineCase> {};

TEST_P(LineReaderLongLine, KeepsItsFirstPartAndReadsTheLinesAfterIt) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "long.txt";
    WriteFile(file, GetParam().bytes);
    auto reader = LineReader::open(file);
    ASSERT_TRUE(reader);
    std::vector<std::string> lines;
    std::string holder;
    while (reader->readLine(holder))
        lines.push_back(holder);
    ASSERT_EQ(lines.size(), GetParam().lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k)
        EXPECT_TRUE(lines[k] == GetParam().lines[k])
            << "line " << k << ": " << lines[k].size() << " bytes, not "
            << GetParam().lines[k].size();
    EXPECT_EQ(reader->cut(), GetParam().cut);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineReaderLongLine,
    testing::Values(LongLineCase{"ExactlyTheLimitIsKeptWhole",
                                 std::string(Limit, 'a') + "\r\nfin",
                                 {std::string(Limit, 'a'), "fin"},
                                 false},
                    LongLineCase{"LongerIsCut",
                                 std::string(Limit + 5000, 'a') + "\nfin\n",
                                 {std::string(Limit, 'a'), "fin"},
                                 true},
                    LongLineCase{"Utf8CutBeforeACharacter",
                                 "a" + Repeated("é", Limit) + "\rfin",
                                 {"a" + Repeated("é", Limit / 2 - 1), "fin"},
                                 true},
                    LongLineCase{"Windows1252CutAfterDecoding",
                                 Repeated("\x80", 30000) + "\r\nfin",
                                 {Repeated("€", Limit / 3), "fin"},
                                 true},
                    // 2 MiB: read in chunks, the line gathered across them.
                    LongLineCase{"SpanningChunks",
                                 "uno\r\n" + std::string(2 << 20, 'x') + "\r\nfin",
                                 {"uno", std::string(Limit, 'x'), "fin"},
                                 true},
                    LongLineCase{"Utf8SpanningChunks",
                                 "a" + Repeated("é", 1 << 20) + "\n" + "fin",
                                 {"a" + Repeated("é", Limit / 2 - 1), "fin"},
                                 true}),
    [](const testing::TestParamInfo<LongLineCase>& info) { return std::string(info.param.name); });

TEST(LineReader, LongLineSkippedIsNoCut) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "skip.txt";
    WriteFile(file, std::string(Limit * 3, 's') + "\r\nfin");
    auto reader = LineReader::open(file);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->skipLine());
    std::string holder;
    EXPECT_TRUE(reader->readLine(holder));
    EXPECT_EQ(holder, "fin");
    EXPECT_FALSE(reader->cut());
}

// A file read up to a byte limit: the lines of its first part, and whether it was cut.
struct ByteLimitCase {
    const char* name;
    std::string bytes;
    std::size_t limit;
    std::vector<std::string> lines;
    bool cut;
};

std::ostream& operator<<(std::ostream& os, const ByteLimitCase& c) {
    return os << c.name;
}

// The lines of the first MiB of "pregunta\r\n" repeated: 104857 whole ones, then 6 bytes.
std::vector<std::string> LinesOfAMebibyte() {
    std::vector<std::string> lines((1 << 20) / 10, "pregunta");
    lines.push_back("pregun");
    return lines;
}

class LineReaderByteLimit : public testing::TestWithParam<ByteLimitCase> {};

TEST_P(LineReaderByteLimit, ReadsTheFirstPartOnly) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "f.txt";
    WriteFile(file, GetParam().bytes);
    auto reader = LineReader::open(file, GetParam().limit);
    ASSERT_TRUE(reader);
    std::vector<std::string> lines;
    std::string holder;
    while (reader->readLine(holder))
        lines.push_back(holder);
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(reader->cut(), GetParam().cut);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LineReaderByteLimit,
    testing::Values(ByteLimitCase{"ShorterIsWhole", "uno\ndos\n", 8, {"uno", "dos"}, false},
                    ByteLimitCase{"LongerIsCut", "uno\ndos\ntres\n", 8, {"uno", "dos"}, true},
                    ByteLimitCase{
                        "CutInsideALine", "uno\ndos\ntres\n", 10, {"uno", "dos", "tr"}, true},
                    // The limit falls inside "é": the file is still UTF-8, the "é" left out.
                    ByteLimitCase{"CutInsideACharacter", "año\ncafé", 9, {"año", "caf"}, true},
                    ByteLimitCase{"CutBetweenCrAndLf", "a\r\nb", 2, {"a"}, true},
                    // Larger than what is read whole, and than the limit.
                    ByteLimitCase{"LargeFile", Repeated("pregunta\r\n", 300000), 1 << 20,
                                  LinesOfAMebibyte(), true}),
    [](const testing::TestParamInfo<ByteLimitCase>& info) { return std::string(info.param.name); });

TEST(LineReader, OpensNothingButReadableRegularFilesAndSaysWhy) {
    ScratchFolder folder;
    std::error_code why;
    EXPECT_FALSE(LineReader::open(folder.path() / "missing.txt"));
    EXPECT_FALSE(LineReader::open(folder.path() / "missing.txt", LineReader::WholeFile, why));
    EXPECT_EQ(why, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(LineReader::open(folder.path()));
    EXPECT_FALSE(LineReader::open(folder.path(), LineReader::WholeFile, why));
#ifndef _WIN32
    // Windows refuses to open a folder as a file at all.
    EXPECT_EQ(why, std::errc::is_a_directory);

    // A pipe would block a plain open until a writer comes; it is refused at once.
    const fs::path fifo = folder.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(LineReader::open(fifo));
    EXPECT_FALSE(LineReader::open(fifo, LineReader::WholeFile, why));
    EXPECT_EQ(why, std::errc::invalid_argument);
#endif
}

TEST(LineReader, UnreadableFileCannotBeOpened) {
#ifdef _WIN32
    GTEST_SKIP()
        << "std::filesystem on Windows can take the write right away, never the read right";
#endif
    if (RunningAsRoot())
        GTEST_SKIP() << "root reads a file without read rights";
    ScratchFolder folder;
    const fs::path file = folder.path() / "locked.txt";
    WriteFile(file, "secret\r\n");
    fs::permissions(file, fs::perms::none);
    EXPECT_FALSE(LineReader::open(file));
    std::error_code why;
    EXPECT_FALSE(LineReader::open(file, LineReader::WholeFile, why));
    EXPECT_EQ(why, std::errc::permission_denied);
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

struct ListCase {
    const char* name;
    std::string bytes;
    std::size_t lines;    // how many lines come back
    std::string lastLine; // the last of them
    bool cut;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadLineListCase : public testing::TestWithParam<ListCase> {};

TEST_P(ReadLineListCase, KeepsTheFirstLinesAndBytesAndSaysWhenItCut) {
    const ListCase& c = GetParam();
    ScratchFolder folder;
    const fs::path file = folder.path() / "lista.txt";
    WriteFile(file, c.bytes);
    const std::optional<LineList> list = ReadLineList(file);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->lines.size(), c.lines);
    if (!list->lines.empty()) {
        EXPECT_EQ(list->lines.back(), c.lastLine);
    }
    EXPECT_EQ(list->cut, c.cut);
}

std::string NumberedLines(int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i)
        bytes += std::to_string(i) + "\r\n";
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ReadLineListCase,
    testing::Values(ListCase{"Empty", "", 0, "", false},
                    ListCase{"ThreeLines", "10\r\n20\r\n30", 3, "30", false},
                    ListCase{"ExactlyTheMostLines", NumberedLines(1000), 1000, "1000", false},
                    ListCase{"OneLineTooMany", NumberedLines(1001), 1000, "1000", true},
                    ListCase{"MillionsOfLines", Repeated("x\r\n", 3000000), 1000, "x", true},
                    // 20 lines of 60,000 bytes: the seventeenth is read in part.
                    ListCase{"TooManyBytes", Repeated(std::string(60000, 'y') + "\r\n", 20), 18,
                             std::string((1 << 20) - 17 * 60002, 'y'), true},
                    ListCase{"TooLongALine", "a\r\n" + std::string(70000, 'z') + "\r\nb\r\n", 3,
                             "b", true}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(ReadLineList, GivesNoneForAFileThatCannotBeOpened) {
    ScratchFolder folder;
    EXPECT_FALSE(ReadLineList(folder.path() / "missing.txt"));
    EXPECT_FALSE(ReadLineList(folder.path()));
}

} // namespace
