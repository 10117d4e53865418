// The engine's side of a BlockPool: what Build and ExtractAll keep while the
// pool codes their blocks.
//
// Build reads pieces ahead into the pool's slots while the workers compress
// them. Everything a single codec would do between two reads (announcing a
// file, keying the cipher for an entry, writing a block, its progress) is
// queued as a step and run in stream order once the block in question is
// done, so events, progress, the cipher and the written bytes come out as
// they do with one codec.
//
// ExtractAll reads block containers ahead (decrypting them in stream order)
// while the workers decode them, and delivers the decoded bytes in order.
// A failure met ahead (a short read, a damaged head) is kept and raised
// only when the delivery reaches it, as a single codec would meet it.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <string>
#include <vector>

#include "archive/block_pool.h"
#include "crypto/keystream_cipher.h"

// A step of Build that waits for the blocks before it.
struct PoolWorkStep {
    enum Kind { kAnnounce, kKeyEntry, kBlock } kind = kBlock;
    std::string text;                // the path to announce, the key to set
    uint32_t pieceLength = 0;        // kBlock: unpacked bytes of the block
    uint64_t* storedSize = nullptr;  // kBlock: where its length counts, or none
};

struct PoolWork {
    BlockPool pool;
    bool active = false;  // the current operation codes on the pool

    // Build.
    std::deque<PoolWorkStep> steps;
    bool stepFailed = false;  // a queued step raised; the rest is dropped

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
        steps.clear();
        stepFailed = false;
        holdingBlock = false;
        unreadHint = 0;
        readFailure = nullptr;
        readFailureAt = 0;
    }
};
