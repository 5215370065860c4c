#include "bank/name_order.h"

#include "text/utf8_check.h"

#include <algorithm>
#include <cstdint>

namespace {

// The next code point of `s` from `i`, moving `i` on; a byte that starts no valid UTF-8
// sequence gives 0x200000 + byte, after every character.
std::uint32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const Utf8Sequence sequence = DecodeUtf8Sequence(s.substr(i));
    if (sequence.length == 0) {
        const auto byte = static_cast<unsigned char>(s[i]);
        ++i;
        return 0x200000u + byte;
    }
    i += sequence.length;
    return sequence.codePoint;
}

// The weight a character sorts by: ASCII and base letters by twice their code, ñ just after n.
std::uint32_t weight(std::uint32_t cp) {
    if (cp >= 'A' && cp <= 'Z')
        cp += 0x20;
    else if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        cp += 0x20; // Latin-1 capitals to small letters
    else if (cp == 0x0160 || cp == 0x017D || cp == 0x0152)
        cp += 1; // Š Ž Œ
    else if (cp == 0x0178)
        cp = 0xFF; // Ÿ
    std::uint32_t base = cp;
    if (cp >= 0xE0 && cp <= 0xE5)
        base = 'a';
    else if (cp == 0xE7)
        base = 'c';
    else if (cp >= 0xE8 && cp <= 0xEB)
        base = 'e';
    else if (cp >= 0xEC && cp <= 0xEF)
        base = 'i';
    else if ((cp >= 0xF2 && cp <= 0xF6) || cp == 0xF8)
        base = 'o';
    else if (cp >= 0xF9 && cp <= 0xFC)
        base = 'u';
    else if (cp == 0xFD || cp == 0xFF)
        base = 'y';
    else if (cp == 0x0161)
        base = 's';
    else if (cp == 0x017E)
        base = 'z';
    else if (cp == 0xF1)
        return 'n' * 2 + 1;
    if (base < 0x80)
        return base * 2;
    return 0x100 + base;
}

} // namespace

bool ListingOrderLess(std::string_view a, std::string_view b) {
    // The bytes both names begin with weigh the same: the comparison starts where they part, or
    // rather after the last ASCII byte before it, where a character surely starts
    // ("pregunta0041" and "pregunta0042" are compared from the "1" and the "2").
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t same = 0;
    while (same < shorter && a[same] == b[same])
        ++same;
    while (same > 0 && static_cast<unsigned char>(a[same - 1]) >= 0x80)
        --same;
    std::size_t i = same;
    std::size_t j = same;
    while (i < a.size() && j < b.size()) {
        const std::uint32_t wa = weight(nextCodePoint(a, i));
        const std::uint32_t wb = weight(nextCodePoint(b, j));
        if (wa != wb)
            return wa < wb;
    }
    if (i < a.size() || j < b.size())
        return j < b.size(); // the shorter name first
    return a < b;
}
