#include "text/utf8_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SequenceCase {
    const char* name;
    std::string bytes;
    char32_t codePoint; ///< when the length is not 0
    std::size_t length;
};

class DecodeUtf8SequenceCases : public testing::TestWithParam<SequenceCase> {};

TEST_P(DecodeUtf8SequenceCases, GivesTheCharacterAndItsLengthOrNone) {
    const SequenceCase& c = GetParam();
    const Utf8Sequence decoded = DecodeUtf8Sequence(c.bytes);
    EXPECT_EQ(decoded.length, c.length);
    if (c.length != 0) {
        EXPECT_EQ(decoded.codePoint, c.codePoint);
    }
    // The whole-text check agrees with the one character: valid alone exactly when decoded whole.
    Utf8Check check;
    check.feed(c.bytes.substr(0, c.length == 0 ? c.bytes.size() : c.length));
    EXPECT_EQ(check.finish() != Utf8Check::Verdict::Invalid, c.length != 0 || c.bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, DecodeUtf8SequenceCases,
    testing::Values(SequenceCase{"Nothing", "", 0, 0}, SequenceCase{"Ascii", "a€", U'a', 1},
                    SequenceCase{"Nul", std::string(1, '\0'), 0, 1},
                    SequenceCase{"TwoBytes", "ñandú", U'ñ', 2},
                    SequenceCase{"ThreeBytes", "€", U'€', 3},
                    SequenceCase{"FourBytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
                    SequenceCase{"LastCodePoint", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
                    SequenceCase{"LastBeforeSurrogates", "\xED\x9F\xBF", 0xD7FF, 3},
                    SequenceCase{"StrayContinuation", "\x80", 0, 0},
                    SequenceCase{"OverlongTwoBytes", "\xC0\xAF", 0, 0},
                    SequenceCase{"OverlongC1", "\xC1\xBF", 0, 0},
                    SequenceCase{"OverlongThreeBytes", "\xE0\x80\xAF", 0, 0},
                    SequenceCase{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", 0, 0},
                    SequenceCase{"Surrogate", "\xED\xA0\x80", 0, 0},
                    SequenceCase{"AboveTheLastCodePoint", "\xF4\x90\x80\x80", 0, 0},
                    SequenceCase{"NoLeadAtAll", "\xF5\x80\x80\x80", 0, 0},
                    SequenceCase{"CutShort", "\xE2\x82", 0, 0},
                    SequenceCase{"ContinuationMissing", "\xE2\x82z", 0, 0}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

} // namespace
