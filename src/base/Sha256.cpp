/*
 * Computes SHA-256 digests as lowercase hex. update collects input into 64-byte blocks and hands
 * whole blocks to compress. compress uses the processor's SHA instructions when both the build and
 * the processor have them, and the portable rounds otherwise; both paths update the same
 * eight-word state. hexDigest pads the message, feeds the padding through update and reads out the
 * state, which ends the hash. sha256Hex does all three steps for one byte string.
 */
#include "base/Sha256.h"

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
// Only x86-64 builds with GCC or Clang can reach cpuid and the SHA intrinsics; other builds use
// the portable rounds alone.
#define PONDUS_SHA_EXTENSIONS 1
#endif

namespace pondus {

namespace {

// One constant for each of the 64 rounds, added to that round's message word.
constexpr uint32_t roundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t rotateRight(uint32_t value, int bits) {
    // Callers pass between 2 and 25 bits, so neither shift reaches 32.
    return (value >> bits) | (value << (32 - bits));
}

#ifdef PONDUS_SHA_EXTENSIONS

// The processor's SHA extensions hash a send's files several times faster
// than the portable rounds; every x86 processor since about 2017 has them.
bool hasShaExtensions() {
    unsigned int a, b, c, d;
    // Leaf 1 reports SSSE3 and SSE4.1, which the byte shuffle and the blends need; leaf 7, subleaf
    // 0, reports SHA in EBX.
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSE4_1) || !(c & bit_SSSE3))
        return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_SHA);
}

// The state is kept as the instructions want it, ABEF and CDGH, while the
// blocks are hashed, and put back in order A to H at the end.
__attribute__((target("sha,sse4.1,ssse3"))) void
compressWithShaExtensions(uint32_t* state, const unsigned char* data, size_t blocks) {
    // Reverses the bytes of each 32-bit word, since SHA-256 reads its words big-endian and the
    // load is little-endian.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    // These shuffles move the state from A to H order into the ABEF and CDGH layout that the
    // rounds instructions take.
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; blocks > 0; --blocks, data += 64) {
        __m128i savedAbef = abef;
        __m128i savedCdgh = cdgh;
        __m128i words[4];
        for (int group = 0; group < 16; ++group) {
            __m128i w;
            if (group < 4) {
                w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * group));
                w = _mm_shuffle_epi8(w, byteSwap);
            } else {
                // words holds the sixteen words before this group, four to an entry.
                __m128i t = _mm_sha256msg1_epu32(words[group % 4], words[(group + 1) % 4]);
                // Together with msg1 above and msg2 below, this adds the words seven back, giving
                // four new schedule words from the last sixteen.
                t = _mm_add_epi32(
                    t, _mm_alignr_epi8(words[(group + 3) % 4], words[(group + 2) % 4], 4));
                w = _mm_sha256msg2_epu32(t, words[(group + 3) % 4]);
            }
            words[group % 4] = w;
            __m128i k = _mm_add_epi32(
                w, _mm_loadu_si128(reinterpret_cast<const __m128i*>(roundConstants + 4 * group)));
            // Each rnds2 runs two rounds on the low two sums of k, and the second call takes the
            // upper two through the 0x0E shuffle. Each group therefore runs four of the 64 rounds.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(k, 0x0E));
        }
        // Adds the block's starting state back, as the portable path does at its end.
        abef = _mm_add_epi32(abef, savedAbef);
        cdgh = _mm_add_epi32(cdgh, savedCdgh);
    }
    // Returns from the ABEF and CDGH layout to A to H order before storing.
    __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

#endif

} // namespace

// The SHA-256 initial hash values.
Sha256::Sha256()
    : m_state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::compress(const unsigned char* blocks, size_t count) {
#ifdef PONDUS_SHA_EXTENSIONS
    // The processor is checked once, on the first call, and every later call takes the same path.
    static const bool extensions = hasShaExtensions();
    if (extensions) {
        compressWithShaExtensions(m_state.data(), blocks, count);
        return;
    }
#endif
    for (size_t i = 0; i < count; ++i)
        compressPortably(blocks + 64 * i);
}

void Sha256::compressPortably(const unsigned char* block) {
    uint32_t w[64];
    // Each message word is four bytes, most significant first.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 |
               uint32_t(block[4 * i + 2]) << 8 | uint32_t(block[4 * i + 3]);
    // Expands the sixteen block words into the 64-word schedule, building each new word from the
    // words 16, 15, 7 and 2 places back.
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = rotateRight(w[i - 15], 7) ^ rotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = rotateRight(w[i - 2], 17) ^ rotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
    // The rounds run on copies of the state. The unsigned sums wrap modulo 2^32, which SHA-256
    // relies on.
    for (int i = 0; i < 64; ++i) {
        uint32_t s1 = rotateRight(e, 6) ^ rotateRight(e, 11) ^ rotateRight(e, 25);
        uint32_t choice = (e & f) ^ (~e & g);
        uint32_t t1 = h + s1 + choice + roundConstants[i] + w[i];
        uint32_t s0 = rotateRight(a, 2) ^ rotateRight(a, 13) ^ rotateRight(a, 22);
        uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        uint32_t t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding the copies back chains this block onto the hash so far.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    m_state[5] += f;
    m_state[6] += g;
    m_state[7] += h;
}

void Sha256::update(std::string_view bytes) {
    // The length is counted in bytes, and hexDigest turns it into bits.
    m_length += bytes.size();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t size = bytes.size();
    while (size > 0) {
        // With nothing buffered, whole blocks go straight from the input to compress without
        // copying.
        if (m_buffered == 0 && size >= 64) {
            size_t blocks = size / 64;
            compress(data, blocks);
            data += 64 * blocks;
            size -= 64 * blocks;
            continue;
        }
        // Otherwise the buffer is filled first. With 10 bytes buffered, 100 new bytes put 54 in,
        // compress that block and leave 46 buffered.
        size_t take = std::min(size, 64 - m_buffered);
        std::copy(data, data + take, m_buffer.begin() + long(m_buffered));
        m_buffered += take;
        data += take;
        size -= take;
        if (m_buffered == 64) {
            compress(m_buffer.data(), 1);
            m_buffered = 0;
        }
    }
}

std::string Sha256::hexDigest() {
    uint64_t bitLength = m_length * 8;
    // The padding is a 0x80 byte, zeros, then the bit length in eight big-endian bytes. 72 bytes
    // is the most this needs, reached with 56 bytes buffered.
    unsigned char padding[72] = {0x80};
    // Pads to 56 bytes past a block boundary. With 3 buffered, padLength is 53, giving one 64-byte
    // block with the length. With 60 buffered, padLength is 60, giving two blocks, since the
    // length no longer fits after byte 60.
    size_t padLength = (m_buffered < 56 ? 56 : 120) - m_buffered;
    for (int i = 0; i < 8; ++i)
        padding[padLength + size_t(i)] = static_cast<unsigned char>(bitLength >> (56 - 8 * i));
    // Feeding the padding through update also changes the length and the state, so the object is
    // finished after this call.
    update(std::string_view(reinterpret_cast<const char*>(padding), padLength + 8));
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // Each state word gives eight hex digits, high nibble first.
    for (uint32_t word : m_state)
        for (int shift = 28; shift >= 0; shift -= 4)
            hex += digits[(word >> shift) & 0xf];
    return hex;
}

std::string sha256Hex(std::string_view bytes) {
    Sha256 hash;
    hash.update(bytes);
    return hash.hexDigest();
}

} // namespace pondus
