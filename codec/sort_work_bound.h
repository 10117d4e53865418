// An upper bound on the work counter of the block sorter's limited
// (reference) sort, from the common prefix lengths of neighbouring
// rotations in sorted order, without comparing a byte.
//
// The sorter groups the rotations tied on their first 8 bytes: in sorted
// order these are the runs whose neighbours share at least 8 bytes. A group
// of 2 to 256 is merge-sorted from offset 8; a larger one is refined one
// byte per level, each level costing 16 per rotation, as long as all its
// rotations agree on the byte, after which its subgroups are merge-sorted
// or refined further from the next offset.
//
// A comparison from offset c costs the equal bytes it steps over: the
// common length of the two rotations less c, or n - 1 less c for identical
// ones. Every comparison of a merge puts out the smaller rotation (on a tie
// the left one, which for identical rotations is the smaller start and so
// the smaller in the order too), whose common length with the other is at
// most that with its own successor in the order, and each rotation is put
// out at most once per merge level, of which a group of m has ceil(log2 m).
// So the merge sort of a group costs at most ceil(log2 m) times the sum of
// the group's neighbour lengths less c. The counter never exceeds the sum
// over all groups, so a sum below the limit proves the limited sort
// finishes without raising, with the order the suffix sort found.
#pragma once

#include <cstdint>

// Rotations in groups of this many or fewer are merge-sorted by the
// reference sort; larger groups are refined.
const uint32_t kMergeSortGroupLimit = 256;
// Work the reference sort counts per rotation of a refinement level.
const uint32_t kRefineWorkPerRotation = 16;
// Leading bytes the reference sort's radix passes order by.
const uint32_t kRadixSortedBytes = 8;

// The bound taken group by group as the common lengths come in order:
// lcp[i] is the common length of rotations i - 1 and i (n for identical
// ones), for n >= 64 rotations. The lengths of a group must be in lcp when
// the group closes; a large group's refinement reads them back, with
// stack (n entries) as its work space. Counting may stop once the bound
// reaches stopAt.
class SortWorkBound {
public:
    SortWorkBound(const uint32_t* lcp, uint32_t n, uint64_t stopAt, uint32_t* stack)
        : lcp_(lcp), n_(n), stopAt_(stopAt), stack_(stack) {}

    // Rotation i (from 1 on, in order) joins the group of rotation i - 1
    // when common, its common length with it, is at least 8; otherwise the
    // group of rotation i - 1 closes. Returns false once the bound has
    // reached stopAt.
    bool Add(uint32_t i, uint32_t common) {
        // Without a branch that follows the lengths: the group's merge work
        // is taken whether or not it closes (a single rotation has none).
        const bool tied = common >= kRadixSortedBytes;
        const uint32_t size = i - groupStart_;
        if (!tied && size > kMergeSortGroupLimit) {
            CloseGroup(i);
            return work_ < stopAt_;
        }
        const uint64_t mergeWork = MergeLevels(size) * groupSum_;
        const uint32_t beyond = (common < n_ - 1 ? common : n_ - 1) - kRadixSortedBytes;
        work_ += tied ? 0 : mergeWork;
        groupStart_ = tied ? groupStart_ : i;
        groupSum_ = tied ? groupSum_ + beyond : 0;
        return work_ < stopAt_;
    }
    // Closes the last group; the bound, or a value of at least stopAt.
    uint64_t Finish() {
        CloseGroup(n_);
        return work_;
    }

private:
    void CloseGroup(uint32_t end) {
        const uint32_t size = end - groupStart_;
        if (size >= 2) {
            if (size > kMergeSortGroupLimit) {
                AddRefinement(groupStart_, end, kRadixSortedBytes);
            } else {
                work_ += MergeLevels(size) * groupSum_;
            }
        }
        groupStart_ = end;
        groupSum_ = 0;
    }
    // Merge levels of a group of m rotations, ceil(log2 m) for m >= 2 (and
    // 1 for m = 1, whose sum is 0).
    static uint64_t MergeLevels(uint32_t m) { return 32 - static_cast<uint32_t>(__builtin_clz((m - 1) | 1)); }
    uint32_t RunEnd(uint32_t first, uint32_t limit, uint32_t depth) const;
    void AddMergeSort(uint32_t first, uint32_t end, uint32_t offset);
    void AddRefinement(uint32_t first, uint32_t end, uint32_t offset);
    void Push(uint32_t* depth, uint32_t a, uint32_t b, uint32_t offset);

    const uint32_t* lcp_;
    const uint32_t n_;
    const uint64_t stopAt_;
    uint32_t* stack_;
    uint32_t groupStart_ = 0;
    uint64_t groupSum_ = 0;
    uint64_t work_ = 0;
};
