#include "text/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <iconv.h>
#endif

namespace {

struct CodingCase {
    const char* name;
    std::string input;
    std::string expected;
};

std::ostream& operator<<(std::ostream& os, const CodingCase& c) {
    return os << c.name;
}

std::string caseName(const testing::TestParamInfo<CodingCase>& info) {
    return info.param.name;
}

const std::string Bom = "\xEF\xBB\xBF";

class DecodeTextCase : public testing::TestWithParam<CodingCase> {};

TEST_P(DecodeTextCase, GivesTheTextOfTheBytes) {
    EXPECT_EQ(DecodeText(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, DecodeTextCase,
    testing::Values(CodingCase{"AsciiStaysAsIs", "Capital: Madrid", "Capital: Madrid"},
                    CodingCase{"Windows1252Accents",
                               "\xBF"
                               "D\xF3nde? \xE1rbol \xF1",
                               "¿Dónde? árbol ñ"},
                    CodingCase{"Windows1252EuroAndQuotes", "\x80 \x93x\x94 \x85", "€ “x” …"},
                    CodingCase{"UndefinedBytesBecomeC1Controls", "\x81\x8D\x8F\x90\x9D",
                               "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
                    CodingCase{"ValidUtf8WithMultiByte", "árbol ñ €", "árbol ñ €"},
                    CodingCase{"ByteOrderMarkIsDropped", Bom + "abc", "abc"},
                    CodingCase{"ByteOrderMarkAlone", Bom, ""},
                    CodingCase{"InvalidBytesAfterMarkBecomeReplacement",
                               Bom + "a\xE9"
                                     "b",
                               "a\xEF\xBF\xBD"
                               "b"},
                    CodingCase{"OneInvalidByteMakesAllWindows1252", "é\xE9", "Ã©é"},
                    CodingCase{"OverlongFormIsNotUtf8", "\xC0\xAF", "À¯"},
                    CodingCase{"SurrogateIsNotUtf8", "\xED\xA0\x80", "í\xC2\xA0€"},
                    CodingCase{"SequenceCutOffAtTheEnd", "a\xC3", "aÃ"},
                    CodingCase{"NulBytesAreKept", std::string("a\0b\0", 4),
                               std::string("a\0b\0", 4)},
                    CodingCase{"Empty", "", ""}),
    caseName);

class EncodeTextCase : public testing::TestWithParam<CodingCase> {};

TEST_P(EncodeTextCase, GivesTheBytesOfTheText) {
    EXPECT_EQ(EncodeText(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, EncodeTextCase,
    testing::Values(CodingCase{"AsciiStaysAsIs", "Times New Roman", "Times New Roman"},
                    CodingCase{"LatinLettersAsSingleBytes", "¿Dónde? árbol ñ",
                               "\xBF"
                               "D\xF3nde? \xE1rbol \xF1"},
                    CodingCase{"WindowsExtrasAsSingleBytes", "€ “x” … Œ Ÿ",
                               "\x80 \x93x\x94 \x85 \x8C \x9F"},
                    CodingCase{"C1ControlsOfUndefinedBytes", "\xC2\x81\xC2\x9D", "\x81\x9D"},
                    CodingCase{"CharacterOutsideGivesUtf8WithMark", "Ω árbol", Bom + "Ω árbol"},
                    CodingCase{"OtherC1ControlGivesUtf8WithMark", "\xC2\x85", Bom + "\xC2\x85"},
                    CodingCase{"TextThatWouldReadBackAsUtf8GivesUtf8", "Ã©", Bom + "Ã©"},
                    CodingCase{"InvalidByteTakenAsWindows1252", "a\xE9", "a\xE9"},
                    CodingCase{"InvalidByteNextToWideCharacter", "Ω\xE9", Bom + "Ωé"},
                    CodingCase{"MarkCharacterInTheText", Bom + "x", Bom + Bom + "x"},
                    CodingCase{"Empty", "", ""}),
    caseName);

TEST(EncodeText, EveryCharacterComesBackThroughDecodeText) {
    const std::string texts[] = {"Geografía",
                                 "€ “comillas” – ñ ¿? ¡!",
                                 "日本語 and Ω",
                                 "Ã©",
                                 "\xEF\xBB\xBF"
                                 "after a mark character",
                                 std::string("nul\0inside", 10),
                                 "line\nfeed",
                                 "\xC2\x81\xC2\x8D"};
    for (const std::string& text : texts)
        EXPECT_EQ(DecodeText(EncodeText(text)), text) << text;
}

TEST(DecodeText, EverySingleByteComesBackThroughEncodeText) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, char(b));
        EXPECT_EQ(EncodeText(DecodeText(byte)), byte) << "byte " << b;
    }
}

TEST(SanitizeUtf8, ReplacesEachInvalidByteAndKeepsValidText) {
    EXPECT_EQ(SanitizeUtf8("ñ"), "ñ");
    EXPECT_EQ(SanitizeUtf8("a\xFF\xFE"
                           "b"),
              "a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(SanitizeUtf8("\xE2\x82"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace

TEST(DecodeWindows1252, LongTextsGiveTheCharactersOfTheirBytesOneByOne) {
    // High bytes at every place of the eight-byte steps, alone, in pairs and in runs.
    std::string expected;
    std::string bytes;
    for (int n = 0; n < 600; ++n) {
        const auto byte = static_cast<char>(
            n % 7 == 0 || n % 11 == 3 || (n / 40) % 5 == 2 ? 0x80 + (n * 37) % 128 : 'a' + n % 26);
        bytes += byte;
        expected += DecodeWindows1252(std::string(1, byte));
        EXPECT_EQ(DecodeWindows1252(bytes), expected) << n;
    }
    std::string appended = "ya";
    AppendWindows1252(bytes, appended);
    EXPECT_EQ(appended, "ya" + expected);
}

#ifndef _WIN32
// The system's own table of Windows-1252 (iconv) against ours, byte for byte. iconv has no
// character for the five bytes Windows leaves undefined; those decode to the C1 control of the
// same value, as Windows does.
TEST(DecodeWindows1252, EveryByteIsTheCharacterThatIconvGives) {
    const iconv_t converter = iconv_open("UTF-8", "WINDOWS-1252");
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "no Windows-1252 in iconv";
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[8] = {};
        char* from = &in;
        char* to = out;
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        const std::string ours = DecodeWindows1252(std::string(1, in));
        if (iconv(converter, &from, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)) {
            ++undefined;
            const std::string control = {static_cast<char>(0xC2), static_cast<char>(b)};
            EXPECT_TRUE(b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) << b;
            EXPECT_EQ(ours, control) << "byte " << b;
        } else {
            EXPECT_EQ(ours, std::string(out, to)) << "byte " << b;
        }
    }
    iconv_close(converter);
    EXPECT_LE(undefined, 5);
}
#endif
