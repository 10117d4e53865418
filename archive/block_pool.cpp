#include "archive/block_pool.h"

#include <new>

#include "platform/machine_resources.h"
#include "platform/system_thread.h"

namespace {

enum SlotState : int { kSlotFree, kSlotSubmitted, kSlotWorking, kSlotDone };

// Room for the in-block progress values of one block, reserved once: the
// coders report every 64 KiB, so a 1 MiB block gives a few dozen.
const size_t kProgressStepsReserved = 256;

}  // namespace

// Keeps the codec's in-block progress of the current slot in that slot.
class ProgressRecorder : public BlockProgressSink {
public:
    void OnBlockProgress(uint64_t blockProgress) override {
        if (target != nullptr) target->push_back(blockProgress);
    }
    std::vector<uint64_t>* target = nullptr;
};

class BlockPool::Worker {
public:
    explicit Worker(BlockPool& pool) : pool_(pool) { codec_.SetProgressSink(&recorder_); }
    ~Worker() { thread_.Stop(); }

    bool Allocate() { return codec_.Allocate(); }

    bool Launch() {
        thread_.SetCallbackArgument(this);
        return thread_.Start(&Worker::Cycle) != 0 && thread_.Resume() != 0;
    }

    void Stop() { thread_.Stop(); }
    bool SetPriority(int priority) { return thread_.SetPriority(priority) != 0; }

private:
    // One cycle of the worker thread: one block, or a 1 ms rest when there
    // is none, so that Pause and Stop never wait long.
    static void Cycle(void* argument) {
        Worker& self = *static_cast<Worker*>(argument);
        if (!self.pool_.RunOneSlot(self.codec_, &self.recorder_.target)) SleepMilliseconds(1);
    }

    BlockPool& pool_;
    BlockCodec codec_;
    ProgressRecorder recorder_;
    WorkerThread thread_;
};

uint32_t BlockPool::WorkersThatFit(uint32_t requested) {
    uint32_t count = requested != 0 ? requested : GetProcessorCount();
    if (count > kMaxWorkers) count = kMaxWorkers;
    const uint64_t memory = GetPhysicalMemorySize();
    if (memory != 0) {
        const uint64_t fit = (memory / 4) / kBytesPerWorker;
        if (count > fit) count = static_cast<uint32_t>(fit);
    }
    return count == 0 ? 1 : count;
}

BlockPool::BlockPool() {}

BlockPool::~BlockPool() { Stop(); }

bool BlockPool::Start(uint32_t workers) {
    Stop();
    if (workers == 0) return false;
    // Two slots per worker: while the workers code one round, the engine
    // reads the next round and writes the last.
    const size_t slotCount = size_t(workers) * 2;
    for (size_t i = 0; i < slotCount; ++i) {
        std::unique_ptr<BlockSlot> slot(new (std::nothrow) BlockSlot);
        if (!slot) break;
        slot->inputBuffer.reset(new (std::nothrow) uint8_t[kMaxContainerLength]);
        slot->outputBuffer.reset(new (std::nothrow) uint8_t[kMaxContainerLength]);
        if (!slot->inputBuffer || !slot->outputBuffer) break;
        slot->input = slot->inputBuffer.get();
        slot->output = slot->outputBuffer.get();
        try {
            slot->progressSteps.reserve(kProgressStepsReserved);
        } catch (const std::bad_alloc&) {
            break;
        }
        slots_.push_back(std::move(slot));
    }
    if (slots_.size() != slotCount) {
        Stop();
        return false;
    }
    for (uint32_t i = 0; i < workers; ++i) {
        std::unique_ptr<Worker> worker(new (std::nothrow) Worker(*this));
        if (!worker || !worker->Allocate()) {
            Stop();
            return false;
        }
        workers_.push_back(std::move(worker));
    }
    const int priority = GetCallingThreadPriority();
    for (std::unique_ptr<Worker>& worker : workers_) {
        if (!worker->Launch()) {
            Stop();
            return false;
        }
        worker->SetPriority(priority);
    }
    return true;
}

void BlockPool::Stop() {
    if (!workers_.empty()) Abandon();
    for (std::unique_ptr<Worker>& worker : workers_) worker->Stop();
    workers_.clear();
    slots_.clear();
    submitted_.store(0);
    claimed_.store(0);
    released_ = 0;
}

bool BlockPool::SetPriority(int priority) {
    bool all = true;
    for (std::unique_ptr<Worker>& worker : workers_) all = worker->SetPriority(priority) && all;
    return all;
}

BlockSlot& BlockPool::NextFree() { return *slots_[submitted_.load() % slots_.size()]; }

void BlockPool::Submit(BlockTask task, uint32_t inputLength, uint64_t mark) {
    BlockSlot& slot = NextFree();
    slot.task = task;
    slot.inputLength = inputLength;
    slot.outputLength = 0;
    slot.mark = mark;
    slot.failure = nullptr;
    slot.progressSteps.clear();
    slot.state.store(kSlotSubmitted);
    submitted_.fetch_add(1);
}

bool BlockPool::RunOneSlot(BlockCodec& codec, std::vector<uint64_t>** progressTarget) {
    uint32_t sequence = claimed_.load();
    if (sequence == submitted_.load()) return false;
    if (!claimed_.compare_exchange_strong(sequence, sequence + 1)) return true;  // another took it
    BlockSlot& slot = *slots_[sequence % slots_.size()];
    slot.state.store(kSlotWorking);
    *progressTarget = &slot.progressSteps;
    try {
        if (slot.task == BlockTask::kCompress) {
            slot.outputLength = codec.CompressBlock(slot.output, slot.input, slot.inputLength);
        } else {
            slot.outputLength = codec.DecodeBlock(slot.output, slot.input, slot.inputLength);
        }
    } catch (...) {
        slot.failure = std::current_exception();
    }
    *progressTarget = nullptr;
    slot.state.store(kSlotDone);
    return true;
}

BlockSlot& BlockPool::WaitOldest() {
    BlockSlot& slot = *slots_[released_ % slots_.size()];
    while (slot.state.load() != kSlotDone) SleepMilliseconds(1);
    return slot;
}

void BlockPool::ReleaseOldest() {
    BlockSlot& slot = *slots_[released_ % slots_.size()];
    slot.failure = nullptr;
    slot.state.store(kSlotFree);
    ++released_;
}

void BlockPool::Abandon() {
    while (!IsEmpty()) {
        WaitOldest();
        ReleaseOldest();
    }
}
