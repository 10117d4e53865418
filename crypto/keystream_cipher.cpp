#include "crypto/keystream_cipher.h"

#include <cstring>

#include "crypto/format_constants.h"

namespace {

const int kStateWords = 624;

inline uint32_t RotateLeft(uint32_t value, uint32_t bits) {
    return (value << bits) | (value >> ((32u - bits) & 31u));
}

// A rotation count from 0 to 31 drawn from all 32 bits of two outputs.
inline uint32_t RotationFrom(uint32_t a, uint32_t b) {
    uint32_t t = a ^ b;
    t ^= t >> 16;
    return (t ^ (t >> 8)) & 31u;
}

// A key byte as a word: sign-extended, then its low byte spread upwards, so a
// byte below 0x80 fills all four bytes and one from 0x80 up keeps itself in
// the lowest byte with all ones above.
inline uint32_t KeyByteWord(char c) {
    uint32_t v = static_cast<unsigned char>(c);
    if (v & 0x80u) v |= 0xFFFFFF00u;
    v |= v << 8;
    v |= v << 16;
    return v;
}

// XORs the four bytes of word into p, least significant byte first.
inline void XorWord(uint8_t* p, uint32_t word) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint32_t data;
    std::memcpy(&data, p, 4);
    data ^= word;
    std::memcpy(p, &data, 4);
#else
    for (int i = 0; i < 4; ++i) p[i] ^= static_cast<uint8_t>(word >> (8 * i));
#endif
}

inline void XorTwoWords(uint8_t* p, uint32_t first, uint32_t second) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t data;
    std::memcpy(&data, p, 8);
    data ^= static_cast<uint64_t>(first) | (static_cast<uint64_t>(second) << 32);
    std::memcpy(p, &data, 8);
#else
    XorWord(p, first);
    XorWord(p + 4, second);
#endif
}

}  // namespace

KeystreamCipher::KeystreamCipher() { Reset(); }

void KeystreamCipher::SetKey(const std::string& key) {
    uint32_t mixed[kStateWords] = {};
    const size_t length = key.size();
    for (size_t i = 0; i < length; ++i) {
        uint32_t& slot = mixed[(i + 1) % kStateWords];
        slot = KeyByteWord(key[i]) ^ (slot << 8);
    }
    const size_t used = length + 1 < static_cast<size_t>(kStateWords) ? length + 1 : kStateWords;

    uint32_t words[kStateWords];
    Mt19937::SeedWords(kCipherSeed, words);
    for (size_t i = 0; i < static_cast<size_t>(kStateWords); ++i) words[i] ^= mixed[i % used];
    SeedArray(words, kStateWords);
}

void KeystreamCipher::SeedArray(const uint32_t* words, uint32_t count) {
    count_ = 0;
    generator_.SeedArray(words, count);
}

void KeystreamCipher::Seed(uint32_t seed) {
    count_ = 0;
    generator_.Seed(seed);
}

void KeystreamCipher::Reset() {
    count_ = 0;
    generator_.Seed(kCipherSeed);
}

inline uint32_t KeystreamCipher::NextWord() {
    uint32_t spare[8];
    const uint32_t* g = generator_.NextEight(spare);
    uint32_t word = RotateLeft(g[0] ^ g[2], RotationFrom(g[1], g[3]));
    return word ^ RotateLeft(g[4] ^ g[6], RotationFrom(g[5], g[7]));
}

void KeystreamCipher::Encrypt(void* buffer, size_t length) {
    uint8_t* p = static_cast<uint8_t*>(buffer);
    // Finish the word a previous call left part-used.
    while (length > 0 && (count_ & 3u) != 0) {
        *p++ ^= static_cast<uint8_t>(word_ >> (8 * (count_ & 3u)));
        ++count_;
        --length;
    }
    // Whole words, two at a time where possible. The count only matters
    // modulo four from here on, and wrapping at 2^32 keeps that.
    count_ += static_cast<uint32_t>(length);
    uint32_t word = word_;
    while (length >= 8) {
        uint32_t first = NextWord();
        word = NextWord();
        XorTwoWords(p, first, word);
        p += 8;
        length -= 8;
    }
    if (length >= 4) {
        word = NextWord();
        XorWord(p, word);
        p += 4;
        length -= 4;
    }
    // The start of a new word for the last one to three bytes.
    if (length > 0) {
        word = NextWord();
        for (size_t i = 0; i < length; ++i) p[i] ^= static_cast<uint8_t>(word >> (8 * i));
    }
    word_ = word;
}
