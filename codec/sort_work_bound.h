// Bounds on the work counter of the block sorter's limited (reference)
// sort, from the common prefix lengths of neighbouring rotations in sorted
// order, without comparing a byte: enough, for almost every block, to tell
// whether that sort raises at its work limit without running it.
//
// The sorter groups the rotations tied on their first 8 bytes: in sorted
// order these are the runs whose neighbours share at least 8 bytes, and it
// takes them in that order. A group of 2 to 256 is merge-sorted from
// offset 8; a larger one is refined one byte per level, each level costing
// 16 per rotation, as long as all its rotations agree on the byte, after
// which its subgroups are merge-sorted or refined further from the next
// offset.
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
//
// The other way: a sort by comparisons compares every two neighbours of
// its result (had it not, the same steps would put them in the same order
// were they the other way round), so a group's merge sort costs at least
// the sum of its neighbour lengths less c. The sorter checks its counter
// (32 bits) at the end of every merge sort of 3 or more rotations. When, at
// the end of such a group, the lower sum reaches the limit while the upper
// one is still too small for the counter to have wrapped, the counter at
// that check, or at an earlier one, has reached the limit: the sort raises.
#pragma once

#include <cstdint>

#include "codec/block_sort.h"

// Rotations in groups of this many or fewer are merge-sorted by the
// reference sort; larger groups are refined.
const uint32_t kMergeSortGroupLimit = 256;
// Work the reference sort counts per rotation of a refinement level.
const uint32_t kRefineWorkPerRotation = 16;
// Leading bytes the reference sort's radix passes order by.
const uint32_t kRadixSortedBytes = 8;

// What the bounds prove about the limited reference sort.
enum class SortWorkVerdict {
    kFinishes,  // it finishes under the limit
    kRaises,    // it raises at the limit
    kUnknown,   // the bounds are too far apart to tell
};

// The bounds taken group by group as the common lengths come in order:
// lcp[i] is the common length of rotations i - 1 and i (n for identical
// ones), for n >= 64 rotations. The lengths of a group must be in lcp when
// the group closes; a large group's refinement reads them back, with
// stack (n entries) as its work space.
class SortWorkBound {
public:
    SortWorkBound(const uint32_t* lcp, uint32_t n, uint32_t* stack) : lcp_(lcp), n_(n), stack_(stack) {}

    // Rotation i (from 1 on, in order) joins the group of rotation i - 1
    // when common, its common length with it, is at least 8; otherwise the
    // group of rotation i - 1 closes. Returns false once the verdict can
    // no longer be kFinishes and is known.
    bool Add(uint32_t i, uint32_t common) {
        // Whether rotation i joins is as good as random; whether a group of
        // two or more closes (nothing else counts) is rarer. One branch on
        // the latter, the rest by selection.
        const bool joins = common >= kRadixSortedBytes;
        if (joins | (groupStart_ + 1 == i)) {
            const uint32_t capped = common < n_ - 1 ? common : n_ - 1;
            groupSum_ += joins ? capped - kRadixSortedBytes : 0;  // a group of one has no sum
            groupStart_ = joins ? groupStart_ : i;
            return true;
        }
        CloseGroup(i);
        return !raises_ && upper_ < kUpperOfUse;
    }
    // Closes the last group and tells the verdict.
    SortWorkVerdict Finish() {
        CloseGroup(n_);
        return Verdict();
    }
    // The sums so far: the reference sort's counter lies between them (the
    // upper one may stop growing once it is of no use).
    uint64_t LowerBound() const { return lower_; }
    uint64_t UpperBound() const { return upper_; }
    SortWorkVerdict Verdict() const {
        if (upper_ < kSortWorkLimit) return SortWorkVerdict::kFinishes;
        return raises_ ? SortWorkVerdict::kRaises : SortWorkVerdict::kUnknown;
    }

    // Merge levels of a group of m >= 2 rotations: ceil(log2 m).
    static uint64_t MergeLevels(uint32_t m) { return 32 - static_cast<uint32_t>(__builtin_clz(m - 1)); }

private:
    // The upper sum from which the reference sort's 32-bit counter might
    // have wrapped between two checks.
    static const uint64_t kUpperOfUse = (uint64_t(1) << 32) - kSortWorkLimit;

    void CloseGroup(uint32_t end) {
        const uint32_t size = end - groupStart_;
        if (size > kMergeSortGroupLimit) {
            upper_ += RefinementWork(lcp_, n_, stack_, groupStart_, end, kUpperOfUse - upper_);
        } else if (size >= 2) {
            upper_ += MergeLevels(size) * groupSum_;
            lower_ += groupSum_;
            // The sorter checks its counter at the end of this group.
            if (size >= 3 && lower_ >= kSortWorkLimit && upper_ < kUpperOfUse) raises_ = true;
        }
        groupStart_ = end;
        groupSum_ = 0;
    }

    // The work of refining the group first..end - 1, tied on 8 bytes, or a
    // value of at least stopAt.
    static uint64_t RefinementWork(const uint32_t* lcp, uint32_t n, uint32_t* stack, uint32_t first, uint32_t end,
                                   uint64_t stopAt);

    const uint32_t* lcp_;
    const uint32_t n_;
    uint32_t* stack_;
    uint32_t groupStart_ = 0;
    uint64_t groupSum_ = 0;
    uint64_t upper_ = 0;
    uint64_t lower_ = 0;
    bool raises_ = false;
};
