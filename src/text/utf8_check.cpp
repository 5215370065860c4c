#include "text/utf8_check.h"

namespace {

struct LeadInfo {
    std::uint8_t needed; // continuation bytes that follow; 0xFF for a byte that cannot lead
    std::uint8_t low;    // allowed range of the first continuation byte
    std::uint8_t high;
};

LeadInfo leadInfo(unsigned char c) {
    if (c < 0x80)
        return {0, 0x80, 0xBF};
    if (c >= 0xC2 && c <= 0xDF)
        return {1, 0x80, 0xBF};
    if (c == 0xE0)
        return {2, 0xA0, 0xBF}; // no overlong three-byte forms
    if (c == 0xED)
        return {2, 0x80, 0x9F}; // no surrogates
    if (c >= 0xE1 && c <= 0xEF)
        return {2, 0x80, 0xBF};
    if (c == 0xF0)
        return {3, 0x90, 0xBF}; // no overlong four-byte forms
    if (c >= 0xF1 && c <= 0xF3)
        return {3, 0x80, 0xBF};
    if (c == 0xF4)
        return {3, 0x80, 0x8F}; // nothing above U+10FFFF
    return {0xFF, 0, 0};
}

} // namespace

bool Utf8Check::feed(std::string_view bytes) {
    if (m_invalid)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p != end) {
        if (m_needed == 0) {
            // ASCII runs are by far the most common; pass over them eight bytes at a time.
            while (end - p >= 8) {
                std::uint64_t word = 0;
                for (int k = 0; k < 8; ++k)
                    word |= std::uint64_t(p[k]) << (8 * k);
                if (word & 0x8080808080808080ULL)
                    break;
                p += 8;
            }
            if (p == end)
                break;
            const unsigned char c = *p++;
            if (c < 0x80)
                continue;
            const LeadInfo info = leadInfo(c);
            if (info.needed == 0xFF) {
                m_invalid = true;
                return false;
            }
            m_needed = info.needed;
            m_low = info.low;
            m_high = info.high;
            m_multiByte = true;
        } else {
            const unsigned char c = *p++;
            if (c < m_low || c > m_high) {
                m_invalid = true;
                return false;
            }
            --m_needed;
            m_low = 0x80;
            m_high = 0xBF;
        }
    }
    return true;
}

Utf8Check::Verdict Utf8Check::finish() const {
    if (m_invalid || m_needed != 0)
        return Verdict::Invalid;
    return m_multiByte ? Verdict::MultiByte : Verdict::AsciiOnly;
}
