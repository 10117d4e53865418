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

// lcp[i] is the common length of rotations i - 1 and i of the order (n for
// identical ones), for n >= 64 rotations. stack is work space of n entries.
// Counting stops once the bound reaches stopAt.
uint64_t SortWorkBound(const uint32_t* lcp, uint32_t n, uint64_t stopAt, uint32_t* stack);
