/*
 * Compresses pieces and writes their blocks to the archive, either at once or through a first-in,
 * first-out queue of steps. With the pool in use, each block step in steps_ stands for one
 * submitted slot in the same order, so the oldest block step always belongs to the pool's oldest
 * slot. The caller takes a buffer, fills it and hands it over before taking the next; the queue
 * moves on when the pool is full or when the rest is completed at the end.
 */
#include "archive/packing_pool.h"

#include "archive/block_pool.h"
#include "archive/engine_core.h"
#include "archive/engine_events.h"
#include "archive/engine_workspace.h"
#include "platform/file_stream.h"
#include "platform/vml_exception.h"

void PackingPool::Reset() {
    steps_.clear();
    stepFailed_ = false;
}

// With no step queued there is nothing to wait for, so announcements and keys then take effect at
// once even with the pool.
bool PackingPool::Queuing() const { return workspace_.UsingPool() && !steps_.empty(); }

uint8_t* PackingPool::PieceBuffer(FileStream& archive) {
    if (!workspace_.UsingPool()) return workspace_.Buffer1();
    // Making room may write blocks, raise events and change the cipher's key, so this call can
    // fail for reasons that belong to earlier pieces.
    BlockPool& pool = workspace_.Workers();
    while (pool.IsFull()) CompleteOldestBlock(archive);
    return pool.NextFree().input;
}

void PackingPool::CompressPiece(FileStream& archive, uint8_t* piece, uint32_t length, uint64_t* storedSize) {
    if (!workspace_.UsingPool()) {
        // In place: the block takes the piece's buffer (kWorkBufferSize).
        const uint32_t blockLength = workspace_.Codec().CompressBlock(piece, piece, length);
        core_.WriteArchiveChunk(archive, piece, blockLength);
        if (storedSize != nullptr) *storedSize += blockLength;
        core_.AddProgress(length);
        return;
    }
    // `piece` is the input of the pool's next free slot (PieceBuffer).
    workspace_.Workers().Submit(BlockTask::kCompress, length, 0);
    PoolWorkStep step;
    step.kind = PoolWorkStep::kBlock;
    step.pieceLength = length;
    // The pointer is kept until the block is written, so the counter must stay in place until
    // then.
    step.storedSize = storedSize;
    steps_.push_back(step);
}

void PackingPool::AnnounceSource(const std::string& diskPath, bool folder) {
    if (!Queuing()) {
        Announce(diskPath, folder);
        return;
    }
    PoolWorkStep step;
    step.kind = PoolWorkStep::kAnnounce;
    step.text = diskPath;
    step.folder = folder;
    steps_.push_back(step);
}

void PackingPool::Announce(const std::string& diskPath, bool folder) {
    announcingFolder_ = folder;
    try {
        core_.RaiseEvent(kEventCompressingFile, diskPath);
    } catch (...) {
        announcingFolder_ = false;
        throw;
    }
    announcingFolder_ = false;
}

void PackingPool::KeyEntryCipher(const std::string& entryKey) {
    if (!Queuing()) {
        core_.KeyCipher(entryKey);
        return;
    }
    PoolWorkStep step;
    step.kind = PoolWorkStep::kKeyEntry;
    step.text = entryKey;
    steps_.push_back(step);
}

// Runs the queued steps up to and including the oldest block.
void PackingPool::CompleteOldestBlock(FileStream& archive) {
    while (!steps_.empty()) {
        // Copied and removed before it runs, so a step that raises is not run a second time.
        const PoolWorkStep step = steps_.front();
        steps_.pop_front();
        try {
            RunStep(archive, step);
        } catch (...) {
            stepFailed_ = true;
            throw;
        }
        // With announce, key, block, announce queued, the first three run and the last
        // announcement waits for the next call.
        if (step.kind == PoolWorkStep::kBlock) return;
    }
}

void PackingPool::RunStep(FileStream& archive, const PoolWorkStep& step) {
    if (step.kind == PoolWorkStep::kAnnounce) {
        Announce(step.text, step.folder);
        return;
    }
    if (step.kind == PoolWorkStep::kKeyEntry) {
        core_.KeyCipher(step.text);
        return;
    }
    BlockPool& pool = workspace_.Workers();
    BlockSlot& slot = workspace_.WaitOldestBlock();
    core_.WriteArchiveChunk(archive, slot.output, slot.outputLength);
    if (step.storedSize != nullptr) *step.storedSize += slot.outputLength;
    // Released only after the write and the count, since both read the slot.
    pool.ReleaseOldest();
    core_.AddProgress(step.pieceLength);
}

bool PackingPool::CountsIntoStoredSizes() const {
    for (const PoolWorkStep& step : steps_) {
        if (step.storedSize != nullptr) return true;
    }
    return false;
}

void PackingPool::RetireWorkers() {
    if (workspace_.UsingPool()) workspace_.Workers().Retire();
}

void PackingPool::CompleteQueuedSteps(FileStream& archive) {
    if (!workspace_.UsingPool()) return;
    while (!steps_.empty()) CompleteOldestBlock(archive);
}

uint32_t PackingPool::FinishAfterFailure(FileStream& archive, uint32_t code) {
    if (!workspace_.UsingPool()) return code;
    // A failure while reading ahead comes after every step queued before
    // it; a failure of a step itself, or a cancel, ends the work where it
    // stands.
    if (!stepFailed_ && code != kVmlCancelled) {
        try {
            CompleteQueuedSteps(archive);
        } catch (const VmlException& e) {
            // The queued step comes earlier in the stream, so its code replaces that of the later
            // read.
            code = e.Code();
        }
    }
    // Slots and steps are dropped together, which keeps the two paired.
    workspace_.AbandonPoolWork();
    Reset();
    return code;
}
