/*
 * Hashes a byte stream with SHA-1 in blocks of 64 bytes. Update gathers input in buffer_ and has
 * Transform fold each full block into the five state words, so the split between calls does not
 * matter. Finish pads the tail through the same Update, and HexDigest then renders the state.
 * Reset must come before another message.
 */
#include "crypto/sha1.h"

#include <cstdio>
#include <cstring>

namespace {

// bits must be 1 to 31: a count of 0 would shift right by 32, which is undefined.
inline uint32_t RotateLeft(uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

inline uint32_t LoadBigEndian32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

void StoreBigEndian32(uint32_t value, uint8_t* p) {
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

}  // namespace

void Sha1::Reset() {
    state_[0] = 0x67452301u;
    state_[1] = 0xEFCDAB89u;
    state_[2] = 0x98BADCFEu;
    state_[3] = 0x10325476u;
    state_[4] = 0xC3D2E1F0u;
    bitCountLow_ = 0;
    bitCountHigh_ = 0;
    fill_ = 0;
}

void Sha1::Update(const void* data, size_t length) {
    if (length == 0) return;
    const uint32_t oldLow = bitCountLow_;
    // A low half that comes out smaller has wrapped and carries one; length >> 29 adds the bits
    // that length << 3 loses. One byte after 0xFFFFFFF8 bits gives low 0 and a carry.
    bitCountLow_ += static_cast<uint32_t>(length << 3);
    if (bitCountLow_ < oldLow) ++bitCountHigh_;
    bitCountHigh_ += static_cast<uint32_t>(length >> 29);

    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (length > 0) {
        size_t take = sizeof(buffer_) - fill_;
        if (take > length) take = length;
        std::memcpy(buffer_ + fill_, p, take);
        fill_ += static_cast<uint32_t>(take);
        p += take;
        length -= take;
        if (fill_ == sizeof(buffer_)) {
            Transform();
            fill_ = 0;
        }
    }
}

void Sha1::Finish() {
    uint8_t count[8];
    // Saved before padding, because Update counts the padding bytes too.
    StoreBigEndian32(bitCountHigh_, count);
    StoreBigEndian32(bitCountLow_, count + 4);
    const uint8_t marker = 0x80;
    Update(&marker, 1);
    // Zeros leave eight bytes for the count: a 55-byte message needs none, a 56-byte one spills
    // into a second block and needs 63.
    const uint8_t zero = 0;
    while (fill_ != 56) Update(&zero, 1);
    Update(count, sizeof(count));
}

std::string Sha1::HexDigest() const {
    // Each word's terminator is overwritten by the next word; the last lands in text[40].
    char text[41];
    for (int i = 0; i < 5; ++i)
        std::snprintf(text + 8 * i, 9, "%08x", static_cast<unsigned>(state_[i]));
    return std::string(text, 40);
}

void Sha1::Transform() {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) w[i] = LoadBigEndian32(buffer_ + 4 * i);
    for (int i = 16; i < 80; ++i) w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
    // One round: the five working words shift by one place, a takes the new value.
    auto round = [&](uint32_t f, uint32_t k, uint32_t word) {
        uint32_t next = RotateLeft(a, 5) + f + e + k + word;
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = next;
    };
    for (int i = 0; i < 20; ++i) round((b & c) | (~b & d), 0x5A827999u, w[i]);
    for (int i = 20; i < 40; ++i) round(b ^ c ^ d, 0x6ED9EBA1u, w[i]);
    for (int i = 40; i < 60; ++i) round((b & c) | (b & d) | (c & d), 0x8F1BBCDCu, w[i]);
    for (int i = 60; i < 80; ++i) round(b ^ c ^ d, 0xCA62C1D6u, w[i]);
    // Adding to the old state chains this block to those before it.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
}
