// Deterministic blocks of several kinds for the codec tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

enum class DataKind { kRandom, kText, kBinary, kAllEqual, kPeriodic, kSmallAlphabet };

// length bytes of the given kind, the same for the same seed.
Bytes MakeData(DataKind kind, uint32_t length, uint32_t seed = 1);
const char* DataKindName(DataKind kind);
Bytes BytesOf(const std::string& text);
// period bytes of random data repeated up to length.
Bytes Repeat(const Bytes& pattern, uint32_t length);

// A small deterministic generator (xorshift) for test data.
class TestRandom {
public:
    explicit TestRandom(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    uint32_t Below(uint32_t bound) { return Next() % bound; }

private:
    uint32_t state_;
};
