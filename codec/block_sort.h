// Block-sorting transform over the cyclic rotations of a literal stream.
//
// The forward transform orders all N rotations (ties between identical
// rotations keep ascending start positions, so the order is unique) and
// outputs the last byte of each in sorted order plus the primary index, the
// rank of the unrotated block.
//
// Two sorts give that order. The reference sort: four 16-bit radix passes
// order the rotations by their first 8 bytes; tied groups of up to 256 are
// merge-sorted, larger ones refined byte by byte. A work counter stops it
// with VmlZRKAddNoise when it grows too slow (unless the limit is switched
// off, when the tied groups are sorted by prefix doubling), and that
// decides whether the codec perturbs the block. The transform the codec
// runs orders the rotations by suffix sorting instead (rotation_order.h),
// in linear time; since the order is unique, it is the same. The noise
// decision stays the reference sort's: a bound on that sort's work from
// the common prefix lengths of neighbouring rotations (sort_work_bound.h),
// taken while T is written, proves almost every block finishes under the
// limit; for the others the reference sort's limited run decides. Without
// the limit the suffix sort alone answers. The tests check the two sorts
// against each other.
#pragma once

#include <cstdint>

#include "codec/block_statistics.h"

const uint32_t kSortWorkLimit = 0x10000000u;
const uint32_t kPairCountEntries = 65544;

enum class SortWorkVerdict;  // codec/sort_work_bound.h

// The arrays the sort works in, each owned by the codec.
struct BlockSortArrays {
    uint32_t* rotations;   // N entries
    uint32_t* scratch;     // N entries
    uint32_t* groupSize;   // N entries
    uint32_t* groupDepth;  // N entries
    uint32_t* pairCounts;  // kPairCountEntries entries
};

class BlockSorter {
public:
    explicit BlockSorter(const BlockSortArrays& arrays) : arrays_(arrays) {}

    // block holds the N literal bytes in room for 2N (the copy behind them is
    // written here); output receives T. Returns the primary index. With
    // limitWork it raises VmlZRKAddNoise exactly when the reference sort
    // does.
    uint32_t ForwardTransform(uint8_t* block, uint32_t length, uint8_t* output, bool limitWork,
                              BlockStatistics* statistics);
    // The same by the reference sort alone, limited or not.
    uint32_t ReferenceTransform(uint8_t* block, uint32_t length, uint8_t* output, bool limitWork,
                                BlockStatistics* statistics);
    // The work the last limited run of the reference sort counted.
    uint32_t CountedWork() const { return workCounter_; }

private:
    void SortByFirstEightBytes();
    void SortTiedGroups();
    void SortTiedGroupsByDoubling();
    bool RankGroupsByFollowers(uint32_t offset);
    void MergeSortByKey(uint32_t lo, uint32_t hi);
    uint32_t WriteOutput(uint8_t* output, BlockStatistics* statistics);
    SortWorkVerdict WriteOutputUnderWorkBound(uint8_t* output, BlockStatistics* statistics, uint32_t* primaryIndex);
    template <bool kBound>
    SortWorkVerdict WriteOutputPass(uint8_t* output, BlockStatistics* statistics, uint32_t* primaryIndex);
    void MergeSortRange(uint32_t lo, uint32_t hi, uint32_t offset, uint32_t count);
    void RefineGroup(uint32_t lo, uint32_t hi);
    void BucketByByte(uint32_t start, uint32_t end, uint32_t depth);
    bool Greater(uint32_t a, uint32_t b, uint32_t offset, uint32_t count);
    void CheckWorkLimit();

    BlockSortArrays arrays_;
    uint32_t* rotations_ = nullptr;
    uint32_t* scratch_ = nullptr;
    const uint8_t* block_ = nullptr;
    uint32_t length_ = 0;
    uint32_t workCounter_ = 0;
    uint32_t workMask_ = 0;
};
