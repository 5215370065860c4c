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

/// What the first byte of a UTF-8 sequence says of the rest: how many continuation bytes follow
/// (0xFF for a byte that starts none), the allowed range of the first of them (which rules
/// out overlong forms, surrogates and code points beyond U+10FFFF), and its own bits of the code
/// point.
struct Utf8Lead {
    std::uint8_t needed;
    std::uint8_t low;
    std::uint8_t high;
    std::uint8_t bits;
};

inline Utf8Lead Utf8LeadOf(unsigned char c) {
    if (c < 0x80)
        return {0, 0x80, 0xBF, c};
    if (c >= 0xC2 && c <= 0xDF)
        return {1, 0x80, 0xBF, std::uint8_t(c & 0x1F)};
    if (c >= 0xE0 && c <= 0xEF)
        return {2, c == 0xE0 ? std::uint8_t(0xA0) : std::uint8_t(0x80),
                c == 0xED ? std::uint8_t(0x9F) : std::uint8_t(0xBF), std::uint8_t(c & 0x0F)};
    if (c >= 0xF0 && c <= 0xF4)
        return {3, c == 0xF0 ? std::uint8_t(0x90) : std::uint8_t(0x80),
                c == 0xF4 ? std::uint8_t(0x8F) : std::uint8_t(0xBF), std::uint8_t(c & 0x07)};
    return {0xFF, 0, 0, 0};
}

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
    const Utf8Lead lead = Utf8LeadOf(static_cast<unsigned char>(bytes[0]));
    if (lead.needed == 0xFF || bytes.size() <= lead.needed)
        return {};
    char32_t codePoint = lead.bits;
    for (std::size_t i = 1; i <= lead.needed; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if (next < (i == 1 ? lead.low : 0x80) || next > (i == 1 ? lead.high : 0xBF))
            return {};
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return {codePoint, std::size_t(lead.needed) + 1};
}
