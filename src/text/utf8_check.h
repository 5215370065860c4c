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

/// A character decoded from UTF-8: its code point and the length of its sequence.
struct Utf8Sequence {
    char32_t codePoint = 0;
    std::size_t length = 0; ///< 0: no valid sequence
};

/// The valid UTF-8 sequence at the start of `bytes`, by the rules of Utf8Check; length 0 for a
/// byte that starts none (a stray continuation byte, an overlong form, a surrogate, beyond
/// U+10FFFF, a sequence cut short) and for no bytes at all. The one UTF-8 decoder of the
/// program, inline since the .docx writer decodes every character outside ASCII with it.
inline Utf8Sequence DecodeUtf8Sequence(std::string_view bytes) {
    if (bytes.empty())
        return {};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80)
        return {first, 1};
    std::size_t length = 0;
    char32_t codePoint = 0;
    unsigned char low = 0x80; // the allowed range of the second byte
    unsigned char high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        codePoint = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        codePoint = first & 0x0F;
        if (first == 0xE0)
            low = 0xA0; // no overlong three-byte forms
        if (first == 0xED)
            high = 0x9F; // no surrogates
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        codePoint = first & 0x07;
        if (first == 0xF0)
            low = 0x90; // no overlong four-byte forms
        if (first == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return {};
    }
    if (bytes.size() < length)
        return {};
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return {};
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return {codePoint, length};
}
