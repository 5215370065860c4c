#include "text/utf8_check.h"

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
            const Utf8Lead info = Utf8LeadOf(c);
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
