/*
 * Each block is a pure function of kind, length and seed, because the random kinds draw from a
 * TestRandom built from that seed. MakeData picks the construction, hands text and binary to
 * helpers that start their own generator, and builds periodic data through Repeat. Adding,
 * dropping or reordering a draw changes the bytes that follow it, and so the input of the tests
 * that use that kind.
 */
#include "test_data.h"

namespace {

const char* const kWords[] = {"the",     "block", "codec",  "sorts", "rotations", "of",
                              "a",       "piece", "and",    "codes", "its",       "last",
                              "column",  "with",  "models", "range", "coder",     "archive",
                              "stored",  "when",  "it",     "does",  "not",       "shrink",
                              "#include", "<vector>", "int", "return", "0;", "{", "}", "\n"};

Bytes MakeText(uint32_t length, uint32_t seed) {
    TestRandom random(seed);
    Bytes out;
    out.reserve(length);
    while (out.size() < length) {
        const char* word = kWords[random.Below(sizeof(kWords) / sizeof(kWords[0]))];
        // A word is cut at length, and the separator below is added just when there is room, so
        // the result has exactly length bytes.
        for (const char* p = word; *p && out.size() < length; ++p) out.push_back(uint8_t(*p));
        if (out.size() < length) out.push_back(random.Below(9) == 0 ? '\n' : ' ');
    }
    return out;
}

// Looks like machine code and tables: small integers, repeated opcodes and
// little-endian addresses.
Bytes MakeBinary(uint32_t length, uint32_t seed) {
    TestRandom random(seed);
    Bytes out;
    out.reserve(length);
    uint32_t address = 0x401000;
    while (out.size() < length) {
        switch (random.Below(4)) {
            case 0:
                out.push_back(0x8B);
                out.push_back(uint8_t(0x40 + random.Below(8)));
                break;
            case 1:
                // The address grows by 0 to 63 a time, so its upper bytes seldom change. It is
                // stored low byte first: 0x401000 gives 00 10 40 00.
                address += random.Below(64);
                for (int i = 0; i < 4; ++i) out.push_back(uint8_t(address >> (8 * i)));
                break;
            case 2: out.push_back(0); break;
            default: out.push_back(uint8_t(random.Below(256)));
        }
    }
    // One round can append four bytes and overshoot by up to three: with length 5 and four bytes
    // present, an address makes eight, and the last three are cut off.
    out.resize(length);
    return out;
}

}  // namespace

Bytes MakeData(DataKind kind, uint32_t length, uint32_t seed) {
    TestRandom random(seed);
    Bytes out(length);
    switch (kind) {
        case DataKind::kRandom:
            for (auto& b : out) b = uint8_t(random.Next() >> 24);
            return out;
        case DataKind::kText: return MakeText(length, seed);
        case DataKind::kBinary: return MakeBinary(length, seed);
        case DataKind::kAllEqual:
            for (auto& b : out) b = uint8_t(0x61 + seed);
            return out;
        case DataKind::kPeriodic: {
            // Periods run from 7 to 56 bytes; seed 1 gives 8.
            Bytes pattern(7 + seed % 50);
            for (auto& b : pattern) b = uint8_t(random.Next() >> 24);
            return Repeat(pattern, length);
        }
        case DataKind::kSmallAlphabet:
            for (auto& b : out) b = uint8_t('a' + random.Below(3));
            return out;
    }
    return out;
}

const char* DataKindName(DataKind kind) {
    switch (kind) {
        case DataKind::kRandom: return "random";
        case DataKind::kText: return "text";
        case DataKind::kBinary: return "binary";
        case DataKind::kAllEqual: return "all-equal";
        case DataKind::kPeriodic: return "periodic";
        case DataKind::kSmallAlphabet: return "small-alphabet";
    }
    return "?";
}

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Repeat(const Bytes& pattern, uint32_t length) {
    Bytes out(length);
    // The pattern must not be empty unless length is 0, since the index is taken modulo its size.
    for (uint32_t i = 0; i < length; ++i) out[i] = pattern[i % pattern.size()];
    return out;
}
