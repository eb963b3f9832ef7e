#pragma once

#include <cstddef>
#include <string_view>

// Whole numbers packed in 7-bit groups, low group first, every group but the
// last with its high bit set: a small number takes one byte. The send
// history's kept records and its kept files are written so.
namespace pondus {

inline constexpr size_t MostPackedNumberBytes = (sizeof(size_t) * 8 + 6) / 7;

// Writes number at out; where the writing ended.
inline char* putPackedNumber(char* out, size_t number) {
    for (; number >= 0x80; number >>= 7)
        *out++ = char((number & 0x7f) | 0x80);
    *out++ = char(number);
    return out;
}

// Reads packed numbers and the runs of bytes between them. Bytes that end too
// soon, or a number longer than mostBits, call Failure::cutShort(), which
// throws the reader's own error.
template <class Failure, int mostBits = int(sizeof(size_t) * 8)> class PackedReader {
public:
    explicit PackedReader(std::string_view packed) : m_packed(packed) {}

    bool atEnd() const { return m_at == m_packed.size(); }
    size_t number() {
        size_t value = 0;
        for (int shift = 0;; shift += 7) {
            if (m_at >= m_packed.size() || shift >= mostBits)
                Failure::cutShort();
            auto group = static_cast<unsigned char>(m_packed[m_at++]);
            value |= size_t(group & 0x7f) << shift;
            if (!(group & 0x80))
                return value;
        }
    }
    std::string_view bytes(size_t count) {
        if (m_packed.size() - m_at < count)
            Failure::cutShort();
        std::string_view taken = m_packed.substr(m_at, count);
        m_at += count;
        return taken;
    }

private:
    std::string_view m_packed;
    size_t m_at = 0;
};

} // namespace pondus
