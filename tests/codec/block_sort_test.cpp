#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "codec/block_codec.h"
#include "codec/block_sort.h"
#include "codec/inverse_transform.h"
#include "codec/long_match.h"
#include "platform/memory_stream.h"
#include "platform/vml_exception.h"
#include "codec_fixture.h"
#include "test_content.h"

namespace {

struct SortResult {
    Bytes lastColumn;
    uint32_t primaryIndex;
};

// The oracle: all rotations sorted by a plain comparison of N bytes, ties in
// ascending start order.
SortResult SortAllRotations(const Bytes& block) {
    const uint32_t n = uint32_t(block.size());
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t x = block[(a + i) % n], y = block[(b + i) % n];
            if (x != y) return x < y;
        }
        return false;
    });
    SortResult result{Bytes(n), 0};
    for (uint32_t i = 0; i < n; ++i) {
        result.lastColumn[i] = block[(order[i] + n - 1) % n];
        if (order[i] == 0) result.primaryIndex = i;
    }
    return result;
}

class BlockSortTest : public ::testing::Test {
protected:
    void SetUp() override {
        const size_t n = kMaxBlockLength;
        rotations_.resize(n);
        scratch_.resize(n);
        groupSize_.resize(n);
        groupDepth_.resize(n);
        pairCounts_.resize(kPairCountEntries);
        literals_.resize(2 * n);
    }

    SortResult Sort(const Bytes& block, bool limitWork = true) {
        BlockSortArrays arrays = {rotations_.data(), scratch_.data(), groupSize_.data(),
                                  groupDepth_.data(), pairCounts_.data()};
        BlockSorter sorter(arrays);
        std::copy(block.begin(), block.end(), literals_.begin());
        SortResult result{Bytes(block.size()), 0};
        result.primaryIndex = sorter.ForwardTransform(literals_.data(), uint32_t(block.size()),
                                                      result.lastColumn.data(), limitWork, &statistics_);
        return result;
    }

    struct Outcome {
        bool noise;
        SortResult sorted;
    };

    // One transform, the codec's or the reference sort's.
    Outcome Run(const Bytes& block, bool limitWork, bool reference) {
        BlockSortArrays arrays = {rotations_.data(), scratch_.data(), groupSize_.data(),
                                  groupDepth_.data(), pairCounts_.data()};
        BlockSorter sorter(arrays);
        std::copy(block.begin(), block.end(), literals_.begin());
        Outcome outcome{false, SortResult{Bytes(block.size()), 0}};
        try {
            const uint32_t n = uint32_t(block.size());
            outcome.sorted.primaryIndex =
                reference ? sorter.ReferenceTransform(literals_.data(), n, outcome.sorted.lastColumn.data(),
                                                      limitWork, &statistics_)
                          : sorter.ForwardTransform(literals_.data(), n, outcome.sorted.lastColumn.data(),
                                                    limitWork, &statistics_);
        } catch (const VmlZRKAddNoise&) {
            outcome.noise = true;
        }
        return outcome;
    }

    // The codec's transform against the reference sort: the same noise
    // decision with the limit, and where a sort finishes the same T and
    // primary index. Returns whether the reference sort raised.
    bool ExpectSameAsReference(const Bytes& block, const std::string& what, bool withoutLimit = true) {
        const Outcome reference = Run(block, true, true);
        const Outcome ours = Run(block, true, false);
        EXPECT_EQ(ours.noise, reference.noise) << what;
        if (!reference.noise && !ours.noise) {
            EXPECT_EQ(ours.sorted.primaryIndex, reference.sorted.primaryIndex) << what;
            EXPECT_EQ(ours.sorted.lastColumn, reference.sorted.lastColumn) << what;
        }
        if (withoutLimit) {
            const Outcome doubling = Run(block, false, true);
            const Outcome suffixes = Run(block, false, false);
            EXPECT_EQ(suffixes.sorted.primaryIndex, doubling.sorted.primaryIndex) << what << " without limit";
            EXPECT_EQ(suffixes.sorted.lastColumn, doubling.sorted.lastColumn) << what << " without limit";
        }
        return reference.noise;
    }

    Bytes Inverse(const SortResult& sorted) {
        Bytes out(sorted.lastColumn.size());
        const InverseTransformTables tables = {rotations_.data(), scratch_.data()};
        InverseTransform(sorted.lastColumn.data(), uint32_t(out.size()), sorted.primaryIndex, tables, out.data());
        return out;
    }

    // The codec's transform with and without the limit and the reference
    // sort both ways must give the oracle's output.
    void ExpectMatchesOracle(const Bytes& block, const std::string& what) {
        const SortResult want = SortAllRotations(block);
        for (bool limitWork : {true, false}) {
            for (bool reference : {false, true}) {
                const Outcome got = Run(block, limitWork, reference);
                ASSERT_FALSE(got.noise) << what;
                ASSERT_EQ(got.sorted.primaryIndex, want.primaryIndex)
                    << what << " limit " << limitWork << " reference " << reference;
                ASSERT_EQ(got.sorted.lastColumn, want.lastColumn)
                    << what << " limit " << limitWork << " reference " << reference;
                ASSERT_EQ(Inverse(got.sorted), block) << what;
            }
        }
    }

    std::vector<uint32_t> rotations_, scratch_, groupSize_, groupDepth_, pairCounts_;
    Bytes literals_;
    BlockStatistics statistics_;
};

TEST_F(BlockSortTest, Banana) {
    const SortResult r = Sort(BytesOf("banana"));
    EXPECT_EQ(r.lastColumn, BytesOf("nnbaaa"));
    EXPECT_EQ(r.primaryIndex, 3u);
    EXPECT_EQ(Inverse(r), BytesOf("banana"));
}

TEST_F(BlockSortTest, TinyBlocks) {
    SortResult one = Sort(BytesOf("q"));
    EXPECT_EQ(one.lastColumn, BytesOf("q"));
    EXPECT_EQ(one.primaryIndex, 0u);
    SortResult three = Sort(BytesOf("aaa"));
    EXPECT_EQ(three.lastColumn, BytesOf("aaa"));
    EXPECT_EQ(three.primaryIndex, 0u);
}

// Two alternating bytes x < y: the even starts first, then the odd ones.
TEST_F(BlockSortTest, TwoBytePeriod) {
    for (uint32_t n : {64u, 66u, 256u, 514u, 4000u}) {
        const Bytes block = Repeat(BytesOf("xy"), n);
        const SortResult r = Sort(block);
        Bytes expected(n / 2, 'y');
        expected.insert(expected.end(), n / 2, 'x');
        EXPECT_EQ(r.lastColumn, expected) << n;
        EXPECT_EQ(r.primaryIndex, 0u) << n;
        EXPECT_EQ(Inverse(r), block) << n;
    }
}

TEST_F(BlockSortTest, MatchesSortedRotations) {
    const DataKind kinds[] = {DataKind::kRandom,   DataKind::kText,     DataKind::kBinary,
                              DataKind::kAllEqual, DataKind::kPeriodic, DataKind::kSmallAlphabet};
    const uint32_t lengths[] = {1, 2, 3, 7, 8, 9, 16, 62, 63, 64, 65, 100, 255, 256, 257, 258, 1000, 2000};
    for (DataKind kind : kinds) {
        for (uint32_t length : lengths) {
            ExpectMatchesOracle(MakeData(kind, length, length),
                                std::string(DataKindName(kind)) + " " + std::to_string(length));
        }
    }
}

// The least rotation is found by skipping the bytes above the least one,
// several at a time; blocks whose bytes are all 128 or more take the
// byte-wise way where that skip needs a byte below 128.
TEST_F(BlockSortTest, BytesAllAboveHalf) {
    for (uint32_t length : {64u, 65u, 300u, 2000u}) {
        for (DataKind kind : {DataKind::kText, DataKind::kSmallAlphabet, DataKind::kPeriodic}) {
            Bytes block = MakeData(kind, length, length);
            for (auto& b : block) b |= 0x80;
            ExpectMatchesOracle(block, std::string(DataKindName(kind)) + " high " + std::to_string(length));
        }
    }
}

// Blocks of 63 and 64 bytes go through the merge sort alone and through the
// radix passes; sharing a long content prefix, both must agree with the
// oracle.
TEST_F(BlockSortTest, BothPathsAroundSixtyFour) {
    Bytes prefix = MakeData(DataKind::kSmallAlphabet, 62, 5);
    for (uint32_t n : {63u, 64u}) {
        Bytes block = prefix;
        block.resize(n, 'a');
        ExpectMatchesOracle(block, std::to_string(n));
    }
}

TEST_F(BlockSortTest, TiedGroupsAroundTheMergeSortLimit) {
    for (uint32_t count : {255u, 256u, 257u, 600u, 2000u}) {
        for (uint32_t shared : {0u, 3u, 40u}) {
            ExpectMatchesOracle(MotifBlock(count, shared, count + shared),
                                std::to_string(count) + " copies, " + std::to_string(shared));
        }
    }
}

// Identical rotations in large groups run the refinement down to the last
// byte.
TEST_F(BlockSortTest, PeriodicBlocksWithLargeGroups) {
    ExpectMatchesOracle(Repeat(BytesOf("abcab"), 1500), "period 5");
    ExpectMatchesOracle(Repeat(BytesOf("zzzzzzzzzy"), 2700), "period 10");
    Bytes almost = Repeat(BytesOf("ab"), 1200);
    almost[777] = 'c';
    ExpectMatchesOracle(almost, "period 2 with one change");
}

TEST_F(BlockSortTest, StatisticsOfTheOutput) {
    const SortResult r = Sort(BytesOf("banana"));  // T = nnbaaa
    EXPECT_EQ(statistics_.length, 6u);
    EXPECT_EQ(statistics_.repeatCount, 3u);  // n, a, a
    EXPECT_EQ(statistics_.histogram['a'], 3u);
    EXPECT_EQ(statistics_.histogram['n'], 2u);
    Bytes zeros(5, 0);
    Sort(zeros);
    EXPECT_EQ(statistics_.repeatCount, 5u);  // the byte before T[0] counts as 0
    EXPECT_DOUBLE_EQ(statistics_.RunFraction(), 1.0);
    EXPECT_DOUBLE_EQ(statistics_.HistogramDeviation(), 16.0);
}

TEST_F(BlockSortTest, InverseOfEveryKind) {
    const DataKind kinds[] = {DataKind::kRandom, DataKind::kText, DataKind::kBinary};
    for (DataKind kind : kinds) {
        const Bytes block = MakeData(kind, 300000, 9);
        const SortResult limited = Sort(block, true);
        EXPECT_EQ(Inverse(limited), block) << DataKindName(kind);
        const SortResult unlimited = Sort(block, false);
        EXPECT_EQ(unlimited.lastColumn, limited.lastColumn) << DataKindName(kind);
        EXPECT_EQ(unlimited.primaryIndex, limited.primaryIndex) << DataKindName(kind);
    }
}

// The perturbed repeated pattern that the codec sorts after the limit: the
// unlimited sort agrees with the limited one's algorithm where that one
// finishes, so here it is checked against the sorted-rotations order of a
// piece small enough for the oracle.
TEST_F(BlockSortTest, PerturbedPatternWithoutLimit) {
    Bytes block = Repeat(MakeData(DataKind::kSmallAlphabet, 100, 2), 6000);
    for (uint32_t k = 0; k < block.size(); k += 1023) block[k] ^= uint8_t(k);
    ExpectMatchesOracle(block, "perturbed");
}

// Of a 100-byte pattern (1 MiB is no multiple of it: no two rotations are
// identical) and of a 128-byte one (1 MiB holds 8192 copies, identical
// rotations whose common lengths are measured up to the end of the doubled
// block and no further).
TEST_F(BlockSortTest, RepeatedPatternReachesTheWorkLimit) {
    for (uint32_t period : {100u, 128u}) {
        const Bytes block = Repeat(MakeData(DataKind::kRandom, period, 3), kMaxBlockLength);
        EXPECT_THROW(Sort(block, true), VmlZRKAddNoise) << period;
    }
}

TEST_F(BlockSortTest, NoLimitWithoutTheMask) {
    // Slow enough to pass the limit several times over, but small enough
    // to finish: identical rotations refined down to their last byte.
    const Bytes block = Repeat(BytesOf("ab"), 8000);
    EXPECT_THROW(Sort(block, true), VmlZRKAddNoise);
    const SortResult r = Sort(block, false);
    Bytes expected(4000, 'b');
    expected.insert(expected.end(), 4000, 'a');
    EXPECT_EQ(r.lastColumn, expected);
    EXPECT_EQ(r.primaryIndex, 0u);
}

// Blocks like the codec's: the literal streams the pre-pass leaves of
// several kinds of content, long repeats included.
TEST_F(BlockSortTest, SameAsTheReferenceOnLiteralStreams) {
    const DataKind kinds[] = {DataKind::kText, DataKind::kBinary, DataKind::kMixed, DataKind::kMixedWithRepeats,
                              DataKind::kRandom};
    std::vector<int32_t> positions(kPositionTableEntries);
    for (DataKind kind : kinds) {
        const Bytes block = MakeData(kind, 700000, 21);
        MemoryStream side;
        ASSERT_TRUE(side.Allocate(uint32_t(block.size())));
        bool complete = false;
        Bytes literals(block.size());
        const uint32_t n = LongMatchPrepass(positions.data())
                               .Encode(block.data(), uint32_t(block.size()), literals.data(), &side, &complete);
        literals.resize(n);
        EXPECT_FALSE(ExpectSameAsReference(literals, DataKindName(kind))) << DataKindName(kind);
    }
}

// Periodic blocks of many periods (the block a power of a shorter string,
// or not quite when the length is no multiple), near-periodic ones with one
// changed byte, and lengths around the radix passes' minimum: the noise
// decision and the output agree, whether or not the reference sort gives
// up.
TEST_F(BlockSortTest, SameAsTheReferenceOnRepetitiveBlocks) {
    int noisy = 0;
    for (uint32_t period : {1u, 2u, 3u, 7u, 100u, 256u, 257u}) {
        const Bytes pattern = MakeData(DataKind::kRandom, period, period);
        for (uint32_t length : {period * 24, period * 24 + 1, 6000u}) {
            const Bytes block = Repeat(pattern, length);
            const std::string what = "period " + std::to_string(period) + " length " + std::to_string(length);
            noisy += ExpectSameAsReference(block, what);
            Bytes changed = block;
            changed[length / 3] ^= 0x40;
            noisy += ExpectSameAsReference(changed, what + " one change");
        }
    }
    EXPECT_GT(noisy, 0);  // some reach the work limit, so both decisions are checked
    for (uint32_t n : {63u, 64u, 65u}) {
        ExpectSameAsReference(MakeData(DataKind::kSmallAlphabet, n, n), std::to_string(n) + " bytes");
        ExpectSameAsReference(Bytes(n, 'z'), std::to_string(n) + " equal bytes");
    }
    for (uint32_t count : {256u, 257u}) {
        ExpectSameAsReference(MotifBlock(count, 40, count), std::to_string(count) + " tied rotations");
    }
    // Small groups of identical rotations past the limit: of three the
    // sorter raises, of two (never checked) it finishes.
    EXPECT_TRUE(ExpectSameAsReference(Repeat(MakeData(DataKind::kRandom, 7000, 7), 21000), "three copies"));
    EXPECT_FALSE(ExpectSameAsReference(Repeat(MakeData(DataKind::kRandom, 12000, 8), 24000), "two copies"));
}

// A 1 MiB block of one 100-byte pattern: the reference sort gives up, so
// does the codec's transform; without the limit the suffix sort orders the
// copies of each rotation of the pattern by ascending start.
TEST_F(BlockSortTest, RepeatedPatternWithoutLimit) {
    const Bytes pattern = MakeData(DataKind::kRandom, 100, 3);
    const Bytes block = Repeat(pattern, kMaxBlockLength);
    EXPECT_TRUE(Run(block, true, false).noise);
    EXPECT_TRUE(Run(block, true, true).noise);
    const Outcome got = Run(block, false, false);
    // 1 MiB is no multiple of 100: the block is primitive, so compare with
    // the pattern's power just below it as well.
    const SortResult viaInverse = got.sorted;
    EXPECT_EQ(Inverse(viaInverse), block);
    const Bytes power = Repeat(pattern, 10000 * 100);
    const Outcome powerSorted = Run(power, false, false);
    const SortResult root = SortAllRotations(pattern);
    Bytes expected;
    for (uint8_t t : root.lastColumn) expected.insert(expected.end(), 10000, t);
    EXPECT_EQ(powerSorted.sorted.lastColumn, expected);
    EXPECT_EQ(powerSorted.sorted.primaryIndex, root.primaryIndex * 10000);
}

}  // namespace
