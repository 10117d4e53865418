#include "codec/suffix_array.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "codec/match_length.h"

namespace {

const uint32_t kEmpty = 0xFFFFFFFFu;
const uint8_t kTypeL = 0;
const uint8_t kTypeS = 1;
// Entries ahead of the inducing scans whose symbols are fetched early.
const uint32_t kPrefetchDistance = 32;

// The work space still free below one level of the recursion.
struct FreeSpace {
    uint32_t* counts;
    uint32_t* buckets;
    uint8_t* types;
};

// The rotations of a Lyndon word W of length m held inside a doubled block
// of length n that is W repeated: W[i] is block[start + i], and the bytes
// of rotation i from depth d on are contiguous from block + (start + i + d)
// mod n.
class RotationKeys {
public:
    RotationKeys(const uint8_t* block, uint32_t n, uint32_t m, uint32_t start)
        : block_(block), n_(n), m_(m), start_(start) {}
    const uint8_t* From(uint32_t rotation, uint32_t depth) const {
        uint32_t at = start_ + rotation + depth;  // below 3n
        at = at >= n_ ? at - n_ : at;
        return block_ + (at >= n_ ? at - n_ : at);
    }
    // Eight bytes from depth as one number that orders like them.
    uint64_t KeyAt(uint32_t rotation, uint32_t depth) const {
        const uint8_t* p = From(rotation, depth);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        uint64_t key;
        std::memcpy(&key, p, 8);
        return __builtin_bswap64(key);
#else
        uint64_t key = 0;
        for (int i = 0; i < 8; ++i) key = (key << 8) | p[i];
        return key;
#endif
    }
    // Whether rotation a is below rotation b, both agreeing on depth bytes;
    // the bytes they share beyond that are added to *compared.
    bool Below(uint32_t a, uint32_t b, uint32_t depth, uint64_t* compared) const {
        const uint8_t* x = From(a, depth);
        const uint8_t* y = From(b, depth);
        const uint32_t same = MatchLength(x, y, m_ - depth);
        *compared += same;
        return same < m_ - depth && x[same] < y[same];
    }
    uint32_t Length() const { return m_; }

private:
    const uint8_t* block_;
    const uint32_t n_;
    const uint32_t m_;
    const uint32_t start_;
};

// Sorts a set of distinct rotations of a Lyndon word by 5 bytes at a time
// from a depth: each entry packs those bytes above its 20-bit rotation, and
// large sets are radix-sorted, middle ones sorted as numbers, small ones by
// comparing the rotations; the sets tied on the 5 bytes go again from 5
// bytes deeper. Gives up when the passes over the entries exceed a budget,
// which very repetitive words do.
class RotationSetSorter {
public:
    RotationSetSorter(const RotationKeys& keys, const FreeSpace& space, uint32_t* positions, uint32_t count)
        : keys_(keys), positions_(positions), packed_(reinterpret_cast<uint64_t*>(space.counts)),
          spare_(reinterpret_cast<uint64_t*>(space.buckets)), stack_(reinterpret_cast<uint32_t*>(space.types)),
          count_(count), budget_(uint64_t(kSortBudgetPerEntry) * keys.Length()) {}

    bool Sort() {
        uint32_t depth = 0;
        Push(&depth, 0, count_, 0);
        while (depth > 0) {
            depth -= 3;
            const uint32_t a = stack_[depth], b = stack_[depth + 1], d = stack_[depth + 2];
            work_ += b - a;
            if (work_ > budget_) return false;
            if (b - a <= kCompareSortLimit) {
                if (!CompareSort(a, b, d)) return false;
                continue;
            }
            for (uint32_t i = a; i < b; ++i) {
                packed_[i] = Entry(positions_[i], d);
            }
            if (b - a >= kRadixSortMinimum) {
                RadixSort(a, b);
            } else {
                std::sort(packed_ + a, packed_ + b);
            }
            for (uint32_t i = a; i < b; ++i) positions_[i] = static_cast<uint32_t>(packed_[i] & kRotationMask);
            for (uint32_t k = a; k < b;) {
                uint32_t end = k + 1;
                while (end < b && SameKey(packed_[end], packed_[k])) ++end;
                if (end - k >= 2) Push(&depth, k, end, d + kKeyBytes);
                k = end;
            }
        }
        return true;
    }

private:
    static const uint32_t kCompareSortLimit = 8;
    static const uint32_t kRadixSortMinimum = 128;
    static const uint32_t kSortBudgetPerEntry = 8;
    static const uint32_t kKeyBytes = 5;
    static const uint32_t kComparedBytesPerPass = 64;
    static const unsigned kRotationBits = 20;
    static const uint64_t kRotationMask = (uint64_t(1) << kRotationBits) - 1;
    static const unsigned kDigitBits = 10;
    static const uint32_t kDigits = 1u << kDigitBits;
    static const unsigned kPasses = 8 * kKeyBytes / kDigitBits;  // four

    // The 5 bytes of a rotation from depth d above its number. The 32-bit
    // build puts the two halves together from one 4-byte word and a byte
    // (its 64-bit swaps and shifts take several instructions each).
    uint64_t Entry(uint32_t rotation, uint32_t d) const {
#if UINTPTR_MAX == 0xFFFFFFFFu && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        static_assert(kRotationBits + 8 < 32 && kKeyBytes == 5, "byte 4 and the rotation fit the low half");
        const uint8_t* p = keys_.From(rotation, d);
        uint32_t word;
        std::memcpy(&word, p, 4);
        const uint32_t first = __builtin_bswap32(word);  // bytes 0..3, the first one highest
        const uint32_t high = first >> (32 - kRotationBits - 8);
        const uint32_t low = (first << (kRotationBits + 8)) | (uint32_t(p[4]) << kRotationBits) | rotation;
        return (uint64_t(high) << 32) | low;
#else
        return ((keys_.KeyAt(rotation, d) >> 24) << kRotationBits) | rotation;
#endif
    }
    // Whether two entries hold the same 5 bytes.
    static bool SameKey(uint64_t x, uint64_t y) { return (x ^ y) <= kRotationMask; }

    void Push(uint32_t* depth, uint32_t a, uint32_t b, uint32_t d) {
        stack_[*depth] = a;
        stack_[*depth + 1] = b;
        stack_[*depth + 2] = d;
        *depth += 3;
    }

    // Insertion sort by comparing the rotations. Rotations that share long
    // runs cost their length per comparison: every kComparedBytesPerPass
    // bytes compared count as one pass over an entry, against the same
    // budget, so that very repetitive words give up here too.
    bool CompareSort(uint32_t a, uint32_t b, uint32_t d) {
        uint32_t* p = positions_;
        uint64_t compared = 0;
        for (uint32_t i = a + 1; i < b; ++i) {
            const uint32_t x = p[i];
            uint32_t j = i;
            for (; j > a && keys_.Below(x, p[j - 1], d, &compared); --j) p[j] = p[j - 1];
            p[j] = x;
        }
        work_ += compared / kComparedBytesPerPass;
        return work_ <= budget_;
    }

    // Least significant digit first over the 40 key bits. The counts of
    // every digit come from one pass over the entries; a digit all of them
    // share needs no pass, and the result ends where it began. Each pass
    // has its shift fixed at compile time (the 32-bit build shifts 64-bit
    // words slowly by a variable).
    void RadixSort(uint32_t a, uint32_t b) {
        uint32_t counts[kPasses][kDigits] = {};
        for (uint32_t i = a; i < b; ++i) {
            const uint64_t entry = packed_[i];
            ++counts[0][Digit<0>(entry)];
            ++counts[1][Digit<1>(entry)];
            ++counts[2][Digit<2>(entry)];
            ++counts[3][Digit<3>(entry)];
        }
        uint64_t* from = packed_;
        uint64_t* to = spare_;
        DistributeByDigit<0>(a, b, counts[0], &from, &to);
        DistributeByDigit<1>(a, b, counts[1], &from, &to);
        DistributeByDigit<2>(a, b, counts[2], &from, &to);
        DistributeByDigit<3>(a, b, counts[3], &from, &to);
        if (from != packed_) std::memcpy(packed_ + a, from + a, (b - a) * sizeof(uint64_t));
    }

    template <unsigned kPass>
    static uint32_t Digit(uint64_t entry) {
        return static_cast<uint32_t>(entry >> (kRotationBits + kPass * kDigitBits)) & (kDigits - 1);
    }

    // One stable pass from *from to *to by digit kPass, unless all entries
    // share it; swaps the two when it ran.
    template <unsigned kPass>
    static void DistributeByDigit(uint32_t a, uint32_t b, uint32_t* counts, uint64_t** from, uint64_t** to) {
        const uint64_t* source = *from;
        if (counts[Digit<kPass>(source[a])] == b - a) return;
        uint32_t sum = a;
        for (uint32_t c = 0; c < kDigits; ++c) {
            const uint32_t size = counts[c];
            counts[c] = sum;
            sum += size;
        }
        uint64_t* target = *to;
        for (uint32_t i = a; i < b; ++i) target[counts[Digit<kPass>(source[i])]++] = source[i];
        std::swap(*from, *to);
    }

    const RotationKeys& keys_;
    uint32_t* positions_;
    uint64_t* packed_;
    uint64_t* spare_;
    uint32_t* stack_;
    const uint32_t count_;
    const uint64_t budget_;
    uint64_t work_ = 0;
};

// One level of the construction over s[0..n) with symbols below k.
template <typename Symbol>
class InducedSort {
public:
    InducedSort(const Symbol* s, uint32_t n, uint32_t k, uint32_t* sa, uint32_t* counts,
                uint32_t* buckets, const FreeSpace& below)
        : s_(s), n_(n), k_(k), sa_(sa), counts_(counts), buckets_(buckets), types_(below.types),
          below_{below.counts, below.buckets, below.types + n} {}

    void Run();
    // For a Lyndon word: the LMS suffixes sorted as rotations by rotations,
    // or the general run when that grows too long.
    bool RunForLyndonWord(const RotationKeys& keys, const FreeSpace& sortSpace);

private:
    // Asks for the symbol in front of a suffix the scan reaches soon.
    void Prefetch(uint32_t j) const {
#if defined(__GNUC__)
        if (j != kEmpty && j > 0) __builtin_prefetch(s_ + j - 1);
#endif
    }
    bool IsLms(uint32_t i) const { return i > 0 && types_[i] == kTypeS && types_[i - 1] == kTypeL; }
    // The type of a suffix from its symbol, the next one and the next
    // suffix's type, without a branch.
    static uint8_t TypeOf(Symbol symbol, Symbol next, uint8_t nextType) {
        return static_cast<uint8_t>((symbol < next) | ((symbol == next) & nextType));
    }
    void ClassifyTypes();
    void CountSymbols();
    uint32_t ClassifyAndGatherLms();
    void BucketHeads();
    void BucketTails();
    void InduceL();
    void InduceS();
    bool SameLmsSubstring(uint32_t a, uint32_t b) const;
    uint32_t SortLmsSubstrings();
    uint32_t NameLmsSubstrings(uint32_t lmsCount);
    void SortReducedString(uint32_t lmsCount, uint32_t names);
    void InduceFromSortedLms(uint32_t lmsCount);

    const Symbol* s_;
    const uint32_t n_;
    const uint32_t k_;
    uint32_t* sa_;
    uint32_t* counts_;
    uint32_t* buckets_;
    uint8_t* types_;
    FreeSpace below_;
};

template <typename Symbol>
void InducedSort<Symbol>::Run() {
    if (n_ == 1) {
        sa_[0] = 0;
        return;
    }
    ClassifyTypes();
    CountSymbols();
    const uint32_t lmsCount = SortLmsSubstrings();
    const uint32_t names = NameLmsSubstrings(lmsCount);
    SortReducedString(lmsCount, names);
    InduceFromSortedLms(lmsCount);
}

// The suffixes of a Lyndon word are in the order of its rotations, so the
// LMS suffixes can be sorted as rotations, which avoids naming them and the
// recursion.
template <typename Symbol>
bool InducedSort<Symbol>::RunForLyndonWord(const RotationKeys& keys, const FreeSpace& sortSpace) {
    if (n_ == 1) {
        sa_[0] = 0;
        return true;
    }
    uint32_t lmsCount = ClassifyAndGatherLms();
    if (RotationSetSorter(keys, sortSpace, sa_, lmsCount).Sort()) {
        InduceFromSortedLms(lmsCount);
        return true;
    }
    lmsCount = SortLmsSubstrings();
    const uint32_t names = NameLmsSubstrings(lmsCount);
    SortReducedString(lmsCount, names);
    InduceFromSortedLms(lmsCount);
    return false;
}

// The last suffix is L (the sentinel behind it is smaller); going left, a
// suffix is S when its byte is smaller than the next or equal to it and the
// next is S (kTypeS is 1, kTypeL 0).
template <typename Symbol>
void InducedSort<Symbol>::ClassifyTypes() {
    uint8_t* t = types_;
    t[n_ - 1] = kTypeL;
    uint8_t next = kTypeL;
    for (uint32_t i = n_ - 1; i-- > 0;) {
        next = TypeOf(s_[i], s_[i + 1], next);
        t[i] = next;
    }
}

// ClassifyTypes and CountSymbols in one pass from the right that also
// gathers the LMS positions (from the right: the rotation sort that takes
// them does not depend on their order). Returns their number.
template <typename Symbol>
uint32_t InducedSort<Symbol>::ClassifyAndGatherLms() {
    std::memset(counts_, 0, k_ * sizeof(uint32_t));
    uint8_t* t = types_;
    uint32_t lmsCount = 0;
    uint8_t next = kTypeL;
    t[n_ - 1] = next;
    ++counts_[s_[n_ - 1]];
    for (uint32_t i = n_ - 1; i-- > 0;) {
        const uint8_t type = TypeOf(s_[i], s_[i + 1], next);
        t[i] = type;
        ++counts_[s_[i]];
        sa_[lmsCount] = i + 1;
        lmsCount += (next & ~type) & 1;  // L here, S behind: i + 1 is LMS
        next = type;
    }
    return lmsCount;
}

template <typename Symbol>
void InducedSort<Symbol>::CountSymbols() {
    std::memset(counts_, 0, k_ * sizeof(uint32_t));
    for (uint32_t i = 0; i < n_; ++i) ++counts_[s_[i]];
}

template <typename Symbol>
void InducedSort<Symbol>::BucketHeads() {
    uint32_t sum = 0;
    for (uint32_t c = 0; c < k_; ++c) {
        buckets_[c] = sum;
        sum += counts_[c];
    }
}

template <typename Symbol>
void InducedSort<Symbol>::BucketTails() {
    uint32_t sum = 0;
    for (uint32_t c = 0; c < k_; ++c) {
        sum += counts_[c];
        buckets_[c] = sum;
    }
}

// Left to right, every L suffix in front of a placed suffix goes to the
// head of its bucket; the sentinel's predecessor, the last suffix, first.
// The suffixes placed here are LMS ones, whose predecessor is L and above
// them, and L ones, whose predecessor is L when not below them: either
// way the two symbols tell the type, without a load from the types.
template <typename Symbol>
void InducedSort<Symbol>::InduceL() {
    BucketHeads();
    uint32_t* sa = sa_;
    sa[buckets_[s_[n_ - 1]]++] = n_ - 1;
    for (uint32_t i = 0; i < n_; ++i) {
        Prefetch(i + kPrefetchDistance < n_ ? sa[i + kPrefetchDistance] : kEmpty);
        const uint32_t j = sa[i];
        if (j != kEmpty && j > 0 && s_[j - 1] >= s_[j]) sa[buckets_[s_[j - 1]]++] = j - 1;
    }
}

// Right to left, every S suffix in front of a placed suffix goes to the
// tail of its bucket. The predecessor is S when its symbol is below, or
// equal and the suffix itself S; a suffix is S when it lies among the S
// suffixes its bucket has received so far (they fill its tail, above its
// L suffixes, each before the scan reaches it).
template <typename Symbol>
void InducedSort<Symbol>::InduceS() {
    BucketTails();
    uint32_t* sa = sa_;
    for (uint32_t i = n_; i-- > 0;) {
        Prefetch(i >= kPrefetchDistance ? sa[i - kPrefetchDistance] : kEmpty);
        const uint32_t j = sa[i];
        if (j == kEmpty || j == 0) continue;
        const Symbol symbol = s_[j], before = s_[j - 1];
        if (before < symbol || (before == symbol && i >= buckets_[symbol])) sa[--buckets_[before]] = j - 1;
    }
}

// Orders the LMS substrings (from one LMS position to the next, both
// included) and gathers their starts, in that order, at the front.
template <typename Symbol>
uint32_t InducedSort<Symbol>::SortLmsSubstrings() {
    for (uint32_t i = 0; i < n_; ++i) sa_[i] = kEmpty;
    BucketTails();
    for (uint32_t i = 1; i < n_; ++i) {
        if (IsLms(i)) sa_[--buckets_[s_[i]]] = i;
    }
    InduceL();
    InduceS();
    uint32_t lmsCount = 0;
    for (uint32_t i = 0; i < n_; ++i) {
        const uint32_t j = sa_[i];
        if (IsLms(j)) sa_[lmsCount++] = j;
    }
    return lmsCount;
}

// Equal symbols and types up to and including the next LMS position; the
// substring that runs into the sentinel equals no other.
template <typename Symbol>
bool InducedSort<Symbol>::SameLmsSubstring(uint32_t a, uint32_t b) const {
    for (uint32_t d = 0;; ++d) {
        if (a + d == n_ || b + d == n_) return false;
        if (s_[a + d] != s_[b + d] || types_[a + d] != types_[b + d]) return false;
        if (d > 0 && (IsLms(a + d) || IsLms(b + d))) return IsLms(a + d) && IsLms(b + d);
    }
}

// Gives every LMS substring its rank among the distinct ones and writes the
// reduced string (the names in text order) to the end of the array. LMS
// positions are at least two apart, so position / 2 addresses each one's
// name behind the sorted starts. Returns the number of distinct names.
template <typename Symbol>
uint32_t InducedSort<Symbol>::NameLmsSubstrings(uint32_t lmsCount) {
    for (uint32_t i = lmsCount; i < n_; ++i) sa_[i] = kEmpty;
    uint32_t names = 0;
    uint32_t previous = kEmpty;
    for (uint32_t i = 0; i < lmsCount; ++i) {
        const uint32_t position = sa_[i];
        if (previous == kEmpty || !SameLmsSubstring(position, previous)) ++names;
        previous = position;
        sa_[lmsCount + position / 2] = names - 1;
    }
    uint32_t j = n_;
    for (uint32_t i = n_; i-- > lmsCount;) {
        if (sa_[i] != kEmpty) sa_[--j] = sa_[i];
    }
    return names;
}

// Sorts the LMS suffixes: by the names directly when they are all distinct,
// otherwise by sorting the reduced string's suffixes one level down. Leaves
// the LMS starts in suffix order at the front.
template <typename Symbol>
void InducedSort<Symbol>::SortReducedString(uint32_t lmsCount, uint32_t names) {
    uint32_t* reduced = sa_ + n_ - lmsCount;
    if (names < lmsCount) {
        FreeSpace next = below_;
        next.counts += names;
        next.buckets += names;
        InducedSort<uint32_t>(reduced, lmsCount, names, sa_, below_.counts, below_.buckets, next).Run();
    } else {
        for (uint32_t i = 0; i < lmsCount; ++i) sa_[reduced[i]] = i;
    }
    // The reduced string is no longer needed: its place takes the LMS
    // positions in text order, through which the ranks map back.
    uint32_t j = 0;
    for (uint32_t i = 1; i < n_; ++i) {
        if (IsLms(i)) reduced[j++] = i;
    }
    for (uint32_t i = 0; i < lmsCount; ++i) sa_[i] = reduced[sa_[i]];
}

// The sorted LMS suffixes go to the tails of their buckets, in order (the
// i-th lands at or behind position i, so the front is read before it is
// overwritten), and induce the order of all suffixes.
template <typename Symbol>
void InducedSort<Symbol>::InduceFromSortedLms(uint32_t lmsCount) {
    for (uint32_t i = lmsCount; i < n_; ++i) sa_[i] = kEmpty;
    BucketTails();
    for (uint32_t i = lmsCount; i-- > 0;) {
        const uint32_t j = sa_[i];
        sa_[i] = kEmpty;
        sa_[--buckets_[s_[j]]] = j;
    }
    InduceL();
    InduceS();
}

}  // namespace

void BuildSuffixArray(const uint8_t* text, uint32_t n, uint32_t* suffixes, const SuffixArraySpace& space) {
    if (n == 0) return;
    const FreeSpace below = {space.counts, space.buckets, space.types};
    InducedSort<uint8_t>(text, n, 256, suffixes, space.byteBuckets, space.byteBuckets + 256, below).Run();
}

bool BuildLyndonSuffixArray(const uint8_t* block, uint32_t blockLength, uint32_t n, uint32_t start,
                            uint32_t* suffixes, const SuffixArraySpace& space) {
    if (n == 0) return true;
    const FreeSpace below = {space.counts, space.buckets, space.types};
    // The rotation sort's keys take the counts and buckets, its stack the
    // types behind the first level's (aligned for 32-bit entries).
    const size_t typesEnd = (size_t(n) + 3) & ~size_t(3);
    const FreeSpace sortSpace = {space.counts, space.buckets, space.types + typesEnd};
    return InducedSort<uint8_t>(block + start, n, 256, suffixes, space.byteBuckets, space.byteBuckets + 256, below)
        .RunForLyndonWord(RotationKeys(block, blockLength, n, start), sortSpace);
}
