/*
 * Generates test bytes from a seed; MakeData picks the generator for each kind. Most draw from
 * TestRandom, while MakeMixed uses std::mt19937, whose sequence the C++ standard fixes. No state
 * outlives a call. The number and order of the draws shape the result, so one draw more or less
 * changes the bytes after it.
 */
#include "test_content.h"

#include <random>

namespace {

// A word is picked by its index modulo the table's size, so adding, removing or moving one changes
// the text made from a given seed.
const char* const kWords[] = {"the",     "block", "codec",  "sorts", "rotations", "of",
                              "a",       "piece", "and",    "codes", "its",       "last",
                              "column",  "with",  "models", "range", "coder",     "archive",
                              "stored",  "when",  "it",     "does",  "not",       "shrink",
                              "#include", "<vector>", "int", "return", "0;", "{", "}", "\n"};

// Words are followed by a space or, about once in nine, a line feed. The last word is cut where
// length is reached, so the result needs no trimming.
Bytes MakeText(size_t length, uint32_t seed) {
    TestRandom random(seed);
    Bytes out;
    out.reserve(length);
    while (out.size() < length) {
        const char* word = kWords[random.Below(sizeof(kWords) / sizeof(kWords[0]))];
        for (const char* p = word; *p && out.size() < length; ++p) out.push_back(uint8_t(*p));
        if (out.size() < length) out.push_back(random.Below(9) == 0 ? '\n' : ' ');
    }
    return out;
}

// Looks like machine code and tables: small integers, repeated opcodes and
// little-endian addresses.
Bytes MakeBinary(size_t length, uint32_t seed) {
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
                // Addresses only grow, by 0 to 63 each time, so their upper bytes repeat. 0x401000
                // is stored as 00 10 40 00.
                address += random.Below(64);
                for (int i = 0; i < 4; ++i) out.push_back(uint8_t(address >> (8 * i)));
                break;
            case 2: out.push_back(0); break;
            default: out.push_back(uint8_t(random.Below(256)));
        }
    }
    // An address begun one byte before the end runs 3 bytes over.
    out.resize(length);
    return out;
}

// Of 16 choices, 0 to 8 give a word, 9 to 11 a run of 1 to 40 equal bytes and 12 to 15 one random
// byte. Draws are reduced with %, since the standard distributions may give different values in
// different libraries.
Bytes MakeMixed(size_t size, uint32_t seed) {
    Bytes bytes(size);
    std::mt19937 random(seed);
    static const char* const words[] = {"archive ", "block ", "sorting ", "range ", "coder ",
                                        "\r\n", "zirkon ", "pack "};
    size_t i = 0;
    while (i < size) {
        const uint32_t choice = random() % 16;
        if (choice < 9) {
            const char* w = words[random() % 8];
            for (; *w && i < size; ++w) bytes[i++] = static_cast<uint8_t>(*w);
        } else if (choice < 12) {
            const size_t run = 1 + random() % 40;
            const uint8_t value = static_cast<uint8_t>(random());
            for (size_t k = 0; k < run && i < size; ++k) bytes[i++] = value;
        } else {
            bytes[i++] = static_cast<uint8_t>(random());
        }
    }
    return bytes;
}

Bytes MakeMixedWithRepeats(size_t size, uint32_t seed) {
    static const char* const kPieces[] = {"block ", "archive ", "sorted ", "model ", "range ",
                                          "coder\n", "piece ", "{ return 0; }\n", "worker ", "#include "};
    Bytes out;
    out.reserve(size);
    TestRandom random(seed, 12345u);
    while (out.size() < size) {
        // One draw picks the case and also its length, place or piece. For r = 808 the case is 0,
        // the run has 20 + 208 = 228 bytes and its value is 808 >> 8 = 3.
        const uint32_t r = random.Next();
        switch (r % 8) {
            case 0:  // a run
                out.insert(out.end(), 20 + r % 300, static_cast<uint8_t>(r >> 8));
                break;
            case 1:  // noise
                for (int i = 0; i < 64; ++i) out.push_back(static_cast<uint8_t>(random.Next()));
                break;
            case 2:  // a long repeat of what came before
                // Up to 5000 bytes nothing is added and the loop draws again. With 6000 bytes and
                // r = 1002 the copy starts at 2002. The source ends before the old end of out, and
                // indexing stays valid when push_back reallocates.
                if (out.size() > 5000) {
                    const size_t from = out.size() - 5000 + r % 3000;
                    for (size_t i = 0; i < 1500; ++i) out.push_back(out[from + i]);
                }
                break;
            default: {
                const char* piece = kPieces[(r >> 4) % 10];
                while (*piece) out.push_back(static_cast<uint8_t>(*piece++));
            }
        }
    }
    // The pieces above are added whole, so the end may lie past size.
    out.resize(size);
    return out;
}

}  // namespace

Bytes MakeData(DataKind kind, size_t length, uint32_t seed) {
    TestRandom random(seed);
    Bytes out(length);
    switch (kind) {
        case DataKind::kRandom:
            for (auto& b : out) b = uint8_t(random.Next() >> 24);
            return out;
        case DataKind::kText: return MakeText(length, seed);
        case DataKind::kBinary: return MakeBinary(length, seed);
        case DataKind::kAllEqual:
            // The sum is cut to 8 bits: seed 1 gives 0x62, seed 159 gives 0, and seeds 256 apart
            // give the same bytes.
            for (auto& b : out) b = uint8_t(0x61 + seed);
            return out;
        case DataKind::kPeriodic: {
            // The period is 7 to 56 bytes long, 8 for seed 1.
            Bytes pattern(7 + seed % 50);
            for (auto& b : pattern) b = uint8_t(random.Next() >> 24);
            return Repeat(pattern, length);
        }
        case DataKind::kSmallAlphabet:
            for (auto& b : out) b = uint8_t('a' + random.Below(3));
            return out;
        case DataKind::kMixed: return MakeMixed(length, seed);
        case DataKind::kMixedWithRepeats: return MakeMixedWithRepeats(length, seed);
    }
    // Reached only by a value outside the enum, which gets length zero bytes.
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
        case DataKind::kMixed: return "mixed";
        case DataKind::kMixedWithRepeats: return "mixed-with-repeats";
    }
    return "?";
}

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The pattern must not be empty unless length is 0, because its size is the divisor. The last copy
// may be cut: 20 bytes of an 8-byte pattern are two copies and 4 bytes.
Bytes Repeat(const Bytes& pattern, size_t length) {
    Bytes out(length);
    for (size_t i = 0; i < length; ++i) out[i] = pattern[i % pattern.size()];
    return out;
}
