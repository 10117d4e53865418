#include "archive/block_pool.h"

#include <new>

#include "platform/machine_resources.h"
#include "platform/system_thread.h"

namespace {

// Room for the in-block progress values of one block, reserved once: the
// coders report every 64 KiB, so a 1 MiB block gives a few dozen.
const size_t kProgressStepsReserved = 256;

// The CRC-32 of every piece of a decoded block between its cuts. Cuts that
// do not fit the block as it decoded (a damaged archive) are dropped, so
// the pieces are always exactly the cuts' pieces.
void TakePieceCrcs(const Crc32& crc, BlockSlot& slot) {
    slot.pieceCrcs.clear();
    uint32_t start = 0;
    size_t kept = 0;
    for (; kept < slot.cuts.size(); ++kept) {
        const uint32_t cut = slot.cuts[kept];
        if (cut <= start || cut >= slot.outputLength) break;
        slot.pieceCrcs.push_back(crc.Compute(slot.output + start, cut - start));
        start = cut;
    }
    slot.cuts.resize(kept);
    slot.pieceCrcs.push_back(crc.Compute(slot.output + start, slot.outputLength - start));
}

}  // namespace

// One worker: its codec and its thread.
class BlockPool::Worker {
public:
    explicit Worker(BlockPool& pool) : pool(pool), codec(new (std::nothrow) BlockCodec) {
        if (codec) codec->SetProgressSink(&recorder);
    }

    bool Launch() {
        uint32_t id = 0;
        hasThread = CreateSystemThread(&Worker::Main, this, &thread, &id) != 0;
        return hasThread;
    }

    static void Main(void* argument) {
        Worker& self = *static_cast<Worker*>(argument);
        self.pool.WorkerLoop(self);
    }

    BlockPool& pool;
    // Freed by the worker's own thread when the pool is retired.
    std::unique_ptr<BlockCodec> codec;
    Crc32 crc;
    ProgressRecorder recorder;
    SystemThreadHandle thread{};
    bool hasThread = false;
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
    if (workers == 0 || !work_.IsValid()) return false;
    const size_t slotCount = size_t(workers) * kSlotsPerWorker;
    for (size_t i = 0; i < slotCount; ++i) {
        std::unique_ptr<BlockSlot> slot(new (std::nothrow) BlockSlot);
        if (!slot || !slot->done.IsValid()) break;
        slot->inputBuffer.reset(new (std::nothrow) uint8_t[kMaxContainerLength]);
        if (!slot->inputBuffer) break;
        slot->input = slot->inputBuffer.get();
        slot->output = slot->input;
        try {
            slot->progressSteps.reserve(kProgressStepsReserved);
            slot->cuts.reserve(kMaxCuts);
            slot->pieceCrcs.reserve(kMaxCuts + 1);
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
        if (!worker || !worker->codec || !worker->codec->Allocate()) {
            Stop();
            return false;
        }
        workers_.push_back(std::move(worker));
    }
    // The threads start one after the other without waiting for each
    // other: each goes to sleep on the work semaphore by itself.
    const int priority = GetCallingThreadPriority();
    for (std::unique_ptr<Worker>& worker : workers_) {
        if (!worker->Launch()) {
            Stop();
            return false;
        }
        SetSystemThreadPriority(worker->thread, priority);
    }
    return true;
}

void BlockPool::EndWorkers() {
    uint32_t started = 0;
    for (std::unique_ptr<Worker>& worker : workers_) started += worker->hasThread ? 1 : 0;
    stopping_.store(true);
    // Retired workers end on the units Retire posted.
    if (!retired_) work_.Post(started);
    for (std::unique_ptr<Worker>& worker : workers_) {
        if (worker->hasThread) JoinSystemThread(worker->thread);
        worker->hasThread = false;
    }
    // Every stop unit was taken: the count is back at zero for a new start.
    stopping_.store(false);
    retired_ = false;
}

// A slot of a retired pool takes no more work (a new start makes the slots
// anew): its buffers go while the blocks after it still code, rather than
// all together when the pool stops or the process ends.
static void FreeSlotBuffers(BlockSlot& slot) {
    slot.inputBuffer.reset();
    slot.input = nullptr;
    slot.output = nullptr;
}

void BlockPool::Retire() {
    if (retired_ || workers_.empty()) return;
    retired_ = true;
    const uint32_t end = released_ + static_cast<uint32_t>(slots_.size());
    for (uint32_t sequence = submitted_.load(); sequence != end; ++sequence) {
        FreeSlotBuffers(*slots_[sequence % slots_.size()]);
    }
    uint32_t started = 0;
    for (std::unique_ptr<Worker>& worker : workers_) started += worker->hasThread ? 1 : 0;
    // One more unit per worker than there are slots to take: the one each
    // worker finds nothing for.
    work_.Post(started);
}

void BlockPool::Stop() {
    if (!workers_.empty()) {
        Abandon();
        EndWorkers();
    }
    workers_.clear();
    slots_.clear();
    submitted_.store(0);
    claimed_.store(0);
    released_ = 0;
}

bool BlockPool::SetPriority(int priority) {
    bool all = true;
    for (std::unique_ptr<Worker>& worker : workers_) {
        if (!worker->hasThread) continue;
        all = SetSystemThreadPriority(worker->thread, priority) != 0 && all;
    }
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
    slot.collected = false;
    submitted_.fetch_add(1);
    work_.Post();
}

void BlockPool::WorkerLoop(Worker& worker) {
    for (;;) {
        work_.Wait();
        // The stop units come only after every submitted slot is done.
        if (stopping_.load()) return;
        // Each unit stands for one submitted slot, or, once retired, for
        // the end of one worker.
        uint32_t sequence = 0;
        if (!ClaimNext(&sequence)) {
            worker.codec.reset();
            return;
        }
        RunSlot(worker, *slots_[sequence % slots_.size()]);
    }
}

// Units are posted only after their slot counts as submitted, so a worker
// woken by one always finds a slot until Retire's units come.
bool BlockPool::ClaimNext(uint32_t* sequence) {
    uint32_t claimed = claimed_.load();
    while (claimed != submitted_.load()) {
        if (claimed_.compare_exchange_weak(claimed, claimed + 1)) {
            *sequence = claimed;
            return true;
        }
    }
    return false;
}

void BlockPool::RunSlot(Worker& worker, BlockSlot& slot) {
    worker.recorder.target = &slot.progressSteps;
    try {
        if (slot.task == BlockTask::kCompress) {
            slot.outputLength = worker.codec->CompressBlock(slot.output, slot.input, slot.inputLength);
        } else {
            slot.outputLength = worker.codec->DecodeBlock(slot.output, slot.input, slot.inputLength);
        }
        if (slot.takeCrcs) TakePieceCrcs(worker.crc, slot);
    } catch (...) {
        slot.failure = std::current_exception();
    }
    worker.recorder.target = nullptr;
    slot.done.Post();
}

BlockSlot& BlockPool::WaitOldest() {
    BlockSlot& slot = *slots_[released_ % slots_.size()];
    if (!slot.collected) {
        slot.done.Wait();
        slot.collected = true;
    }
    return slot;
}

void BlockPool::ReleaseOldest() {
    // A slot is never given back while its worker may still write to it.
    BlockSlot& slot = WaitOldest();
    slot.failure = nullptr;
    slot.takeCrcs = false;
    slot.cuts.clear();
    slot.pieceCrcs.clear();
    if (retired_) FreeSlotBuffers(slot);
    ++released_;
}

void BlockPool::Abandon() {
    while (!IsEmpty()) {
        WaitOldest();
        ReleaseOldest();
    }
}
