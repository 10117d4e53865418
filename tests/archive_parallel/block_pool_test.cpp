/*
 * Checks that a pool of codec workers gives back what one codec gives for the same pieces: the
 * same container bytes, the same progress values, in the order of submission. Work goes round a
 * ring of slots: NextFree gives a slot to fill, Submit hands it to the workers, WaitOldest blocks
 * until the oldest is done, ReleaseOldest frees it for reuse. The tests also cover a damaged
 * block, work that is abandoned or retired in flight, and starting a pool again. The expected
 * results come from running a codec directly, not from stored data.
 */
#include "archive/block_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "codec/block_head.h"
#include "parallel_test_support.h"
#include "platform/system_thread.h"
#include "platform/vml_exception.h"

namespace {

// Keeps the values a lone codec reports while it works, in order, to be compared with the
// progressSteps a pool slot hands back.
struct RecordingSink : BlockProgressSink {
    std::vector<uint64_t> values;
    void OnBlockProgress(uint64_t value) override { values.push_back(value); }
};

// The result for one piece, filled either by a lone codec or from a pool slot, so that both sides
// compare field by field.
struct Reference {
    Bytes container;
    std::vector<uint64_t> progress;
};

// Pieces of every kind the engine hands the codec: tiny ones that are
// always stored, noise that does not shrink, text, runs, a full 1 MiB.
std::vector<Bytes> SamplePieces() {
    std::vector<Bytes> pieces;
    pieces.push_back(Bytes{1, 2, 3});
    pieces.push_back(MakeData(DataKind::kMixedWithRepeats, kMaxBlockLength, 1));
    Bytes noise(70000);
    uint32_t x = 99;
    // The unsigned product wraps, and the top byte is taken because the low bits of such a
    // generator repeat after short periods. The fixed start value gives the same noise on every
    // run.
    for (uint8_t& b : noise) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    pieces.push_back(noise);
    pieces.push_back(Bytes(300000, 'a'));
    // Seven pieces of different lengths, from 106666 bytes (seed 2) to 306664 (seed 8), so that
    // blocks need not finish in the order they were submitted.
    for (uint32_t seed = 2; seed < 9; ++seed) pieces.push_back(MakeData(DataKind::kMixedWithRepeats, 40000 + seed * 33333, seed));
    return pieces;
}

Reference CompressAlone(const Bytes& piece) {
    BlockCodec codec;
    RecordingSink sink;
    EXPECT_TRUE(codec.Allocate());
    codec.SetProgressSink(&sink);
    Reference ref;
    // Room for the worst case, a stored block: its 8-byte head and the whole piece. The second
    // resize cuts the container to the length the codec returns.
    ref.container.resize(piece.size() + 8);
    ref.container.resize(codec.CompressBlock(ref.container.data(), piece.data(), static_cast<uint32_t>(piece.size())));
    ref.progress = sink.values;
    return ref;
}

// Feeds `pieces` through the pool in order, taking results back whenever
// the ring is full, as the engine does.
std::vector<Reference> CompressOnPool(BlockPool& pool, const std::vector<Bytes>& pieces) {
    std::vector<Reference> results;
    auto takeOne = [&]() {
        BlockSlot& slot = pool.WaitOldest();
        EXPECT_FALSE(slot.failure);
        // Output and progress are copied before ReleaseOldest, as the slot may be filled again
        // after that.
        results.push_back({Bytes(slot.output, slot.output + slot.outputLength), slot.progressSteps});
        // Marks are piece indexes, so the first result must carry 0, the second 1: a worker that
        // finishes early must not overtake.
        EXPECT_EQ(slot.mark, results.size() - 1);
        pool.ReleaseOldest();
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
        while (pool.IsFull()) takeOne();
        BlockSlot& slot = pool.NextFree();
        std::memcpy(slot.input, pieces[i].data(), pieces[i].size());
        pool.Submit(BlockTask::kCompress, static_cast<uint32_t>(pieces[i].size()), i);
    }
    while (!pool.IsEmpty()) takeOne();
    return results;
}

}  // namespace

TEST(BlockPoolTest, CompressedBlocksAndTheirProgressMatchOneCodecForAnyWorkerCount) {
    const std::vector<Bytes> pieces = SamplePieces();
    std::vector<Reference> expected;
    for (const Bytes& piece : pieces) expected.push_back(CompressAlone(piece));
    for (uint32_t workers : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(workers);
        BlockPool pool;
        ASSERT_TRUE(pool.Start(workers));
        EXPECT_EQ(pool.WorkerCount(), workers);
        const std::vector<Reference> got = CompressOnPool(pool, pieces);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].container, expected[i].container) << "piece " << i;
            EXPECT_EQ(got[i].progress, expected[i].progress) << "piece " << i;
        }
    }
}

TEST(BlockPoolTest, ADamagedContainerFailsOnlyItsOwnSlot) {
    const std::vector<Bytes> pieces = SamplePieces();
    std::vector<Bytes> containers;
    for (const Bytes& piece : pieces) containers.push_back(CompressAlone(piece).container);
    // Piece 1 is coded (text of 1 MiB); a primary index past the sorted
    // length is a damage every decoder must refuse.
    Bytes& damaged = containers[1];
    // Offset 12 holds the primary index only in a coded block. In a stored one the payload starts
    // at 8, so the write below would merely change data and decode without failure.
    ASSERT_NE(FormOfTag(damaged.data()), BlockForm::kStored);
    PutU32(damaged.data() + 12, 0xFFFFFFF0u);

    BlockPool pool;
    ASSERT_TRUE(pool.Start(4));
    for (size_t i = 0; i < containers.size(); ++i) {
        while (pool.IsFull()) {
            pool.WaitOldest();
            pool.ReleaseOldest();
        }
        BlockSlot& slot = pool.NextFree();
        std::memcpy(slot.input, containers[i].data(), containers[i].size());
        pool.Submit(BlockTask::kDecode, static_cast<uint32_t>(containers[i].size()), i);
        // The first three are taken back one by one, so the failure of piece 1 is seen between two
        // good neighbours; the rest pile up in the ring.
        if (i < 3) {
            BlockSlot& done = pool.WaitOldest();
            if (i == 1) {
                // Must end the test if there is no failure: rethrowing a null exception_ptr is
                // undefined.
                ASSERT_TRUE(done.failure);
                try {
                    std::rethrow_exception(done.failure);
                } catch (const VmlException& e) {
                    EXPECT_EQ(e.Code(), kVmlReadFailure);
                }
            } else {
                EXPECT_FALSE(done.failure);
                EXPECT_EQ(Bytes(done.output, done.output + done.outputLength), pieces[i]);
            }
            pool.ReleaseOldest();
        }
    }
    // The slots after the damaged one decode as usual.
    size_t index = 3;
    while (!pool.IsEmpty()) {
        BlockSlot& done = pool.WaitOldest();
        EXPECT_FALSE(done.failure);
        EXPECT_EQ(done.mark, index);
        EXPECT_EQ(Bytes(done.output, done.output + done.outputLength), pieces[index]);
        pool.ReleaseOldest();
        ++index;
    }
    EXPECT_EQ(index, pieces.size());
}

TEST(BlockPoolTest, AbandonWaitsForTheWorkAndLeavesThePoolReusable) {
    const std::vector<Bytes> pieces = SamplePieces();
    BlockPool pool;
    ASSERT_TRUE(pool.Start(2));
    // Three blocks for two workers, none of them taken back before Abandon.
    for (size_t i = 0; i < 3; ++i) {
        std::memcpy(pool.NextFree().input, pieces[i].data(), pieces[i].size());
        pool.Submit(BlockTask::kCompress, static_cast<uint32_t>(pieces[i].size()), i);
    }
    pool.Abandon();
    EXPECT_TRUE(pool.IsEmpty());
    // Marks start at 0 again, so a slot left over from the abandoned work would put the results
    // out of step.
    const std::vector<Reference> got = CompressOnPool(pool, pieces);
    ASSERT_EQ(got.size(), pieces.size());
    EXPECT_EQ(got[1].container, CompressAlone(pieces[1]).container);
}

// Retired with more slots waiting than there are workers: every slot
// submitted before is still coded and handed back in order, the pool stops
// without waiting for anything more, and it starts again as new; one
// retired with its work still in flight stops as well.
TEST(BlockPoolTest, ARetiredPoolCodesWhatWasSubmittedAndStartsAgain) {
    const std::vector<Bytes> pieces = SamplePieces();
    for (uint32_t workers : {1u, 3u}) {
        SCOPED_TRACE(workers);
        BlockPool pool;
        ASSERT_TRUE(pool.Start(workers));
        size_t submitted = 0;
        // Stops at a full ring or when the pieces run out, whichever comes first; `submitted` then
        // counts the slots to take back.
        for (; submitted < pieces.size() && !pool.IsFull(); ++submitted) {
            std::memcpy(pool.NextFree().input, pieces[submitted].data(), pieces[submitted].size());
            pool.Submit(BlockTask::kCompress, static_cast<uint32_t>(pieces[submitted].size()), submitted);
        }
        // Without more slots than workers, nothing would be waiting when the pool is retired.
        ASSERT_GT(submitted, workers);
        pool.Retire();
        EXPECT_TRUE(pool.IsRetired());
        for (size_t i = 0; i < submitted; ++i) {
            BlockSlot& slot = pool.WaitOldest();
            EXPECT_FALSE(slot.failure);
            EXPECT_EQ(slot.mark, i);
            EXPECT_EQ(Bytes(slot.output, slot.output + slot.outputLength), CompressAlone(pieces[i]).container)
                << "piece " << i;
            pool.ReleaseOldest();
        }
        pool.Stop();
        // Stop also ends the retired state, so Start can make workers again.
        EXPECT_FALSE(pool.IsRetired());
        ASSERT_TRUE(pool.Start(workers));
        EXPECT_EQ(CompressOnPool(pool, pieces).size(), pieces.size());
        // These two are never taken back: the pool is destroyed at the end of the loop body right
        // after Retire, without a call to Stop.
        for (size_t i = 0; i < 2; ++i) {
            std::memcpy(pool.NextFree().input, pieces[i].data(), pieces[i].size());
            pool.Submit(BlockTask::kCompress, static_cast<uint32_t>(pieces[i].size()), i);
        }
        pool.Retire();
    }
}

TEST(BlockPoolTest, WorkerCountStaysWithinProcessorsAndMemory) {
    // A request of 0 leaves the choice to the pool, which must settle on at least one worker and
    // no more than there are processors.
    const uint32_t automatic = BlockPool::WorkersThatFit(0);
    EXPECT_GE(automatic, 1u);
    EXPECT_LE(automatic, GetProcessorCount());
    EXPECT_EQ(BlockPool::WorkersThatFit(1), 1u);
    // An absurd request is cut to the limit, yet must not end up below the automatic choice.
    EXPECT_LE(BlockPool::WorkersThatFit(100000), BlockPool::kMaxWorkers);
    EXPECT_GE(BlockPool::WorkersThatFit(100000), automatic);
}

TEST(BlockPoolTest, StopEndsTheWorkersAndStartMakesThemAgain) {
    BlockPool pool;
    ASSERT_TRUE(pool.Start(3));
    EXPECT_TRUE(pool.SetPriority(0));
    pool.Stop();
    EXPECT_FALSE(pool.IsStarted());
    ASSERT_TRUE(pool.Start(2));
    // Two, not the three of the first start: the count follows the latest Start.
    EXPECT_EQ(pool.WorkerCount(), 2u);
    EXPECT_EQ(CompressOnPool(pool, {Bytes(5000, 'z')}).size(), 1u);
}
