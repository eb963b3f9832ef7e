#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pondus {

// SHA-256 over bytes fed in pieces; the send history keeps it for every file
// a run writes. Self-contained so that every build of the core has it.
class Sha256 {
public:
    Sha256();
    void update(std::string_view bytes);
    // The digest as 64 lower-case hexadecimal digits; ends the computation.
    std::string hexDigest();

private:
    void compress(const unsigned char* blocks, size_t count);
    void compressPortably(const unsigned char* block);

    std::array<uint32_t, 8> m_state;
    std::array<unsigned char, 64> m_buffer{};
    size_t m_buffered = 0;
    uint64_t m_length = 0;
};

std::string sha256Hex(std::string_view bytes);

} // namespace pondus
