/*
 * Checks the CRC-32 class against published check values and against a slow bitwise computation
 * that shares no code with it. Long inputs are fed whole, split in two, in uneven pieces and from
 * shifted start addresses, and must give the same result each time. Two ways of joining are
 * covered: Update carries the previous value into the next piece, while Combine merges values that
 * were each computed from zero.
 */
#include "crypto/crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "test_content.h"

namespace {

// Bit by bit, straight from the definition: no table at all.
uint32_t BitwiseCrc(const uint8_t* data, size_t length, uint32_t previous) {
    // The inversion here undoes the one on return, so a finished CRC can be passed back in to
    // continue, and a length of 0 returns previous unchanged.
    uint32_t crc = ~previous;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

class Crc32Test : public ::testing::Test {
protected:
    Crc32 crc;
};

TEST_F(Crc32Test, KnownValues) {
    struct Case {
        const char* text;
        uint32_t expected;
    };
    const Case cases[] = {
        {"", 0u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, crc.Compute(c.text, std::strlen(c.text))) << '"' << c.text << '"';
}

TEST_F(Crc32Test, EmptyUpdateKeepsThePreviousValue) {
    // A null pointer is allowed when the length is 0.
    EXPECT_EQ(0u, crc.Update(nullptr, 0, 0));
    EXPECT_EQ(0xCBF43926u, crc.Update("", 0, 0xCBF43926u));
}

TEST_F(Crc32Test, EverySplitPointOfAShortBuffer) {
    // Long enough that both parts cross the sixteen-byte steps at every offset.
    const std::vector<uint8_t> data = MakeData(DataKind::kRandom, 61, 1);
    const uint32_t whole = crc.Compute(data.data(), data.size());
    // The whole is checked first, as the splits below are compared only with it. Splits 0 and 61
    // leave one part empty.
    ASSERT_EQ(BitwiseCrc(data.data(), data.size(), 0), whole);
    for (size_t split = 0; split <= data.size(); ++split) {
        uint32_t first = crc.Compute(data.data(), split);
        EXPECT_EQ(whole, crc.Update(data.data() + split, data.size() - split, first)) << "split " << split;
    }
}

TEST_F(Crc32Test, LongBuffersAtEveryAlignmentMatchTheBitwiseDefinition) {
    // The 16 spare bytes keep the longest length inside the buffer at offset 15.
    const std::vector<uint8_t> data = MakeData(DataKind::kRandom, 3 * 65536 + 16, 2);
    const size_t lengths[] = {1, 7, 8, 9, 15, 16, 17, 31, 4095, 65536, 3 * 65536};
    for (size_t offset = 0; offset < 16; ++offset) {
        for (size_t length : lengths) {
            const uint8_t* start = data.data() + offset;
            // A nonzero previous value shows that the starting state enters the result at each
            // length.
            EXPECT_EQ(BitwiseCrc(start, length, 0x12345678u), crc.Update(start, length, 0x12345678u))
                << "offset " << offset << " length " << length;
        }
    }
}

TEST_F(Crc32Test, UpdateInManyUnevenPiecesEqualsOneCall) {
    const std::vector<uint8_t> data = MakeData(DataKind::kRandom, 1 << 20, 3);
    std::mt19937 random(4);
    uint32_t running = 0;
    size_t done = 0;
    while (done < data.size()) {
        // A piece may be 0 bytes long; it must leave the running value alone, and the loop goes on
        // with the next draw.
        size_t piece = std::min<size_t>(random() % 5000, data.size() - done);
        running = crc.Update(data.data() + done, piece, running);
        done += piece;
    }
    EXPECT_EQ(BitwiseCrc(data.data(), data.size(), 0), running);
}

// Pieces checked apart and joined in order give the CRC of the whole, for
// empty pieces, single bytes, every length around the byte-power steps and
// pieces longer than a block.
TEST_F(Crc32Test, CombineJoinsPiecesCheckedApart) {
    const std::vector<uint8_t> data = MakeData(DataKind::kRandom, (1 << 21) + 5, 5);
    const size_t lengths[] = {0, 1, 2, 3, 7, 8, 255, 256, 257, 4096, 65535, 1 << 20, (1 << 21) + 5};
    for (size_t second : lengths) {
        for (size_t first : {size_t(0), size_t(1), size_t(1000)}) {
            // The longest second piece fills the data by itself, so it is tested only with an
            // empty first piece.
            if (first + second > data.size()) continue;
            const uint32_t a = crc.Compute(data.data(), first);
            const uint32_t b = crc.Compute(data.data() + first, second);
            // Combine is given the length of the second piece only; the first enters through its
            // CRC alone.
            EXPECT_EQ(BitwiseCrc(data.data(), first + second, 0), Crc32::Combine(a, b, second))
                << "first " << first << " second " << second;
        }
    }
    // Many uneven pieces joined one after the other.
    std::mt19937 random(6);
    // Zero is the CRC of no bytes, so the first join must return that piece's own CRC.
    uint32_t joined = 0;
    size_t done = 0;
    while (done < data.size()) {
        const size_t piece = std::min<size_t>(random() % 70000, data.size() - done);
        joined = Crc32::Combine(joined, crc.Compute(data.data() + done, piece), piece);
        done += piece;
    }
    EXPECT_EQ(BitwiseCrc(data.data(), data.size(), 0), joined);
}

}  // namespace
