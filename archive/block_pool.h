// A pool of codec workers for the engine's blocks. Every block starts its
// models afresh, so blocks compress and decode independently of each other;
// only their order in the archive matters. The engine's thread puts work
// into a ring of slots in stream order and takes the results back in the
// same order, so it can write blocks, fold CRCs, run the cipher and report
// progress exactly as it would with one codec. The workers take the oldest
// waiting slot.
//
// Memory is fixed when the pool starts: one BlockCodec per worker and one
// block buffer per slot, nothing more while it runs. Workers are system
// threads of their own, all started together and run at the priority of the
// thread that started the pool. Nobody polls: an idle worker sleeps on the
// pool's work semaphore until a slot is submitted, and the engine sleeps on
// a slot's own semaphore until that slot is done (platform/semaphore.h, which
// calls the system only when someone really has to sleep). Stop wakes every
// worker at once and waits for them all together.
//
// Giving back some 20 MiB of touched pages per worker takes the system tens
// of milliseconds, one worker after the other. When the engine knows that no
// more blocks come (Retire), each worker frees its codec and ends as soon as
// nothing is left for it, while the others still code the last blocks and
// the engine writes them; Stop then only waits for the threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "codec/block_codec.h"
#include "crypto/crc32.h"
#include "platform/semaphore.h"

// Keeps a codec's in-block progress values in `target` (the current slot's
// list, for a worker), to be reported when the block's turn comes.
class ProgressRecorder : public BlockProgressSink {
public:
    void OnBlockProgress(uint64_t blockProgress) override {
        if (target != nullptr) target->push_back(blockProgress);
    }
    std::vector<uint64_t>* target = nullptr;
};

enum class BlockTask : int {
    kCompress,  // input: a piece; output: its container
    kDecode,    // input: a whole container; output: its unpacked bytes
};

// One block in flight. The engine fills `input` and `inputLength` of the
// slot NextFree gives, submits it, and reads `output`, `outputLength`,
// `progressSteps` and `failure` once WaitOldest hands it back.
struct BlockSlot {
    BlockTask task = BlockTask::kCompress;
    uint8_t* input = nullptr;    // kMaxContainerLength bytes
    uint32_t inputLength = 0;
    // The input's own buffer: a block is compressed or decoded in place, so
    // that each slot holds one buffer.
    uint8_t* output = nullptr;
    uint32_t outputLength = 0;
    // The in-block progress values the codec reported, in order, so the
    // engine can report them as a single codec would have.
    std::vector<uint64_t> progressSteps;
    // What the codec threw, if anything; rethrown by the engine in order.
    std::exception_ptr failure;
    // Decoding: with `takeCrcs` set, the worker also takes the CRC-32 of
    // each piece of its output between the `cuts` (ascending offsets inside
    // the block where another entry begins) into `pieceCrcs`, so the engine
    // joins CRCs in order instead of reading the bytes once more. Both lists
    // have room reserved at the start; the engine adds no more cuts than
    // that, and reset on release.
    bool takeCrcs = false;
    std::vector<uint32_t> cuts;
    std::vector<uint32_t> pieceCrcs;
    // The engine's own mark for this block (for example the entry it
    // belongs to, or a check it has to make once the block is decoded).
    uint64_t mark = 0;

    std::unique_ptr<uint8_t[]> inputBuffer;
    // One unit per submission, posted by the worker when the block is done.
    Semaphore done;
    // Engine side: the unit of this submission has been taken.
    bool collected = false;
};

class BlockPool {
public:
    // Slots per worker. The engine hands over and takes back blocks in
    // stream order, so one slow block holds up every slot behind it that
    // finishes meanwhile: with two slots a worker, a block three times as
    // slow as the rest left most workers idle until it was done. Three keep
    // them busy through such a block while the engine reads the next round.
    static constexpr uint32_t kSlotsPerWorker = 3;
    // Memory one worker holds: its codec and its share of the slots.
    static constexpr uint64_t kBytesPerWorker = 30ull << 20;
    // Cuts a slot has room for (a block holding more entries than this
    // leaves the CRC of the rest to the engine).
    static constexpr size_t kMaxCuts = 1024;
    // Never more workers than this, whatever is asked.
    static constexpr uint32_t kMaxWorkers = 64;

    // The number of workers to use: `requested` (0: one per processor),
    // at most kMaxWorkers, and no more than fit in a quarter of the
    // machine's physical memory; at least 1.
    static uint32_t WorkersThatFit(uint32_t requested);

    BlockPool();
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // Allocates the codecs and slots and starts the workers at the calling
    // thread's priority, without waiting for them. False (and nothing held)
    // when memory, threads or semaphores are short.
    bool Start(uint32_t workers);
    // Waits for the work in progress, ends the workers, frees everything.
    void Stop();
    // No more slots are submitted until the next Start: each worker codes
    // what is left to take, then frees its codec and ends. The buffers of
    // the slots not in flight are freed at once, those of the others as
    // each is released, while the later blocks still code.
    void Retire();
    bool IsRetired() const { return retired_; }
    bool IsStarted() const { return !workers_.empty(); }
    uint32_t WorkerCount() const { return static_cast<uint32_t>(workers_.size()); }
    // Sets the priority of every worker; false when the system refused one.
    bool SetPriority(int priority);

    // Slots submitted and not yet released.
    uint32_t InFlight() const { return submitted_.load() - released_; }
    bool IsFull() const { return InFlight() == slots_.size(); }
    bool IsEmpty() const { return InFlight() == 0; }

    // The slot to fill next; valid while !IsFull().
    BlockSlot& NextFree();
    // Hands the slot NextFree gave to the workers; never once retired.
    void Submit(BlockTask task, uint32_t inputLength, uint64_t mark);
    // The oldest submitted slot, once its work is done; valid while !IsEmpty().
    BlockSlot& WaitOldest();
    // The mark the oldest submitted slot was submitted with, done or not.
    uint64_t OldestMark() const { return slots_[released_ % slots_.size()]->mark; }
    // Gives the oldest slot back for reuse.
    void ReleaseOldest();
    // Waits for every submitted slot and forgets them all (after a failure).
    void Abandon();

private:
    class Worker;
    friend class Worker;
    // A worker's thread: takes submitted slots in order until told to stop,
    // or until the pool is retired and nothing is left.
    void WorkerLoop(Worker& worker);
    // Takes the oldest submitted slot no worker has taken; false when there
    // is none, which happens only once the pool is retired.
    bool ClaimNext(uint32_t* sequence);
    // Codes one claimed slot and tells the engine it is done.
    void RunSlot(Worker& worker, BlockSlot& slot);
    // Wakes the started workers with the order to stop and waits for them.
    void EndWorkers();

    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<std::unique_ptr<BlockSlot>> slots_;
    // One unit per submitted slot, and one per worker when the pool stops.
    Semaphore work_;
    std::atomic<bool> stopping_{false};
    std::atomic<uint32_t> submitted_{0};  // slots handed to the workers
    std::atomic<uint32_t> claimed_{0};    // slots a worker has taken
    uint32_t released_ = 0;               // engine side only
    bool retired_ = false;                // engine side only
};
