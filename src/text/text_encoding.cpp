#include "text/text_encoding.h"

#include "text/utf8_check.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Code points of the bytes 0x80 to 0x9F; the five bytes Windows leaves undefined map to the C1
// control of the same value.
constexpr std::array<char32_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t codePointOfByte(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F)
        return HighControls[b - 0x80];
    return b;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The UTF-8 form of every Windows-1252 byte, built once.
struct DecodeTable {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<std::uint8_t, 256> length{};
    DecodeTable() {
        for (int b = 0; b < 256; ++b) {
            std::string s;
            appendUtf8(s, codePointOfByte(static_cast<unsigned char>(b)));
            length[b] = static_cast<std::uint8_t>(s.size());
            for (std::size_t k = 0; k < s.size(); ++k)
                bytes[b][k] = s[k];
        }
    }
};

const DecodeTable& decodeTable() {
    static const DecodeTable table;
    return table;
}

// The Windows-1252 byte of a code point, or -1 when it has none.
int byteOfCodePoint(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return int(cp);
    for (int k = 0; k < 32; ++k)
        if (HighControls[k] == cp)
            return 0x80 + k;
    return -1;
}

// Calls visit(codePoint) for each character of `utf8`; an invalid byte counts as the
// Windows-1252 character of that byte.
template <typename Visit> void forEachCodePoint(std::string_view utf8, Visit visit) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            visit(char32_t(c));
            ++i;
            continue;
        }
        const Utf8Sequence sequence = DecodeUtf8Sequence(utf8.substr(i));
        if (sequence.length == 0) {
            visit(codePointOfByte(c));
            ++i;
        } else {
            visit(sequence.codePoint);
            i += sequence.length;
        }
    }
}

} // namespace

std::string DecodeWindows1252(std::string_view bytes) {
    std::string out;
    AppendWindows1252(bytes, out);
    return out;
}

void AppendWindows1252(std::string_view bytes, std::string& out) {
    // Bytes from 0x80 on take two or three bytes in UTF-8; counting them first sizes the text
    // once, for at most three bytes each, and the loop below writes in place.
    std::size_t high = 0;
    for (const char c : bytes)
        high += static_cast<unsigned char>(c) >> 7;
    if (high == 0) {
        out.append(bytes);
        return;
    }
    const DecodeTable& table = decodeTable();
    const std::size_t start = out.size();
    // Room for three bytes per high byte, and two more so that every byte can be written as
    // three without a branch; the text is cut to its length at the end.
    out.resize(start + bytes.size() + 2 * high + 2);
    char* const first = out.data() + start;
    char* to = first;
    const char* from = bytes.data();
    const char* const end = from + bytes.size();
    const auto decodeOne = [&](unsigned char b) {
        const std::array<char, 4>& code = table.bytes[b];
        to[0] = code[0];
        to[1] = code[1];
        to[2] = code[2];
        to += table.length[b];
    };
    constexpr std::uint64_t HighBits = 0x8080808080808080u;
    while (end - from >= 8) {
        std::uint64_t word;
        std::memcpy(&word, from, 8);
        const std::uint64_t high = word & HighBits;
        // Eight bytes are copied as they are; the ASCII ones before the first high byte stay,
        // that byte is then decoded over the rest. There is always room for eight more bytes:
        // as many as are left, and two spare.
        std::memcpy(to, from, 8);
        if (high == 0) {
            to += 8;
            from += 8;
            continue;
        }
        if constexpr (std::endian::native == std::endian::little) {
            const int ascii = std::countr_zero(high) / 8;
            to += ascii;
            from += ascii;
            decodeOne(static_cast<unsigned char>(*from++));
        } else {
            for (int k = 0; k < 8; ++k)
                decodeOne(static_cast<unsigned char>(from[k]));
            from += 8;
        }
    }
    for (; from != end; ++from)
        decodeOne(static_cast<unsigned char>(*from));
    out.resize(start + std::size_t(to - first));
}

std::string SanitizeUtf8(std::string_view bytes) {
    Utf8Check check;
    if (check.feed(bytes) && check.finish() != Utf8Check::Verdict::Invalid)
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t n = DecodeUtf8Sequence(bytes.substr(i)).length;
        if (n == 0) {
            out += "\xEF\xBF\xBD"; // U+FFFD for each byte that starts no valid sequence
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string DecodeText(std::string_view bytes) {
    if (bytes.starts_with(Utf8ByteOrderMark))
        return SanitizeUtf8(bytes.substr(Utf8ByteOrderMark.size()));
    Utf8Check check;
    check.feed(bytes);
    if (check.finish() == Utf8Check::Verdict::MultiByte)
        return std::string(bytes);
    return DecodeWindows1252(bytes);
}

std::string EncodeText(std::string_view utf8) {
    std::string single;
    single.reserve(utf8.size());
    bool fits = true;
    forEachCodePoint(utf8, [&](char32_t cp) {
        const int b = fits ? byteOfCodePoint(cp) : -1;
        if (b < 0)
            fits = false;
        else
            single += char(b);
    });
    if (fits) {
        // Single-byte text that happens to be valid multi-byte UTF-8 would be read back as
        // UTF-8 and come out changed; such text goes out as UTF-8 with the mark instead.
        Utf8Check check;
        check.feed(single);
        if (check.finish() != Utf8Check::Verdict::MultiByte)
            return single;
    }
    std::string out(Utf8ByteOrderMark);
    out.reserve(utf8.size() + 3);
    forEachCodePoint(utf8, [&](char32_t cp) { appendUtf8(out, cp); });
    return out;
}
