/*
 * Checks the ZIP writer by writing archives in memory and reading them back. A shared table of
 * cases is written through one helper, which cuts each entry into pieces, and the result goes to
 * the project's own reader and, except on Windows, to Python and unzip. Separate tests drive the
 * writer into failure with a full sink, tight limits, a bad level or calls out of order, and
 * expect it to refuse. The last test damages a good archive, since the other tests rest on the
 * reader noticing errors.
 */
#include "document/wordprocessor/zip_writer.h"
#include "support/scratch_folder.h"
#include "support/test_files.h"
#include "support/zip_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace wordprocessor;

namespace {

struct Entry {
    std::string name;
    std::string data;
};

/// An archive case: its entries, and the size of the pieces each entry is written in.
struct ArchiveCase {
    const char* label;
    std::vector<Entry> entries;
    // Must be at least 1: with 0 the writing loop would take empty pieces and never end. The
    // largest std::size_t means one piece per entry.
    std::size_t pieceBytes;
};

std::string RandomBytes(std::size_t size, unsigned seed) {
    // The standard fixes the output of mt19937 for a given seed, so each run gets the same bytes.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

/// Text like an exam's XML: repetitive, with some variety, so that it compresses well but not
/// into nothing.
std::string XmlLikeText(std::size_t size) {
    std::string text;
    // The last paragraph may overshoot the size before the cut below: it has at most 24 + 6 + 18 =
    // 48 characters, so 64 spare bytes avoid a reallocation.
    text.reserve(size + 64);
    for (unsigned i = 0; text.size() < size; ++i)
        text +=
            "<w:p><w:r><w:t>Pregunta " + std::to_string(i * 7919 % 100003) + "</w:t></w:r></w:p>";
    text.resize(size);
    return text;
}

std::vector<ArchiveCase> ArchiveCases() {
    std::vector<Entry> many;
    // Sizes run from 0 to 49 and start again, so one entry in fifty is empty.
    for (int i = 0; i < 3000; ++i)
        many.push_back({"parte/" + std::to_string(i) + ".xml", std::string(i % 50, 'x')});
    return {
        {"NoEntries", {}, 1},
        {"OneEmptyEntry", {{"vacio.xml", ""}}, 1},
        {"EmptyBetweenOthers", {{"a", "uno"}, {"b", ""}, {"c", "tres"}}, 1},
        {"LargeEntryInUnevenPieces", {{"word/document.xml", XmlLikeText(8 << 20)}}, 100'003},
        {"LargeEntryWhole", {{"grande", XmlLikeText(3 << 20)}}, std::size_t(-1)},
        {"ByteByByte", {{"poco", XmlLikeText(70'000)}}, 1},
        {"ManyEntries", many, 7},
        {"BytesThatDoNotCompress", {{"ruido.bin", RandomBytes(1 << 20, 3)}}, 65'536},
        {"NonAsciiName", {{"Geografía/ríos.xml", "<r>Tajo</r>"}}, 4},
    };
}

class ZipWriterArchives : public testing::TestWithParam<ArchiveCase> {
protected:
    /// The archive of the case, each entry written in pieces of the case's size.
    static std::string Written(const ArchiveCase& archiveCase) {
        std::string bytes;
        StringSink sink(bytes);
        ZipWriter zip(sink, 1);
        for (const Entry& entry : archiveCase.entries) {
            // EXPECT rather than ASSERT, because googletest's ASSERT macros return without a value
            // and cannot be used in a function that returns a string.
            EXPECT_TRUE(zip.beginEntry(entry.name)) << entry.name;
            std::string_view rest = entry.data;
            // The 11 bytes of "<r>Tajo</r>" in pieces of 4 go out as 4, 4 and 3. An empty entry
            // skips the loop, so it is begun and ended with no write at all.
            while (!rest.empty()) {
                const std::size_t piece = std::min(rest.size(), archiveCase.pieceBytes);
                EXPECT_TRUE(zip.write(rest.substr(0, piece)));
                rest.remove_prefix(piece);
            }
            EXPECT_TRUE(zip.endEntry()) << entry.name;
        }
        EXPECT_TRUE(zip.finish());
        EXPECT_FALSE(zip.failed());
        return bytes;
    }
};

// Googletest accepts only unique names of letters, digits and underscores here, which binds the
// labels too.
std::string ArchiveCaseName(const testing::TestParamInfo<ArchiveCase>& info) {
    return info.param.label;
}

// Used by the independent readers' test, which is not built on Windows.
[[maybe_unused]] std::uint32_t Crc(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

} // namespace

TEST_P(ZipWriterArchives, GiveBackEveryEntryDeflatedWithItsTimeAndCrc) {
    const ArchiveCase& archiveCase = GetParam();
    const std::string bytes = Written(archiveCase);
    const ZipArchive archive = ReadZip(bytes);
    ASSERT_TRUE(archive.ok()) << archive.error;
    // Fatal on a mismatch, because the loop below uses one index for both lists; it also ties the
    // entries to the order they were written in.
    ASSERT_EQ(archive.entries.size(), archiveCase.entries.size());
    for (std::size_t i = 0; i < archive.entries.size(); ++i) {
        const ZipEntry& got = archive.entries[i];
        EXPECT_EQ(got.name, archiveCase.entries[i].name);
        // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of data.
        EXPECT_TRUE(got.data == archiveCase.entries[i].data) << got.name;
        // Method 8 is deflate, expected even for empty entries and for data that does not shrink.
        EXPECT_EQ(got.method, 8) << got.name;
        EXPECT_EQ(got.dosDate, (1 << 5) | 1) << got.name; // 1 January 1980
        EXPECT_EQ(got.dosTime, 0) << got.name;
        // Without the cast, a signed char would make the bytes of "í" negative and they would pass
        // for ASCII.
        const bool ascii = std::all_of(got.name.begin(), got.name.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        EXPECT_EQ((got.flags & (1 << 11)) != 0, !ascii) << "UTF-8 flag of " << got.name;
    }
    // The same entries give the same bytes, however they are cut into pieces.
    ArchiveCase whole = archiveCase;
    whole.pieceBytes = std::size_t(-1);
    EXPECT_TRUE(Written(whole) == bytes);
}

#ifndef _WIN32
// Readers written by others: Python's zipfile (which checks every CRC as it reads, and whose
// own crc32 of the data is printed) and Info-ZIP's unzip -t.
TEST_P(ZipWriterArchives, OpenInIndependentReaders) {
    const ArchiveCase& archiveCase = GetParam();
    ScratchFolder folder("quorvane-zip");
    ASSERT_FALSE(folder.path().empty());
    const auto archivePath = folder.path() / "archivo.zip";
    const auto listing = folder.path() / "listing.txt";
    WriteFile(archivePath, Written(archiveCase));

    // A failed assert or an exception gives a nonzero exit status, and 2>&1 puts its message in
    // the listing that the check below prints.
    const std::string python =
        "python3 -c 'import sys, zipfile, zlib\n"
        "with zipfile.ZipFile(sys.argv[1]) as z:\n"
        "    assert z.testzip() is None\n"
        "    for i in z.infolist():\n"
        "        print(i.filename, len(z.read(i)), zlib.crc32(z.read(i)), i.date_time[:3])\n' " +
        archivePath.string() + " > " + listing.string() + " 2>&1";
    ASSERT_EQ(std::system(python.c_str()), 0) << ReadFile(listing);
    std::string expected;
    // One line per entry, as the script prints it: the empty entry "b" gives "b 0 0 (1980, 1, 1)".
    for (const Entry& entry : archiveCase.entries)
        expected += entry.name + " " + std::to_string(entry.data.size()) + " " +
                    std::to_string(Crc(entry.data)) + " (1980, 1, 1)\n";
    EXPECT_TRUE(ReadFile(listing) == expected) << ReadFile(listing).substr(0, 2000);

    if (archiveCase.entries.empty())
        return; // unzip calls an archive without entries empty, with exit status 1
    const std::string unzip =
        "unzip -tq " + archivePath.string() + " > " + listing.string() + " 2>&1";
    EXPECT_EQ(std::system(unzip.c_str()), 0) << ReadFile(listing);
    EXPECT_NE(ReadFile(listing).find("No errors detected"), std::string::npos) << ReadFile(listing);
}
#endif

INSTANTIATE_TEST_SUITE_P(Cases, ZipWriterArchives, testing::ValuesIn(ArchiveCases()),
                         ArchiveCaseName);

namespace {

/// A sink that takes only so many bytes, then refuses.
class ShortSink final : public ByteSink {
public:
    explicit ShortSink(std::size_t room) : m_room(room) {}
    // All or nothing: with room for 40 bytes, a write of 50 is refused and leaves the room as it
    // was, so a later write of 40 would succeed. The writer therefore has to remember the refusal
    // itself.
    bool write(std::string_view bytes) override {
        if (bytes.size() > m_room)
            return false;
        m_room -= bytes.size();
        bytes_.append(bytes);
        return true;
    }
    std::string bytes_;

private:
    std::size_t m_room;
};

} // namespace

TEST(ZipWriter, StopsForGoodWhenTheSinkRefusesAndWritesNoEndRecord) {
    ShortSink sink(100'000);
    ZipWriter zip(sink, 1);
    ASSERT_TRUE(zip.beginEntry("ruido"));
    // Random bytes do not compress: the sink fills before the entry ends.
    const std::string noise = RandomBytes(1 << 20, 5);
    EXPECT_FALSE(zip.write(noise));
    EXPECT_TRUE(zip.failed());
    // The failure sticks: each later call must fail too, even one whose few bytes might still fit
    // in the sink.
    EXPECT_FALSE(zip.endEntry());
    EXPECT_FALSE(zip.addEntry("otra", "x"));
    EXPECT_FALSE(zip.finish());
    EXPECT_FALSE(ReadZip(sink.bytes_).ok());
}

TEST(ZipWriter, RefusesWhatAZipWithoutZip64CannotHold) {
    std::string bytes;
    StringSink sink(bytes);
    {
        // An entry reaching the size limit (4 GiB in a real archive).
        ZipWriter zip(sink, 1, ZipLimits{1000, 10});
        ASSERT_TRUE(zip.beginEntry("grande"));
        // The limit is inclusive: exactly 1000 bytes are accepted, and the next one is refused.
        EXPECT_TRUE(zip.write(std::string(1000, 'a')));
        EXPECT_FALSE(zip.write("b"));
        EXPECT_FALSE(zip.finish());
    }
    {
        // Output reaching the limit though the entry's own size does not.
        ZipWriter zip(sink, 1, ZipLimits{1000, 10});
        ASSERT_TRUE(zip.beginEntry("ruido"));
        // The 999 random bytes do not shrink, and the local header adds 30 + 5 more, which passes
        // 1000. Deflate may hold output back until the entry ends, so either call may be the one
        // that refuses.
        EXPECT_FALSE(zip.write(RandomBytes(999, 1)) && zip.endEntry());
    }
    {
        ZipWriter zip(sink, 1, ZipLimits{1 << 20, 2});
        EXPECT_TRUE(zip.addEntry("1", "uno"));
        EXPECT_TRUE(zip.addEntry("2", "dos"));
        EXPECT_FALSE(zip.addEntry("3", "tres"));
    }
    {
        ZipWriter zip(sink, 1);
        // Name lengths are stored in 16 bits, so 65,535 is the most that fits.
        EXPECT_FALSE(zip.beginEntry(std::string(65'536, 'n')));
    }
    {
        ZipWriter zip(sink, 1);
        EXPECT_FALSE(zip.beginEntry(""));
    }
    // The longest name is written and read back.
    std::string longest;
    StringSink longestSink(longest);
    ZipWriter zip(longestSink, 1);
    EXPECT_TRUE(zip.addEntry(std::string(65'535, 'n'), "el nombre más largo"));
    EXPECT_TRUE(zip.finish());
    const ZipArchive archive = ReadZip(longest);
    ASSERT_TRUE(archive.ok()) << archive.error;
    EXPECT_NE(archive.find(std::string(65'535, 'n')), nullptr);
}

TEST(ZipWriter, RefusesCallsOutOfOrder) {
    std::string bytes;
    StringSink sink(bytes);
    {
        // Each block takes a new writer, since a refused call leaves the old one failed for good.
        ZipWriter zip(sink, 1);
        EXPECT_FALSE(zip.write("sin entrada"));
        EXPECT_TRUE(zip.failed());
    }
    {
        ZipWriter zip(sink, 1);
        ASSERT_TRUE(zip.beginEntry("a"));
        EXPECT_FALSE(zip.beginEntry("b"));
    }
    {
        ZipWriter zip(sink, 1);
        ASSERT_TRUE(zip.beginEntry("a"));
        EXPECT_FALSE(zip.finish());
    }
    {
        ZipWriter zip(sink, 1);
        ASSERT_TRUE(zip.finish());
        EXPECT_FALSE(zip.addEntry("tarde", "x"));
    }
    {
        // Zlib's levels end at 9. A constructor returns nothing, so the error shows in failed().
        ZipWriter zip(sink, 12); // no such level
        EXPECT_TRUE(zip.failed());
        EXPECT_FALSE(zip.addEntry("a", "x"));
    }
}

TEST(ReadZip, CatchesADamagedArchive) {
    std::string bytes;
    StringSink sink(bytes);
    ZipWriter zip(sink, 1);
    ASSERT_TRUE(zip.addEntry("a.xml", XmlLikeText(5000)));
    ASSERT_TRUE(zip.finish());
    ASSERT_TRUE(ReadZip(bytes).ok());
    // The fixed part of a local header is 30 bytes, and the name "a.xml" adds 5.
    const std::size_t dataStart = 30 + 5;
    // The flipped bytes fall in the first local header's signature, the compressed data, the
    // central directory, and the end record, whose fixed part is the last 22 bytes.
    for (std::size_t at : {std::size_t{0}, dataStart + 10, bytes.size() - 30, bytes.size() - 5}) {
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        EXPECT_FALSE(ReadZip(damaged).ok()) << "byte " << at;
    }
    // The archive must end exactly with its end record: one byte less or one byte more is an
    // error.
    EXPECT_FALSE(ReadZip(bytes.substr(0, bytes.size() - 1)).ok());
    EXPECT_FALSE(ReadZip(bytes + "x").ok());
}
