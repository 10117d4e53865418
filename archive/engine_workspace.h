// What one engine codes with: work buffers 1 and 2 and its own block codec
// (allocated once per job; the codec reports its in-block progress through
// the engine's core), and the pool of codec workers that an operation of
// more than one block codes on (archive/block_pool.h), with whether the
// current operation codes on it. What an operation keeps while the pool
// codes its blocks is its own: Build's steps (packing_pool.h), ExtractAll's
// reading ahead (parallel_decoder.h). The engine owns the workspace; its
// writer, reader and extractor are handed it by reference.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codec/block_codec.h"

class BlockPool;
struct BlockSlot;
class CoreBlockProgress;
class EngineCore;

// Data moves in pieces of at most 1 MiB; each piece of a file, or of a
// solid stream, is one block.
const uint32_t kPieceSize = 1048576;

// The pieces (blocks) that `bytes` of file data, or of a solid stream, make.
inline uint64_t PiecesIn(uint64_t bytes) { return (bytes + kPieceSize - 1) / kPieceSize; }

// Work buffers 1 and 2: a piece, the solid collection, an encoded block; a
// compressed block, a decoded block, raw chunks.
const uint32_t kWorkBufferSize = kPieceSize + 32;

class EngineWorkspace {
public:
    explicit EngineWorkspace(EngineCore& core);
    ~EngineWorkspace();
    EngineWorkspace(const EngineWorkspace&) = delete;
    EngineWorkspace& operator=(const EngineWorkspace&) = delete;

    // The buffers and the codec's tables, what was there freed first; false
    // (and nothing held) when an allocation fails.
    bool Allocate();
    // Frees them, and stops the pool.
    void Free();
    bool Ready() const { return buffer1_ != nullptr; }
    uint8_t* Buffer1() const { return buffer1_.get(); }
    uint8_t* Buffer2() const { return buffer2_.get(); }
    BlockCodec& Codec() { return *codec_; }

    // The pool for an operation that codes `blocks` blocks, on at most
    // `workerCount` workers (0: one per processor) when it is `wanted`. A
    // job of one block gains nothing from workers, so it codes on this
    // thread and starts none; so does a machine short of memory or
    // threads. The workers are started once and kept until Free, or until
    // an operation wants another number of them.
    void PreparePool(bool wanted, uint64_t blocks, uint32_t workerCount);
    void StopPool();
    // An operation that retired the pool (BlockPool::Retire) and wants more
    // blocks after all: the pool, empty by then, is started again with as
    // many workers. Raises std::bad_alloc when it cannot be.
    void RestartRetiredPool();
    // The current operation codes on the pool.
    bool UsingPool() const;
    // The pool's workers; valid while UsingPool().
    BlockPool& Workers() { return *pool_; }
    // Waits for whatever the workers still have in hand and drops it.
    void AbandonPoolWork();
    // The pool's oldest slot once its work is done, with the codec's
    // in-block progress reported as a single codec would have; raises what
    // the codec raised.
    BlockSlot& WaitOldestBlock();
    // Compresses a piece on this thread's codec while the pool codes
    // others (into output, as CompressBlock does), its in-block progress kept
    // in `progressSteps` instead of reported: the caller reports it when the
    // piece's turn comes.
    uint32_t CompressAside(uint8_t* output, const uint8_t* input, uint32_t length,
                           std::vector<uint64_t>* progressSteps);
    // Workers the operation last prepared codes on (1: this thread alone).
    uint32_t ActiveWorkerCount() const;

private:
    void MakeCodec();

    EngineCore& core_;
    std::unique_ptr<CoreBlockProgress> codecProgress_;
    std::unique_ptr<BlockCodec> codec_;
    std::unique_ptr<uint8_t[]> buffer1_;
    std::unique_ptr<uint8_t[]> buffer2_;
    std::unique_ptr<BlockPool> pool_;
    bool poolActive_ = false;  // the current operation codes on the pool
};
