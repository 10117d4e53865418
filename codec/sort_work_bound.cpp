#include "codec/sort_work_bound.h"

namespace {

// The refinement of one large group, with an explicit stack of the large
// subgroups still to do (they are disjoint, so it holds fewer than n / 256
// triples).
class Refinement {
public:
    Refinement(const uint32_t* lcp, uint32_t n, uint32_t* stack, uint64_t stopAt)
        : lcp_(lcp), n_(n), stack_(stack), stopAt_(stopAt) {}

    uint64_t Work(uint32_t first, uint32_t end, uint32_t offset) {
        uint32_t depth = 0;
        Push(&depth, first, end, offset);
        while (depth > 0 && work_ < stopAt_) {
            depth -= 3;
            const uint32_t a = stack_[depth], b = stack_[depth + 1], from = stack_[depth + 2];
            uint32_t shared = n_;
            for (uint32_t i = a + 1; i < b; ++i) shared = lcp_[i] < shared ? lcp_[i] : shared;
            const uint64_t size = b - a;
            if (shared >= n_ - 1) {
                // Identical rotations: one level per offset up to the last byte.
                work_ += kRefineWorkPerRotation * size * (n_ - from);
                continue;
            }
            // One level per offset the group agrees on, and the one that splits it.
            work_ += kRefineWorkPerRotation * size * (shared - from + 1);
            for (uint32_t k = a; k < b;) {
                const uint32_t subEnd = RunEnd(k, b, shared + 1);
                if (subEnd - k > kMergeSortGroupLimit) {
                    Push(&depth, k, subEnd, shared + 1);
                } else if (subEnd - k >= 2) {
                    AddMergeSort(k, subEnd, shared + 1);
                }
                k = subEnd;
            }
        }
        return work_;
    }

private:
    // End of the run from first, before limit, whose neighbours share at
    // least depth bytes.
    uint32_t RunEnd(uint32_t first, uint32_t limit, uint32_t depth) const {
        uint32_t end = first + 1;
        while (end < limit && lcp_[end] >= depth) ++end;
        return end;
    }

    void AddMergeSort(uint32_t first, uint32_t end, uint32_t offset) {
        uint64_t sum = 0;
        for (uint32_t i = first + 1; i < end; ++i) sum += (lcp_[i] < n_ - 1 ? lcp_[i] : n_ - 1) - offset;
        work_ += SortWorkBound::MergeLevels(end - first) * sum;
    }

    void Push(uint32_t* depth, uint32_t a, uint32_t b, uint32_t offset) {
        stack_[*depth] = a;
        stack_[*depth + 1] = b;
        stack_[*depth + 2] = offset;
        *depth += 3;
    }

    const uint32_t* lcp_;
    const uint32_t n_;
    uint32_t* stack_;
    const uint64_t stopAt_;
    uint64_t work_ = 0;
};

}  // namespace

uint64_t SortWorkBound::RefinementWork(const uint32_t* lcp, uint32_t n, uint32_t* stack, uint32_t first,
                                       uint32_t end, uint64_t stopAt) {
    return Refinement(lcp, n, stack, stopAt).Work(first, end, kRadixSortedBytes);
}
