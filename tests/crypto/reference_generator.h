// Straightforward models the tests compare the library against: MT19937 as
// the 1998 reference writes it (one word per call, the state regenerated when
// used up), and the keystream of a key string derived step by step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ReferenceMt {
public:
    explicit ReferenceMt(uint32_t seed) {
        mt_[0] = seed;
        for (int i = 1; i < 624; ++i) mt_[i] = 69069u * mt_[i - 1];
        mti_ = 624;
    }
    explicit ReferenceMt(const std::vector<uint32_t>& state) {
        for (int i = 0; i < 624; ++i) mt_[i] = state[i];
        mti_ = 624;
    }

    uint32_t Next() {
        static const uint32_t mag01[2] = {0u, 0x9908b0dfu};
        if (mti_ >= 624) {
            int kk;
            uint32_t y;
            for (kk = 0; kk < 624 - 397; kk++) {
                y = (mt_[kk] & 0x80000000u) | (mt_[kk + 1] & 0x7fffffffu);
                mt_[kk] = mt_[kk + 397] ^ (y >> 1) ^ mag01[y & 1];
            }
            for (; kk < 623; kk++) {
                y = (mt_[kk] & 0x80000000u) | (mt_[kk + 1] & 0x7fffffffu);
                mt_[kk] = mt_[kk + (397 - 624)] ^ (y >> 1) ^ mag01[y & 1];
            }
            y = (mt_[623] & 0x80000000u) | (mt_[0] & 0x7fffffffu);
            mt_[623] = mt_[396] ^ (y >> 1) ^ mag01[y & 1];
            mti_ = 0;
        }
        uint32_t y = mt_[mti_++];
        y ^= (y >> 11);
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        y ^= (y >> 18);
        return y;
    }

private:
    uint32_t mt_[624];
    int mti_;
};

// The generator state a key string gives, derived the long way round.
inline std::vector<uint32_t> ReferenceKeyState(const std::string& key, uint32_t cipherSeed) {
    std::vector<uint32_t> k(624, 0);
    for (size_t i = 0; i < key.size(); ++i) {
        int32_t signedByte = static_cast<int8_t>(key[i]);
        uint32_t v = static_cast<uint32_t>(signedByte);
        v = v | (v << 8);
        v = v | (v << 16);
        size_t j = (i + 1) % 624;
        k[j] = v ^ (k[j] << 8);
    }
    size_t m = key.size() + 1 < 624 ? key.size() + 1 : 624;
    std::vector<uint32_t> state(624);
    uint32_t lcg = cipherSeed;
    for (size_t i = 0; i < 624; ++i) {
        state[i] = lcg ^ k[i % m];
        lcg = 69069u * lcg;
    }
    return state;
}

inline uint32_t ReferenceRotate(uint32_t x, uint32_t r) { return r == 0 ? x : (x << r) | (x >> (32 - r)); }

// length keystream bytes from a generator, one byte at a time.
inline std::vector<uint8_t> ReferenceKeystream(ReferenceMt& mt, size_t length) {
    std::vector<uint8_t> out;
    uint32_t word = 0;
    for (size_t count = 0; count < length; ++count) {
        if (count % 4 == 0) {
            uint32_t g[8];
            for (int i = 0; i < 8; ++i) g[i] = mt.Next();
            uint32_t t = g[1] ^ g[3];
            t = t ^ (t >> 16);
            uint32_t r = (t ^ (t >> 8)) & 31;
            word = ReferenceRotate(g[0] ^ g[2], r);
            uint32_t u = g[5] ^ g[7];
            u = u ^ (u >> 16);
            uint32_t s = (u ^ (u >> 8)) & 31;
            word = word ^ ReferenceRotate(g[4] ^ g[6], s);
        }
        out.push_back(static_cast<uint8_t>(word >> (8 * (count % 4))));
    }
    return out;
}
