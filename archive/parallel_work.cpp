// Starting and stopping the engine's pool, and Build's side of it.
#include <new>

#include "archive/archive_engine.h"
#include "archive/parallel_work.h"
#include "platform/vml_exception.h"

bool ArchiveEngine::UsingPool() const { return pool_ && pool_->active; }

uint32_t ArchiveEngine::ActiveWorkerCount() const {
    return UsingPool() ? pool_->pool.WorkerCount() : 1;
}

// `blocks`: how many blocks the job will code. A job of one block gains
// nothing from workers, so it codes on this thread and starts none.
void ArchiveEngine::PreparePool(bool wanted, uint64_t blocks) {
    if (pool_) pool_->Reset();
    if (pool_) pool_->active = false;
    if (!wanted || blocks <= 1 || workerCount == 1) return;
    const uint32_t workers = BlockPool::WorkersThatFit(workerCount);
    if (workers <= 1) return;
    if (!pool_) pool_.reset(new (std::nothrow) PoolWork);
    if (!pool_) return;
    // The codecs and slots are made once per engine and kept until the
    // work buffers go; a pool of another size is made anew.
    if (pool_->pool.WorkerCount() != workers && !pool_->pool.Start(workers)) {
        // Short of memory or threads: one codec on this thread does it all.
        pool_.reset();
        return;
    }
    pool_->active = true;
}

void ArchiveEngine::StopPool() { pool_.reset(); }

uint8_t* ArchiveEngine::PieceBuffer(FileStream& archive) {
    if (!UsingPool()) return workBuffer1_.get();
    while (pool_->pool.IsFull()) CompleteOldestBlock(archive);
    return pool_->pool.NextFree().input;
}

void ArchiveEngine::CompressPiece(FileStream& archive, uint8_t* piece, uint32_t length,
                                  uint64_t* storedSize) {
    if (!UsingPool()) {
        const uint32_t block = codec_->CompressBlock(workBuffer2_.get(), piece, length);
        WriteArchiveChunk(archive, workBuffer2_.get(), block);
        if (storedSize != nullptr) *storedSize += block;
        AddProgress(length);
        return;
    }
    // `piece` is the input of the pool's next free slot (PieceBuffer).
    pool_->pool.Submit(BlockTask::kCompress, length, 0);
    PoolWorkStep step;
    step.kind = PoolWorkStep::kBlock;
    step.pieceLength = length;
    step.storedSize = storedSize;
    pool_->steps.push_back(step);
}

void ArchiveEngine::AnnounceSource(const std::string& diskPath) {
    if (!UsingPool() || pool_->steps.empty()) {
        RaiseEvent(kEventCompressingFile, diskPath);
        return;
    }
    PoolWorkStep step;
    step.kind = PoolWorkStep::kAnnounce;
    step.text = diskPath;
    pool_->steps.push_back(step);
}

void ArchiveEngine::KeyEntryCipher(const std::string& entryKey) {
    if (!UsingPool() || pool_->steps.empty()) {
        cipher.SetKey(entryKey);
        return;
    }
    PoolWorkStep step;
    step.kind = PoolWorkStep::kKeyEntry;
    step.text = entryKey;
    pool_->steps.push_back(step);
}

// The oldest slot once its work is done, with the codec's in-block progress
// reported as a single codec would have; raises what the codec raised.
BlockSlot& ArchiveEngine::WaitOldestBlock() {
    BlockPool& pool = pool_->pool;
    BlockSlot& slot = pool.WaitOldest();
    for (uint64_t value : slot.progressSteps) ReportProgress(progressDone + value);
    if (slot.failure) {
        std::exception_ptr failure = slot.failure;
        pool.ReleaseOldest();
        std::rethrow_exception(failure);
    }
    return slot;
}

// Runs the queued steps up to and including the oldest block.
void ArchiveEngine::CompleteOldestBlock(FileStream& archive) {
    while (!pool_->steps.empty()) {
        const PoolWorkStep step = pool_->steps.front();
        pool_->steps.pop_front();
        try {
            RunStep(archive, step);
        } catch (...) {
            pool_->stepFailed = true;
            throw;
        }
        if (step.kind == PoolWorkStep::kBlock) return;
    }
}

void ArchiveEngine::RunStep(FileStream& archive, const PoolWorkStep& step) {
    if (step.kind == PoolWorkStep::kAnnounce) {
        RaiseEvent(kEventCompressingFile, step.text);
        return;
    }
    if (step.kind == PoolWorkStep::kKeyEntry) {
        cipher.SetKey(step.text);
        return;
    }
    BlockPool& pool = pool_->pool;
    BlockSlot& slot = WaitOldestBlock();
    WriteArchiveChunk(archive, slot.output, slot.outputLength);
    if (step.storedSize != nullptr) *step.storedSize += slot.outputLength;
    pool.ReleaseOldest();
    AddProgress(step.pieceLength);
}

void ArchiveEngine::CompleteQueuedSteps(FileStream& archive) {
    if (!UsingPool()) return;
    while (!pool_->steps.empty()) CompleteOldestBlock(archive);
}

uint32_t ArchiveEngine::FinishAfterFailure(FileStream& archive, uint32_t code) {
    if (!UsingPool()) return code;
    // A failure while reading ahead comes after every step queued before
    // it; a failure of a step itself, or a cancel, ends the work where it
    // stands.
    if (!pool_->stepFailed && code != kVmlCancelled) {
        try {
            CompleteQueuedSteps(archive);
        } catch (const VmlException& e) {
            code = e.Code();
        }
    }
    pool_->Reset();
    return code;
}
