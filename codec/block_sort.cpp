#include "codec/block_sort.h"

#include <cstring>
#include <utility>

#include "codec/match_length.h"
#include "codec/rotation_order.h"
#include "codec/sort_work_bound.h"
#include "platform/vml_exception.h"

namespace {

// Rotations shorter than this are merge-sorted whole, without radix passes.
const uint32_t kRadixMinimumLength = 64;

// How many bytes of common lengths the pass under the work bound measures
// per rotation of the block, all together (see WriteOutputPass).
const uint32_t kMeasuredBytesPerRotation = 64;

uint64_t LoadEightBytes(const uint8_t* p) {
    uint64_t value;
    std::memcpy(&value, p, 8);
    return value;
}

uint32_t PairAt(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }

}  // namespace

uint32_t BlockSorter::ForwardTransform(uint8_t* block, uint32_t length, uint8_t* output,
                                       bool limitWork, BlockStatistics* statistics) {
    if (length < kRadixMinimumLength) return ReferenceTransform(block, length, output, limitWork, statistics);
    std::memcpy(block + length, block, length);
    block_ = block;
    length_ = length;
    rotations_ = arrays_.rotations;
    // The suffix sort's counts, buckets and types take the arrays the
    // reference sort's groups use.
    const SuffixArraySpace space = {arrays_.groupDepth, arrays_.scratch,
                                    reinterpret_cast<uint8_t*>(arrays_.groupSize), arrays_.pairCounts};
    if (!OrderRotations(block, length, rotations_, space)) {
        return ReferenceTransform(block, length, output, limitWork, statistics);
    }
    if (!limitWork) return WriteOutput(output, statistics);
    // The order found is the answer when the bounds on the reference
    // sort's work prove that sort finishes under the limit; when they prove
    // it raises, so does this; otherwise the reference sort's limited run
    // decides (and gives the same order when it finishes).
    uint32_t primaryIndex = 0;
    const SortWorkVerdict verdict = WriteOutputUnderWorkBound(output, statistics, &primaryIndex);
    if (verdict == SortWorkVerdict::kFinishes) return primaryIndex;
    if (verdict == SortWorkVerdict::kRaises) throw VmlZRKAddNoise();
    return ReferenceTransform(block, length, output, true, statistics);
}

uint32_t BlockSorter::ReferenceTransform(uint8_t* block, uint32_t length, uint8_t* output,
                                         bool limitWork, BlockStatistics* statistics) {
    std::memcpy(block + length, block, length);
    block_ = block;
    length_ = length;
    workCounter_ = 0;
    workMask_ = limitWork ? 0xFFFFFFFFu : 0u;
    rotations_ = arrays_.rotations;
    scratch_ = arrays_.scratch;
    if (length < kRadixMinimumLength) {
        for (uint32_t i = 0; i < length; ++i) rotations_[i] = i;
        MergeSortRange(0, length - 1, 0, length);
    } else {
        SortByFirstEightBytes();
        if (limitWork) {
            SortTiedGroups();
        } else {
            SortTiedGroupsByDoubling();
        }
    }
    return WriteOutput(output, statistics);
}

// Least significant pair first, each pass stable; one set of pair counts
// serves all four passes because every offset of a cyclic block holds the
// same multiset of pairs, and each pass leaves the counter of bucket x at
// the end of bucket x - 1.
void BlockSorter::SortByFirstEightBytes() {
    const uint8_t* b = block_;
    const uint32_t n = length_;
    uint32_t* counts = arrays_.pairCounts;
    std::memset(counts, 0, kPairCountEntries * sizeof(uint32_t));
    for (uint32_t i = 0; i < n; ++i) ++counts[PairAt(b + i)];
    for (uint32_t x = 1; x < kPairCountEntries; ++x) counts[x] += counts[x - 1];

    uint32_t* target = rotations_;
    uint32_t* source = scratch_;
    for (uint32_t i = n; i-- > 0;) target[--counts[PairAt(b + i + 6)]] = i;
    for (uint32_t pass = 1; pass <= 3; ++pass) {
        std::swap(target, source);
        const uint32_t offset = 6 - 2 * pass;
        uint32_t* shifted = counts + pass;
        for (uint32_t k = n; k-- > 0;) {
            uint32_t j = source[k];
            target[--shifted[PairAt(b + j + offset)]] = j;
        }
    }
    rotations_ = target;
    scratch_ = source;
}

void BlockSorter::SortTiedGroups() {
    const uint32_t n = length_;
    uint32_t k = 0;
    while (k < n) {
        const uint64_t key = LoadEightBytes(block_ + rotations_[k]);
        uint32_t j = k + 1;
        while (j < n && LoadEightBytes(block_ + rotations_[j]) == key) ++j;
        const uint32_t size = j - k;
        if (size > kMergeSortGroupLimit) {
            RefineGroup(k, j - 1);
        } else if (size >= 2) {
            MergeSortRange(k, j - 1, 8, n - 8);
        }
        k = j;
    }
}

// Prefix doubling: rotations tied on their first h bytes are ordered by the
// rank of the rotation h bytes further on, which doubles the sorted prefix.
// The rank of a rotation is the first position of its group. Sorting is
// stable, so rotations that stay tied up to their full length (identical
// ones) keep their ascending start order.
void BlockSorter::SortTiedGroupsByDoubling() {
    const uint32_t n = length_;
    uint32_t* rank = arrays_.groupSize;  // by start position
    uint32_t k = 0;
    while (k < n) {
        const uint64_t key = LoadEightBytes(block_ + rotations_[k]);
        uint32_t j = k + 1;
        while (j < n && LoadEightBytes(block_ + rotations_[j]) == key) ++j;
        for (uint32_t i = k; i < j; ++i) rank[rotations_[i]] = k;
        k = j;
    }
    for (uint32_t offset = 8; offset < n; offset *= 2) {
        if (!RankGroupsByFollowers(offset)) break;
        if (offset > n / 2) break;
    }
}

// One doubling step. The keys of all tied rotations are taken from the old
// ranks before any group is split; returns false when no group was tied.
bool BlockSorter::RankGroupsByFollowers(uint32_t offset) {
    const uint32_t n = length_;
    uint32_t* rank = arrays_.groupSize;
    uint32_t* key = arrays_.groupDepth;  // by start position
    bool tied = false;
    for (uint32_t k = 0; k < n;) {
        uint32_t j = k + 1;
        while (j < n && rank[rotations_[j]] == k) ++j;
        if (j - k > 1) {
            tied = true;
            for (uint32_t i = k; i < j; ++i) {
                const uint32_t s = rotations_[i];
                const uint32_t follower = s + offset;
                key[s] = rank[follower < n ? follower : follower - n];
            }
        }
        k = j;
    }
    if (!tied) return false;
    for (uint32_t k = 0; k < n;) {
        uint32_t j = k + 1;
        while (j < n && rank[rotations_[j]] == k) ++j;
        if (j - k > 1) {
            MergeSortByKey(k, j - 1);
            uint32_t groupStart = k;
            for (uint32_t i = k; i < j; ++i) {
                if (i > k && key[rotations_[i]] != key[rotations_[i - 1]]) groupStart = i;
                rank[rotations_[i]] = groupStart;
            }
        }
        k = j;
    }
    return true;
}

// Stable merge sort of rotations lo..hi by their keys.
void BlockSorter::MergeSortByKey(uint32_t lo, uint32_t hi) {
    if (hi <= lo) return;
    const uint32_t* key = arrays_.groupDepth;
    uint32_t* r = rotations_;
    if (hi - lo < 16) {
        for (uint32_t i = lo + 1; i <= hi; ++i) {
            const uint32_t s = r[i];
            const uint32_t value = key[s];
            uint32_t j = i;
            for (; j > lo && key[r[j - 1]] > value; --j) r[j] = r[j - 1];
            r[j] = s;
        }
        return;
    }
    const uint32_t mid = (lo + hi) / 2;
    MergeSortByKey(lo, mid);
    MergeSortByKey(mid + 1, hi);
    if (key[r[mid]] <= key[r[mid + 1]]) return;
    uint32_t* left = scratch_;
    std::memcpy(left + lo, r + lo, (mid - lo + 1) * sizeof(uint32_t));
    uint32_t i = lo, j = mid + 1, k = lo;
    while (i <= mid && j <= hi) r[k++] = key[r[j]] < key[left[i]] ? r[j++] : left[i++];
    while (i <= mid) r[k++] = left[i++];
}

uint32_t BlockSorter::WriteOutput(uint8_t* output, BlockStatistics* statistics) {
    uint32_t primaryIndex = 0;
    WriteOutputPass<false>(output, statistics, &primaryIndex);
    return primaryIndex;
}

SortWorkVerdict BlockSorter::WriteOutputUnderWorkBound(uint8_t* output, BlockStatistics* statistics,
                                                       uint32_t* primaryIndex) {
    return WriteOutputPass<true>(output, statistics, primaryIndex);
}

// One pass over the sorted rotations writes T and its statistics and, with
// kBound, takes the common length of each rotation with the one before
// (the random load of the byte before a rotation brings in its first bytes
// as well) into the bounds on the reference sort's work. Returns their
// verdict, as soon as it can no longer be kFinishes (T then unfinished).
template <bool kBound>
SortWorkVerdict BlockSorter::WriteOutputPass(uint8_t* output, BlockStatistics* statistics, uint32_t* primaryIndex) {
    const uint32_t kPrefetchDistance = 16;
    const uint8_t* const block = block_;
    const uint32_t n = length_;
    const uint32_t* const rotations = rotations_;
    uint32_t* histogram = statistics->histogram;
    std::memset(histogram, 0, sizeof(statistics->histogram));
    uint32_t* lcp = arrays_.groupSize;
    SortWorkBound bound(lcp, n, arrays_.scratch);
    uint32_t repeats = 0;
    uint32_t previous = 0;
    uint32_t primary = 0;
    uint32_t measureBudget = n * kMeasuredBytesPerRotation;  // blocks hold at most 1 MiB
    for (uint32_t i = 0; i < n; ++i) {
#if defined(__GNUC__)
        if (kBound && i + kPrefetchDistance < n) __builtin_prefetch(block + rotations[i + kPrefetchDistance]);
#endif
        const uint32_t s = rotations[i];
        if (s == 0) primary = i;
        // The byte before the rotation, from the line of its first bytes
        // (the copy behind the block would be another line to load).
        const uint32_t t = block[(s != 0 ? s : n) - 1];
        output[i] = static_cast<uint8_t>(t);
        ++histogram[t];
        repeats += (t == previous);
        previous = t;
        if (kBound && i > 0) {
            // The common lengths measured together stay within a budget: a
            // block of long repeats would cost their length per rotation,
            // and there the reference sort decides instead.
            // Two rotations agree on at most n bytes (identical ones on
            // all), and the doubled block holds n bytes from every start.
            const uint32_t limit = measureBudget < n ? measureBudget : n;
            const uint32_t common = MatchLength(block + rotations[i - 1], block + s, limit);
            if (common == measureBudget) return SortWorkVerdict::kUnknown;
            measureBudget -= common;
            lcp[i] = common;
            if (!bound.Add(i, common)) return bound.Verdict();
        }
    }
    *primaryIndex = primary;
    statistics->repeatCount = repeats;
    statistics->length = n;
    return kBound ? bound.Finish() : SortWorkVerdict::kFinishes;
}

// Compares rotations a and b over count bytes from offset. Each step over an
// equal byte is one unit of work, except the step that ends the length.
inline bool BlockSorter::Greater(uint32_t a, uint32_t b, uint32_t offset, uint32_t count) {
    if (count == 0) return false;
    const uint8_t* x = block_ + a + offset;
    const uint8_t* y = block_ + b + offset;
    uint32_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    while (count - i >= 8) {
        const uint64_t difference = LoadEightBytes(x + i) ^ LoadEightBytes(y + i);
        if (difference != 0) {
            i += FirstSetBit(difference) >> 3;
            workCounter_ += i;
            return x[i] > y[i];
        }
        i += 8;
    }
#endif
    for (; i < count; ++i) {
        if (x[i] != y[i]) {
            workCounter_ += i;
            return x[i] > y[i];
        }
    }
    workCounter_ += count - 1;
    return false;
}

void BlockSorter::CheckWorkLimit() {
    workCounter_ &= workMask_;
    if (workCounter_ >= kSortWorkLimit) throw VmlZRKAddNoise();
}

// Top-down and stable: on a tie the left-hand rotation goes first. The work
// limit is checked after every merge (not after a single compare).
void BlockSorter::MergeSortRange(uint32_t lo, uint32_t hi, uint32_t offset, uint32_t count) {
    if (hi <= lo) return;
    uint32_t* r = rotations_;
    if (hi - lo == 1) {
        if (Greater(r[lo], r[hi], offset, count)) std::swap(r[lo], r[hi]);
        return;
    }
    const uint32_t mid = (lo + hi) / 2;
    MergeSortRange(lo, mid, offset, count);
    MergeSortRange(mid + 1, hi, offset, count);
    uint32_t* left = scratch_;
    std::memcpy(left + lo, r + lo, (mid - lo + 1) * sizeof(uint32_t));
    uint32_t i = lo;
    uint32_t j = mid + 1;
    uint32_t k = lo;
    while (i <= mid && j <= hi) {
        if (Greater(left[i], r[j], offset, count)) {
            r[k++] = r[j++];
        } else {
            r[k++] = left[i++];
        }
    }
    while (i <= mid) r[k++] = left[i++];
    CheckWorkLimit();
}

// Splits start..end stably into buckets by the byte at offset 8 + depth and
// records each bucket's size and depth at its first position.
void BlockSorter::BucketByByte(uint32_t start, uint32_t end, uint32_t depth) {
    uint32_t* r = rotations_;
    const uint8_t* column = block_ + 8 + depth;
    uint32_t counts[256] = {};
    for (uint32_t i = start; i <= end; ++i) ++counts[column[r[i]]];
    uint32_t bucketEnd[256];
    uint32_t position = start;
    for (uint32_t c = 0; c < 256; ++c) {
        if (counts[c] != 0) {
            arrays_.groupSize[position] = counts[c];
            arrays_.groupDepth[position] = depth;
        }
        position += counts[c];
        bucketEnd[c] = position;
    }
    for (uint32_t i = end + 1; i-- > start;) {
        const uint32_t rotation = r[i];
        scratch_[--bucketEnd[column[rotation]]] = rotation;
    }
    std::memcpy(r + start, scratch_ + start, (end - start + 1) * sizeof(uint32_t));
}

// Refines a large group tied on its first 8 bytes one byte per level. The
// scan sweeps the group once from left to right: small subgroups are
// merge-sorted where it meets them, a large one becomes the next level.
void BlockSorter::RefineGroup(uint32_t lo, uint32_t hi) {
    const uint32_t tail = length_ - 8;  // bytes behind the radix-sorted eight
    const uint32_t groupEnd = hi;
    uint32_t start = lo;
    uint32_t end = hi;
    uint32_t depth = 0;
    for (;;) {
        BucketByByte(start, end, depth);
        const uint32_t n = end - start + 1;
        workCounter_ += kRefineWorkPerRotation * n;
        if (depth + 1 == tail) start += n;  // the rotations' last byte: all sorted
        uint32_t size = 0;
        while (start < groupEnd) {
            size = arrays_.groupSize[start];
            if (size > kMergeSortGroupLimit) break;
            if (size >= 2) {
                const uint32_t sorted = arrays_.groupDepth[start] + 1;
                MergeSortRange(start, start + size - 1, 8 + sorted, tail - sorted);
            }
            start += size;
        }
        if (start >= groupEnd) return;
        end = start + size - 1;
        depth = arrays_.groupDepth[start] + 1;
        CheckWorkLimit();
    }
}
