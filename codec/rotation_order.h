// The order of the cyclic rotations of a block by suffix sorting, and the
// common prefix lengths of neighbouring rotations in that order.
//
// Rotated to its least rotation C, a block that is not a power of a shorter
// string is a Lyndon word, and the order of the suffixes of a Lyndon word is
// the order of its rotations: where one suffix is a prefix of another, the
// rotation of the shorter continues with C itself and the other with a
// proper suffix of C, which C is below without being a prefix of it (a
// Lyndon word has no border). A block u^k with u primitive has k identical
// copies of each rotation of u; they follow each other with ascending
// starts. The least rotation comes from the Lyndon factorization of the
// doubled block (Duval, 1983), which also gives the length of u.
#pragma once

#include <cstdint>

#include "codec/suffix_array.h"

// block holds the n bytes twice (block[n + j] = block[j]); rotations
// receives the n starts in sorted order, ties in ascending start order.
// Returns false only if the factorization gives a root that does not
// repeat to the block, which the caller answers with another sort.
bool OrderRotations(const uint8_t* block, uint32_t n, uint32_t* rotations, const SuffixArraySpace& space);
