// The inverse of the block-sorting transform: the literal bytes back from T
// and the primary index.
#pragma once

#include <cstdint>

// Work tables of InverseTransform, N entries each; the decoder lends it
// arrays the sort leaves idle.
struct InverseTransformTables {
    uint32_t* links;
    uint32_t* staging;  // the bytes of the walk's pieces (at most 2N + 4096)
};

// Restores the N literal bytes from T[0..N) and the primary index (below N)
// into output.
void InverseTransform(const uint8_t* lastColumn, uint32_t length, uint32_t primaryIndex,
                      const InverseTransformTables& tables, uint8_t* output);
