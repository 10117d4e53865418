// Where a reading of a solid stream stands: the unpacked bytes the stream
// holds and those fetched so far, the archive position of the next block,
// the decoded block being delivered and a damaged span being passed over.
// Extraction and the update's reading of old entries decode through it; a
// per-file entry's blocks, taken apart in the pieces a reader asks for, use
// it the same way.
#pragma once

#include <cstdint>

struct SolidStream {
    uint64_t total = 0;        // unpacked bytes the stream holds in all
    uint64_t fetched = 0;      // of them, those fetched (blocks and damaged spans)
    uint64_t blockAt = 0;      // archive position of the next block to read
    uint64_t damagedLeft = 0;  // unpacked bytes of a damaged span not yet passed over
    uint32_t fill = 0;         // decoded bytes of the current block not yet delivered
    uint32_t readPos = 0;      // where delivery goes on in the decoded block
    bool entryDamaged = false; // the entry being decoded met a damaged span

    // A stream of `bytes` unpacked bytes whose first block is at `at`.
    void Start(uint64_t at, uint64_t bytes) {
        *this = SolidStream();
        blockAt = at;
        total = bytes;
    }
};
