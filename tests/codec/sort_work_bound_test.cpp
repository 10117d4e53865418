#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "codec/block_codec.h"
#include "codec/block_sort.h"
#include "codec/sort_work_bound.h"
#include "platform/vml_exception.h"
#include "codec_fixture.h"
#include "test_content.h"

namespace {

// The common lengths of neighbouring rotations in sorted order (n for
// identical ones), by plain comparison.
std::vector<uint32_t> NeighbourLengths(const Bytes& block) {
    const uint32_t n = uint32_t(block.size());
    const auto common = [&](uint32_t a, uint32_t b) {
        uint32_t i = 0;
        while (i < n && block[(a + i) % n] == block[(b + i) % n]) ++i;
        return i;
    };
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const uint32_t i = common(a, b);
        return i < n && block[(a + i) % n] < block[(b + i) % n];
    });
    std::vector<uint32_t> lengths(n, 0);
    for (uint32_t i = 1; i < n; ++i) lengths[i] = common(order[i - 1], order[i]);
    return lengths;
}

// The rotation order and neighbour lengths of root repeated copies times,
// from those of the root (whose rotations, all distinct, part early): each
// rotation of the root stands for its copies, identical, by ascending start.
std::vector<uint32_t> NeighbourLengthsOfPower(const Bytes& root, uint32_t copies) {
    const uint32_t m = uint32_t(root.size());
    const uint32_t n = m * copies;
    const std::vector<uint32_t> rootLengths = NeighbourLengths(root);
    std::vector<uint32_t> lengths;
    for (uint32_t i = 0; i < m; ++i) {
        lengths.push_back(i == 0 ? 0 : rootLengths[i]);
        lengths.insert(lengths.end(), copies - 1, n);
    }
    return lengths;
}

SortWorkBound Bounds(const std::vector<uint32_t>& lcp, std::vector<uint32_t>* stack) {
    const uint32_t n = uint32_t(lcp.size());
    stack->assign(n, 0);
    SortWorkBound bound(lcp.data(), n, stack->data());
    for (uint32_t i = 1; i < n; ++i) bound.Add(i, lcp[i]);
    bound.Finish();
    return bound;
}

// The work the limited reference sort counts on a block, or whether it
// raised.
struct ReferenceRun {
    bool raised;
    uint32_t work;
};

ReferenceRun RunReference(const Bytes& block) {
    const size_t n = block.size();
    std::vector<uint32_t> rotations(n), scratch(n), groupSize(n), groupDepth(n), pairCounts(kPairCountEntries);
    Bytes literals(2 * n), output(n);
    std::copy(block.begin(), block.end(), literals.begin());
    BlockSortArrays arrays = {rotations.data(), scratch.data(), groupSize.data(), groupDepth.data(),
                              pairCounts.data()};
    BlockSorter sorter(arrays);
    BlockStatistics statistics;
    try {
        sorter.ReferenceTransform(literals.data(), uint32_t(n), output.data(), true, &statistics);
    } catch (const VmlZRKAddNoise&) {
        return {true, sorter.CountedWork()};
    }
    return {false, sorter.CountedWork()};
}

// The bound holds over the reference sort's counter on every shape of
// group: none, merge-sorted groups, refined ones with small and large
// subgroups, and identical rotations refined to their last byte.
TEST(SortWorkBoundTest, BoundsTheReferenceSortsWork) {
    struct Case {
        std::string name;
        Bytes block;
    };
    std::vector<Case> cases = {
        {"random", MakeData(DataKind::kRandom, 3000, 1)},
        {"text", MakeData(DataKind::kText, 3000, 2)},
        {"small alphabet", MakeData(DataKind::kSmallAlphabet, 3000, 3)},
        {"mixed with repeats", MakeData(DataKind::kMixedWithRepeats, 3000, 4)},
        {"all equal", Bytes(1500, 'z')},
        {"period 5", Repeat(BytesOf("abcab"), 1500)},
        {"period 10", Repeat(BytesOf("zzzzzzzzzy"), 1200)},
        {"period 100 and a bit", Repeat(MakeData(DataKind::kRandom, 100, 5), 2050)},
        {"64 bytes", MakeData(DataKind::kSmallAlphabet, 64, 6)},
        {"65 equal bytes", Bytes(65, 'q')},
    };
    Bytes almost = Repeat(BytesOf("ab"), 1200);
    almost[777] = 'c';
    cases.push_back({"period 2 with one change", almost});
    for (uint32_t count : {255u, 256u, 257u, 600u}) {
        for (uint32_t shared : {0u, 3u, 40u}) {
            cases.push_back({std::to_string(count) + " copies, " + std::to_string(shared),
                             MotifBlock(count, shared, count + shared)});
        }
    }
    for (const Case& c : cases) {
        const ReferenceRun run = RunReference(c.block);
        ASSERT_FALSE(run.raised) << c.name;
        std::vector<uint32_t> stack;
        const SortWorkBound bound = Bounds(NeighbourLengths(c.block), &stack);
        EXPECT_LE(bound.LowerBound(), run.work) << c.name;
        EXPECT_LE(run.work, bound.UpperBound()) << c.name;
        EXPECT_EQ(bound.Verdict(), SortWorkVerdict::kFinishes) << c.name;
    }
}

// Blocks the reference sort gives up on, or nearly: a verdict of either
// kind is the sort's own, and the lower sum proves a raise where small
// groups of identical rotations cost that much. Two copies of one string
// make groups of two, which the sorter never checks: past the limit it
// still finishes, and the bounds must not claim otherwise.
TEST(SortWorkBoundTest, VerdictIsTheReferenceSorts) {
    struct Case {
        std::string name;
        Bytes root;
        uint32_t copies;
        SortWorkVerdict expected;
    };
    const Case cases[] = {
        {"three copies of 7000 bytes", MakeData(DataKind::kRandom, 7000, 7), 3, SortWorkVerdict::kRaises},
        {"two copies of 12000 bytes", MakeData(DataKind::kRandom, 12000, 8), 2, SortWorkVerdict::kUnknown},
        {"ab 8000 times", BytesOf("ab"), 8000, SortWorkVerdict::kUnknown},
        {"three copies of 2000 bytes", MakeData(DataKind::kRandom, 2000, 9), 3, SortWorkVerdict::kFinishes},
    };
    for (const Case& c : cases) {
        const Bytes block = Repeat(c.root, c.root.size() * c.copies);
        std::vector<uint32_t> stack;
        const SortWorkVerdict verdict = Bounds(NeighbourLengthsOfPower(c.root, c.copies), &stack).Verdict();
        EXPECT_EQ(verdict, c.expected) << c.name;
        const ReferenceRun run = RunReference(block);
        if (verdict == SortWorkVerdict::kRaises) EXPECT_TRUE(run.raised) << c.name;
        if (verdict == SortWorkVerdict::kFinishes) EXPECT_FALSE(run.raised) << c.name;
    }
    // The groups of two are past the limit, unchecked.
    EXPECT_FALSE(RunReference(Repeat(cases[1].root, 24000)).raised);
}

}  // namespace
