// Deterministic test contents of several kinds: the same bytes for the same
// kind, length and seed, on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

enum class DataKind {
    kRandom,
    kText,
    kBinary,
    kAllEqual,
    kPeriodic,
    kSmallAlphabet,
    // Compresses somewhat: words with CR LF, short runs and noise.
    kMixed,
    // Text-like with long runs, noise and long repeats of what came before:
    // the codec's pre-pass, transform and both coded forms all get work.
    kMixedWithRepeats,
};

// length bytes of the given kind, the same for the same seed.
Bytes MakeData(DataKind kind, size_t length, uint32_t seed = 1);
const char* DataKindName(DataKind kind);
Bytes BytesOf(const std::string& text);
// period bytes of random data repeated up to length.
Bytes Repeat(const Bytes& pattern, size_t length);

// A small deterministic generator (xorshift) for test data.
class TestRandom {
public:
    explicit TestRandom(uint32_t seed) : TestRandom(seed, 0x9E3779B9u) {}
    // A sequence of its own for each offset (generators that must keep the
    // bytes earlier tests were written against).
    TestRandom(uint32_t seed, uint32_t offset) : state_(seed * 2654435761u + offset) {}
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
