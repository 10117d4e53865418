// Suffix array by induced sorting (SA-IS, Nong, Zhang and Chan, 2009).
//
// The suffixes of a byte string are ordered in linear time: they are typed
// S (smaller than the suffix behind) or L (larger); the leftmost S suffixes
// of each S run (LMS) are sorted by inducing from their buckets, named, and
// the string of names is sorted the same way recursively when two names are
// equal; the order of every suffix is then induced from the LMS order. The
// end of the string acts as a virtual sentinel below every byte, so a
// suffix that is a prefix of another one sorts first.
//
// Nothing is allocated: the recursion keeps its reduced string inside the
// suffix array itself and takes its counts, buckets and types from work
// space the caller owns.
#pragma once

#include <cstdint>

// Work space of one construction over n bytes: counts and buckets of n
// entries each, n bytes of types per level (2n in all), and 512 entries for
// the byte alphabet of the first level.
struct SuffixArraySpace {
    uint32_t* counts;       // n entries
    uint32_t* buckets;      // n entries
    uint8_t* types;         // 2n bytes
    uint32_t* byteBuckets;  // 512 entries
};

// suffixes receives the n suffix starts of text[0..n) in ascending order.
void BuildSuffixArray(const uint8_t* text, uint32_t n, uint32_t* suffixes, const SuffixArraySpace& space);

// The same for the Lyndon word W[i] = block[start + i], i < n, of a block
// of blockLength bytes that repeats W and is held twice (so every rotation
// of W is n contiguous bytes). The suffixes of a Lyndon word are in the order of its
// rotations, so its LMS suffixes are sorted directly as rotations, several
// bytes at a time, and only the inducing of the others remains; a word so
// repetitive that this sort grows long goes the general way. Returns true
// when the direct sort sufficed.
bool BuildLyndonSuffixArray(const uint8_t* block, uint32_t blockLength, uint32_t n, uint32_t start,
                            uint32_t* suffixes, const SuffixArraySpace& space);
