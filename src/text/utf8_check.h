#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/// Checks bytes for strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF),
/// fed in pieces of any size; a sequence may be split between two pieces.
class Utf8Check {
public:
    enum class Verdict { Invalid, AsciiOnly, MultiByte };

    /// Takes the next piece. Returns false once the bytes seen so far cannot be valid UTF-8;
    /// further pieces are then ignored.
    bool feed(std::string_view bytes);

    /// The verdict on everything fed; a sequence cut off at the end makes it Invalid.
    Verdict finish() const;

private:
    std::uint8_t m_needed = 0; // continuation bytes still expected
    std::uint8_t m_low = 0x80; // allowed range of the next continuation byte
    std::uint8_t m_high = 0xBF;
    bool m_invalid = false;
    bool m_multiByte = false;
};

/// The length of the valid UTF-8 sequence at the start of `bytes`, or 0 when it is not one.
std::size_t ValidUtf8SequenceLength(std::string_view bytes);
