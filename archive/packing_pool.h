// Build's side of the engine's pool of codec workers (engine_workspace.h).
//
// Build reads pieces ahead into the pool's slots while the workers compress
// them. Everything a single codec would do between two reads (announcing a
// file, keying the cipher for an entry, writing a block, its progress) is
// queued as a step and run in stream order once the block in question is
// done, so events, progress, the cipher and the written bytes come out as
// they do with one codec. Without the pool every call does its work at once
// with the workspace's own codec.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

class EngineCore;
class EngineWorkspace;
class FileStream;

// A step of Build that waits for the blocks before it.
struct PoolWorkStep {
    enum Kind { kAnnounce, kKeyEntry, kBlock } kind = kBlock;
    std::string text;                // the path to announce, the key to set
    bool folder = false;             // kAnnounce: the path is a folder entry's
    uint32_t pieceLength = 0;        // kBlock: unpacked bytes of the block
    uint64_t* storedSize = nullptr;  // kBlock: where its length counts, or none
};

class PackingPool {
public:
    PackingPool(EngineCore& core, EngineWorkspace& workspace) : core_(core), workspace_(workspace) {}

    // Forgets the steps of an earlier build (once the pool is prepared).
    void Reset();
    // Where the next piece to compress is read to.
    uint8_t* PieceBuffer(FileStream& archive);
    // Compresses the piece PieceBuffer gave and writes its block; its length
    // counts into `storedSize` (unless null) when it is written.
    void CompressPiece(FileStream& archive, uint8_t* piece, uint32_t length, uint64_t* storedSize);
    // Raises kEventCompressingFile, and keys the core's cipher, once the
    // blocks before are written.
    void AnnounceSource(const std::string& diskPath, bool folder);
    void KeyEntryCipher(const std::string& entryKey);
    // While kEventCompressingFile is raised: it names a folder entry.
    bool AnnouncingFolder() const { return announcingFolder_; }
    // Whether a queued block still counts its length into a stored size
    // (an entry's record is then not final until it is written).
    bool CountsIntoStoredSizes() const;
    // Runs every queued step.
    void CompleteQueuedSteps(FileStream& archive);
    // Once the last piece is handed over: the workers go as they finish
    // (BlockPool::Retire), so their memory is freed while the last blocks
    // are coded and written.
    void RetireWorkers();
    // After a failure of code `code`: the steps queued before it are run
    // when the failure came from reading ahead, and the pool is emptied.
    // The code of the failure that counts.
    uint32_t FinishAfterFailure(FileStream& archive, uint32_t code);

private:
    void Announce(const std::string& diskPath, bool folder);
    void CompleteOldestBlock(FileStream& archive);
    void RunStep(FileStream& archive, const PoolWorkStep& step);
    bool Queuing() const;

    EngineCore& core_;
    EngineWorkspace& workspace_;
    std::deque<PoolWorkStep> steps_;
    bool stepFailed_ = false;  // a queued step raised; the rest is dropped
    bool announcingFolder_ = false;
};
