// The extractor's side of the pool: block containers are read ahead on the
// engine's thread (decrypted in stream order), decoded by the workers and
// delivered in order through the core's chunk output. A failure met ahead
// is kept and raised only when the delivery reaches it, as a single codec
// would meet it. Where the reading ahead stands is the decoder's own
// (DecodeAhead); the workers are the workspace's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "crypto/keystream_cipher.h"

class ArchiveReader;
class EngineCore;
class EngineWorkspace;
class Stream;
struct BlockSlot;
struct EngineOptions;
struct EngineResults;
struct SolidStream;

// Where the reading ahead stands.
struct DecodeAhead {
    // Solid archives: the block being delivered is the pool's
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

    // Per-file archives: the reader runs ahead entry by entry,
    // each from its own data offset and with its own keystream.
    std::vector<uint64_t> entryOffsets;
    size_t aheadEntry = 0;      // the entry being read ahead (the slots' mark)
    uint64_t aheadLeft = 0;     // its unpacked bytes not read yet
    bool aheadStarted = false;  // positioned and keyed for aheadEntry
    KeystreamCipher aheadCipher;
};

class ParallelDecoder {
public:
    // The engine's options, core, workspace, results and reader, and the
    // extractor's solid stream, which outlive it.
    ParallelDecoder(const EngineOptions& options, EngineCore& core, EngineWorkspace& workspace,
                    const EngineResults& results, ArchiveReader& reader, SolidStream& solid);

    // The current operation decodes on the pool.
    bool Active() const;
    // A new run over the loaded directory: the entries below `choiceEnd`
    // that `choice` picks (one flag per entry; any other size: all) are
    // read ahead, a solid stream from where `solid` starts.
    void Begin(const std::vector<bool>& choice, size_t choiceEnd);

    // Per-file archives: entry `index`, whose data is at `offset` of the
    // data area, decoded into `output` (none: dropped). Code 5 when it
    // cannot be read.
    void DecodeEntry(size_t index, uint64_t offset, Stream* output);

    // Solid archives: the next block of the stream, decoded, becomes the
    // one being delivered (the solid stream's fill); false with the archive
    // position of the block that cannot be read, after which the caller
    // finds where the stream goes on and calls ResumeSolid.
    bool FetchSolidBlock(Stream& archive, uint64_t* failedAt);
    void ResumeSolid();
    // `count` bytes of the block being delivered, from the solid stream's
    // read position, into `output`.
    void DeliverHeld(Stream* output, uint32_t count);
    // Reads containers ahead while the chosen entries still want them, so
    // that the workers stay busy while a block is being delivered.
    void ReadAheadWhileWanted(Stream& archive);
    // After a failure of the solid stream: nothing read ahead is kept.
    void DropReadAhead();

private:
    bool IsChosen(size_t index) const;
    void ReadAheadChunk(Stream& archive, KeystreamCipher* decrypt, uint8_t* buffer, uint32_t count);
    uint32_t ReadContainerAhead(Stream& archive, BlockSlot& slot, KeystreamCipher* decrypt);
    void CutAtEntryEnds(BlockSlot& slot, uint32_t length);
    void DeliverDecoded(Stream* output, const BlockSlot& slot, uint32_t offset, uint32_t count);
    bool ReadAheadOne(Stream& archive, uint64_t* unread);
    bool PoolTakesMore();
    BlockSlot& TakeDecodedBlock();
    void ReadAheadEntries(Stream& archive);
    void CountEntryOffsets(size_t first, uint64_t offset);
    void RestartReadAhead(size_t index);
    uint64_t SolidBytesWanted(uint64_t from) const;
    // Drops what the workers have in hand and what was read ahead.
    void Reset();

    const EngineOptions& options_;
    EngineCore& core_;
    EngineWorkspace& workspace_;
    const EngineResults& results_;
    ArchiveReader& reader_;
    SolidStream& solid_;
    // The run's choice (ExtractAll's, or all entries).
    const std::vector<bool>* choice_ = nullptr;
    size_t choiceEnd_ = 0;
    DecodeAhead ahead_;
};
