#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "codec/suffix_array.h"
#include "test_content.h"

namespace {

// The oracle: suffix starts sorted by a plain comparison, a suffix that is
// a prefix of another first.
std::vector<uint32_t> SortSuffixes(const Bytes& text) {
    std::vector<uint32_t> order(text.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return std::lexicographical_compare(text.begin() + a, text.end(), text.begin() + b, text.end());
    });
    return order;
}

// The least rotation of a block by trying every start.
uint32_t LeastRotationStart(const Bytes& block) {
    const uint32_t n = uint32_t(block.size());
    uint32_t best = 0;
    for (uint32_t s = 1; s < n; ++s) {
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t x = block[(s + i) % n], y = block[(best + i) % n];
            if (x != y) {
                if (x < y) best = s;
                break;
            }
        }
    }
    return best;
}

class SuffixArrayTest : public ::testing::Test {
protected:
    std::vector<uint32_t> Build(const Bytes& text) {
        Prepare(text.size());
        std::vector<uint32_t> suffixes(text.size());
        BuildSuffixArray(text.data(), uint32_t(text.size()), suffixes.data(), Space());
        return suffixes;
    }

    // The Lyndon word that is the least rotation of block, given as the
    // doubled block and the start.
    std::vector<uint32_t> BuildLyndon(const Bytes& block, uint32_t start, bool* direct) {
        Prepare(block.size());
        Bytes doubled = block;
        doubled.insert(doubled.end(), block.begin(), block.end());
        std::vector<uint32_t> suffixes(block.size());
        *direct = BuildLyndonSuffixArray(doubled.data(), uint32_t(block.size()), uint32_t(block.size()), start,
                                         suffixes.data(), Space());
        return suffixes;
    }

    void Prepare(size_t n) {
        counts_.assign(n + 1, 0);
        buckets_.assign(n + 1, 0);
        types_.assign(4 * n + 4, 0);
        byteBuckets_.assign(512, 0);
    }
    SuffixArraySpace Space() {
        return SuffixArraySpace{counts_.data(), buckets_.data(), types_.data(), byteBuckets_.data()};
    }

    std::vector<uint32_t> counts_, buckets_, byteBuckets_;
    std::vector<uint8_t> types_;
};

TEST_F(SuffixArrayTest, SmallTexts) {
    EXPECT_EQ(Build(BytesOf("banana")), (std::vector<uint32_t>{5, 3, 1, 0, 4, 2}));
    EXPECT_EQ(Build(BytesOf("a")), (std::vector<uint32_t>{0}));
    EXPECT_EQ(Build(BytesOf("aaaa")), (std::vector<uint32_t>{3, 2, 1, 0}));
    EXPECT_EQ(Build(BytesOf("ba")), (std::vector<uint32_t>{1, 0}));
    const Bytes mississippi = BytesOf("mississippi");
    EXPECT_EQ(Build(mississippi), SortSuffixes(mississippi));
}

// Every kind at lengths around the reduced string's recursion, with names
// that repeat (periodic, small alphabet) and that do not (random).
TEST_F(SuffixArrayTest, MatchesSortedSuffixes) {
    const DataKind kinds[] = {DataKind::kRandom, DataKind::kText, DataKind::kBinary, DataKind::kAllEqual,
                              DataKind::kPeriodic, DataKind::kSmallAlphabet, DataKind::kMixedWithRepeats};
    for (DataKind kind : kinds) {
        for (uint32_t length : {2u, 3u, 5u, 17u, 64u, 255u, 1000u, 4099u, 20000u}) {
            const Bytes text = MakeData(kind, length, length + 7);
            EXPECT_EQ(Build(text), SortSuffixes(text)) << DataKindName(kind) << " " << length;
        }
    }
}

// The least rotation of a primitive block is a Lyndon word: its suffixes,
// sorted directly as rotations or by the general construction for very
// repetitive words, come out as the plain sort has them.
TEST_F(SuffixArrayTest, LyndonWordsBothWays) {
    struct Case {
        const char* what;
        Bytes block;
        bool direct;
    };
    Bytes nearPeriodic = Repeat(BytesOf("ab"), 2000);
    nearPeriodic[1001] = 'c';
    Bytes nearPattern = Repeat(MakeData(DataKind::kSmallAlphabet, 100, 4), 3000);
    nearPattern[1777] ^= 1;
    // Three copies of a long random run: rotations tied for its whole length
    // would be compared byte by byte, so the general construction takes it.
    Bytes longRepeats = Repeat(MakeData(DataKind::kBinary, 30000, 7), 90000);
    longRepeats[45000] ^= 1;
    const Case cases[] = {
        {"text", MakeData(DataKind::kText, 20000, 3), true},
        {"binary", MakeData(DataKind::kBinary, 20000, 5), true},
        {"mixed", MakeData(DataKind::kMixedWithRepeats, 20000, 6), true},
        {"two-byte period with one change", nearPeriodic, false},
        {"100-byte period with one change", nearPattern, false},
        {"three copies of a 30000-byte run", longRepeats, false},
    };
    for (const Case& c : cases) {
        const uint32_t start = LeastRotationStart(c.block);
        Bytes word(c.block.begin() + start, c.block.end());
        word.insert(word.end(), c.block.begin(), c.block.begin() + start);
        bool direct = false;
        EXPECT_EQ(BuildLyndon(c.block, start, &direct), SortSuffixes(word)) << c.what;
        EXPECT_EQ(direct, c.direct) << c.what;
    }
}

}  // namespace
