// The head of a block container. All integers are little-endian.
//
//   "ZRB0"  tag, L, then the L bytes unchanged
//   "ZRB1"  tag, L, N, primary index, M, S, main stream, side stream
//   "ZRB2"  tag, L, N, primary index, M, S, method word, main, side
//
// L is the unpacked length, N the transform length (literals left by the
// pre-pass), M and S the lengths of the main and side streams.
#pragma once

#include <cstdint>

#include "platform/little_endian.h"

enum class BlockForm { kUnknown, kStored, kFixed, kWithWord };

const uint32_t kHeadStartLength = 8;  // tag and L
const uint32_t kFixedHeadLength = 24;
const uint32_t kWordHeadLength = 28;

struct BlockHead {
    BlockForm form = BlockForm::kUnknown;
    uint32_t length = 0;         // L
    uint32_t sortedLength = 0;   // N
    uint32_t primaryIndex = 0;
    uint32_t mainLength = 0;     // M
    uint32_t sideLength = 0;     // S
    uint32_t word = 0;           // the fixed word for "ZRB1"

    // Head bytes of the form: 8, 24 or 28.
    uint32_t HeadLength() const;
    // Head plus payload, in 64 bits so that no sum of stored fields wraps.
    uint64_t ContainerLength() const;
};

// The form named by the four tag bytes at p.
BlockForm FormOfTag(const uint8_t* p);
// Reads tag and L from the first 8 bytes.
BlockHead ReadHeadStart(const uint8_t* p);
// Reads the rest of a coded head (all HeadLength() bytes are at p).
void ReadCodedHeadFields(const uint8_t* p, BlockHead* head);
// Raises VmlException code 5 unless the head describes a block a decoder
// can rebuild within its buffers: L <= 1 MiB and, for the coded forms,
// 1 <= N <= L, primary index < N and a container of at most 1 MiB + 32.
void CheckHead(const BlockHead& head);
// Writes the head (HeadLength() bytes) to p.
void WriteHead(const BlockHead& head, uint8_t* p);
