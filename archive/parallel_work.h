// The engine's pool of codec workers (engine_workspace.h holds it), and what
// ExtractAll keeps while the pool decodes its blocks (Build keeps its own
// steps, archive/packing_pool.h).
//
// ExtractAll reads block containers ahead (decrypting them in stream order)
// while the workers decode them, and delivers the decoded bytes in order.
// A failure met ahead (a short read, a damaged head) is kept and raised
// only when the delivery reaches it, as a single codec would meet it.
#pragma once

#include <cstdint>
#include <exception>
#include <vector>

#include "archive/block_pool.h"
#include "crypto/keystream_cipher.h"

struct PoolWork {
    BlockPool pool;
    bool active = false;  // the current operation codes on the pool

    // ExtractAll, solid archives: the block being delivered is the pool's
    // oldest slot; the reader runs ahead by `unreadHint` unpacked bytes from
    // the archive position `aheadAt` (each slot's mark is the position its
    // container was read from).
    bool holdingBlock = false;
    uint64_t unreadHint = 0;
    // Where the entries end in the solid stream (ascending, one per file
    // with data), the stream offset of the next block read ahead and the
    // first end not behind it: the cuts the workers take CRCs between.
    std::vector<uint64_t> entryEnds;
    uint64_t aheadStreamOffset = 0;
    size_t nextEntryEnd = 0;
    uint64_t aheadAt = 0;
    std::exception_ptr readFailure;  // met while reading ahead
    uint64_t readFailureAt = 0;      // where the container that failed starts

    // ExtractAll, per-file archives: the reader runs ahead entry by entry,
    // each from its own data offset and with its own keystream.
    std::vector<uint64_t> entryOffsets;
    size_t aheadEntry = 0;      // the entry being read ahead (the slots' mark)
    uint64_t aheadLeft = 0;     // its unpacked bytes not read yet
    bool aheadStarted = false;  // positioned and keyed for aheadEntry
    KeystreamCipher aheadCipher;

    void Reset() {
        pool.Abandon();
        holdingBlock = false;
        unreadHint = 0;
        readFailure = nullptr;
        readFailureAt = 0;
    }
};
