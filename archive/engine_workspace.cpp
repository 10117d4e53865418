#include "archive/engine_workspace.h"

#include <new>

#include "archive/block_pool.h"
#include "archive/engine_core.h"

EngineWorkspace::EngineWorkspace(EngineCore& core)
    : core_(core), codecProgress_(new CoreBlockProgress(core)) {
    MakeCodec();
}

// The pool goes first, the codec before the sink it reports to.
EngineWorkspace::~EngineWorkspace() {}

void EngineWorkspace::MakeCodec() {
    codec_.reset(new BlockCodec);
    codec_->SetProgressSink(codecProgress_.get());
}

bool EngineWorkspace::Allocate() {
    Free();
    buffer1_.reset(new (std::nothrow) uint8_t[kWorkBufferSize]);
    buffer2_.reset(new (std::nothrow) uint8_t[kWorkBufferSize]);
    if (!buffer1_ || !buffer2_ || !codec_->Allocate()) {
        Free();
        return false;
    }
    return true;
}

void EngineWorkspace::Free() {
    StopPool();
    buffer1_.reset();
    buffer2_.reset();
    // The codec frees its work buffers only with itself.
    if (codec_->IsAllocated()) MakeCodec();
}

void EngineWorkspace::PreparePool(bool wanted, uint64_t blocks, uint32_t workerCount) {
    AbandonPoolWork();
    poolActive_ = false;
    if (!wanted || blocks <= 1 || workerCount == 1) return;
    const uint32_t workers = BlockPool::WorkersThatFit(workerCount);
    if (workers <= 1) return;
    if (!pool_) pool_.reset(new (std::nothrow) BlockPool);
    if (!pool_) return;
    // The codecs and slots are made once per engine and kept until the
    // work buffers go; a pool of another size, or one retired, is made anew.
    if ((pool_->WorkerCount() != workers || pool_->IsRetired()) && !pool_->Start(workers)) {
        // Short of memory or threads: one codec on this thread does it all.
        pool_.reset();
        return;
    }
    poolActive_ = true;
}

void EngineWorkspace::RestartRetiredPool() {
    if (!pool_->Start(pool_->WorkerCount())) throw std::bad_alloc();
}

void EngineWorkspace::StopPool() {
    pool_.reset();
    poolActive_ = false;
}

bool EngineWorkspace::UsingPool() const { return pool_ && poolActive_; }

void EngineWorkspace::AbandonPoolWork() {
    if (pool_) pool_->Abandon();
}

uint32_t EngineWorkspace::CompressAside(uint8_t* output, const uint8_t* input, uint32_t length,
                                        std::vector<uint64_t>* progressSteps) {
    ProgressRecorder recorder;
    recorder.target = progressSteps;
    codec_->SetProgressSink(&recorder);
    uint32_t blockLength = 0;
    try {
        blockLength = codec_->CompressBlock(output, input, length);
    } catch (...) {
        codec_->SetProgressSink(codecProgress_.get());
        throw;
    }
    codec_->SetProgressSink(codecProgress_.get());
    return blockLength;
}

uint32_t EngineWorkspace::ActiveWorkerCount() const { return UsingPool() ? pool_->WorkerCount() : 1; }

BlockSlot& EngineWorkspace::WaitOldestBlock() {
    BlockPool& pool = *pool_;
    BlockSlot& slot = pool.WaitOldest();
    for (uint64_t value : slot.progressSteps) core_.ReportPartialProgress(value);
    if (slot.failure) {
        std::exception_ptr failure = slot.failure;
        pool.ReleaseOldest();
        std::rethrow_exception(failure);
    }
    return slot;
}
