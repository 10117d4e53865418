/*
 * Checks MemoryStream in its two states: lent a caller's block through Attach, or owning one from
 * Allocate. An attached block has a fixed capacity, so writes are cut and seeks refused at its
 * end, while an owned block doubles until the request fits. The tests read start, current,
 * capacity and owned directly, next to the return values. Throughout, the end flag compares the
 * position with the capacity, not with the number of bytes written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/memory_stream.h"

// The factor 7 is odd, so the values run 1, 8, 15, ... and repeat only after 256 bytes. A copy
// that is shifted or left at zero therefore shows up in a memcmp.
static std::vector<uint8_t> Counting(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

TEST(MemoryStreamTest, StartsEmptyAtEnd) {
    MemoryStream stream;
    EXPECT_EQ(stream.IsEof(), 1);
    EXPECT_EQ(stream.capacity, 0u);
    EXPECT_EQ(stream.start, nullptr);
    EXPECT_EQ(stream.owned, 0);
    uint8_t byte;
    EXPECT_EQ(stream.Read(&byte, 1), 0u);
}

TEST(MemoryStreamTest, AttachedBlockCutsWritesAndSeeks) {
    uint8_t block[10] = {};
    MemoryStream stream;
    EXPECT_EQ(stream.Attach(block, sizeof(block)), 1);
    EXPECT_EQ(stream.IsEof(), 0);
    std::vector<uint8_t> data = Counting(16);
    EXPECT_EQ(stream.Write(data.data(), 16), 10u);
    EXPECT_EQ(stream.IsEof(), 1);
    EXPECT_EQ(std::memcmp(block, data.data(), 10), 0);
    EXPECT_EQ(stream.capacity, 10u);  // an attached block never grows
    EXPECT_EQ(stream.owned, 0);

    // Only positions 0 to 9 are valid in a block of 10. The refused seek leaves the stream at its
    // end, and the seek to 9 clears the flag again.
    EXPECT_EQ(stream.Seek(10), 0);
    EXPECT_EQ(stream.IsEof(), 1);
    EXPECT_EQ(stream.Seek(9), 1);
    EXPECT_EQ(stream.IsEof(), 0);
    EXPECT_EQ(stream.Tell(), 9);
}

TEST(MemoryStreamTest, ReadStopsAtCapacityAndSetsEof) {
    std::vector<uint8_t> data = Counting(10);
    MemoryStream stream;
    stream.Attach(data.data(), 10);
    uint8_t out[16] = {};
    EXPECT_EQ(stream.Read(out, 4), 4u);
    EXPECT_EQ(stream.IsEof(), 0);
    // Of the 10 bytes 4 are gone, so the request for 16 is cut to 6 and the position stops at 10.
    EXPECT_EQ(stream.Read(out + 4, 16), 6u);
    EXPECT_EQ(stream.IsEof(), 1);
    EXPECT_EQ(std::memcmp(out, data.data(), 10), 0);
    EXPECT_EQ(stream.Read(out, 1), 0u);
    EXPECT_EQ(stream.Tell(), 10);
}

// FileStream raises its flag only after a read that returns nothing. Here the flag is up as soon
// as the position reaches the capacity, so a loop written for one stream may not suit the other.
TEST(MemoryStreamTest, ReadingExactlyToTheEndSetsEof) {
    std::vector<uint8_t> data = Counting(8);
    MemoryStream stream;
    stream.Attach(data.data(), 8);
    uint8_t out[8];
    EXPECT_EQ(stream.Read(out, 8), 8u);
    EXPECT_EQ(stream.IsEof(), 1);
}

TEST(MemoryStreamTest, AllocateHasAMinimumOf1024AndGrowsByDoubling) {
    MemoryStream stream;
    ASSERT_EQ(stream.Allocate(1), 1);
    EXPECT_EQ(stream.capacity, 1024u);
    EXPECT_EQ(stream.owned, 1);
    EXPECT_EQ(stream.IsEof(), 0);
    std::vector<uint8_t> data = Counting(3000);
    // The block doubles from 1024 to 2048 to 4096, the first size that holds 3000 bytes. The flag
    // stays down afterwards because 3000 is below the capacity, although no written data follows.
    EXPECT_EQ(stream.Write(data.data(), 3000), 3000u);
    EXPECT_EQ(stream.capacity, 4096u);
    EXPECT_EQ(stream.GetLength(), 3000u);
    EXPECT_EQ(std::memcmp(stream.start, data.data(), 3000), 0);
    EXPECT_EQ(stream.IsEof(), 0);
}

TEST(MemoryStreamTest, AllocateKeepsALargerSize) {
    MemoryStream stream;
    ASSERT_EQ(stream.Allocate(5000), 1);
    EXPECT_EQ(stream.capacity, 5000u);
}

TEST(MemoryStreamTest, WritingToTheCapacityOfAnOwnedBlockSetsEof) {
    MemoryStream stream;
    stream.Allocate(1024);
    std::vector<uint8_t> data = Counting(1024);
    EXPECT_EQ(stream.Write(data.data(), 1024), 1024u);
    EXPECT_EQ(stream.capacity, 1024u);  // it fitted: no growth needed
    EXPECT_EQ(stream.IsEof(), 1);
}

// The codec appends through current and calls Grow when it reaches the
// capacity: the bytes and the offset must survive the move.
TEST(MemoryStreamTest, GrowKeepsBytesAndOffset) {
    MemoryStream stream;
    stream.Allocate(1024);
    for (uint32_t i = 0; i < 1500; ++i) {
        // The check must come before the store: at length 1024 current points one past the block.
        // Grow may move the block, so current is taken from the stream again on each pass.
        if (stream.GetLength() == stream.capacity) {
            ASSERT_EQ(stream.Grow(), 1);
        }
        *stream.current++ = static_cast<uint8_t>(i);
    }
    EXPECT_EQ(stream.capacity, 2048u);
    EXPECT_EQ(stream.GetLength(), 1500u);
    for (uint32_t i = 0; i < 1500; ++i) ASSERT_EQ(stream.start[i], static_cast<uint8_t>(i)) << i;
}

TEST(MemoryStreamTest, SeekOnAnOwnedBlockGrowsUntilThePositionFits) {
    MemoryStream stream;
    stream.Allocate(1024);
    EXPECT_EQ(stream.Seek(1024), 1);  // at the capacity: grows once
    EXPECT_EQ(stream.capacity, 2048u);
    // 5000 needs two doublings in one call, from 2048 to 4096 to 8192.
    EXPECT_EQ(stream.Seek(5000), 1);
    EXPECT_EQ(stream.capacity, 8192u);
    EXPECT_EQ(stream.Tell(), 5000);
    EXPECT_EQ(stream.IsEof(), 0);
}

TEST(MemoryStreamTest, SeekRefusesPositionsBeyond31Bits) {
    std::vector<uint8_t> data = Counting(16);
    MemoryStream stream;
    stream.Attach(data.data(), 16);
    stream.Seek(3);
    // Cut to 32 bits, 0x100000000 would become 0 and 0x100000003 would become 3, both valid in
    // this block. The range check has to see the full 64-bit value to refuse them.
    const uint64_t kRefused[] = {0x80000000ull, 0x100000000ull, 0x100000003ull, ~0ull};
    for (uint64_t position : kRefused) {
        EXPECT_EQ(stream.Seek(position), 0) << position;
        EXPECT_EQ(stream.Tell(), 3) << position;
        EXPECT_EQ(stream.IsEof(), 0) << position;  // nothing changed
    }
}

TEST(MemoryStreamTest, ReleaseFreesOwnedBlockAndLeavesAttachedOne) {
    MemoryStream stream;
    stream.Allocate(10);
    stream.Release();  // ASan reports a leak if the block is not freed
    EXPECT_EQ(stream.owned, 0);
    EXPECT_EQ(stream.capacity, 0u);
    EXPECT_EQ(stream.start, nullptr);
    EXPECT_EQ(stream.current, nullptr);

    std::vector<uint8_t> borrowed = Counting(32);
    {
        MemoryStream attached;
        attached.Attach(borrowed.data(), 32);
        uint8_t byte = 0xEE;
        attached.Seek(31);
        attached.Write(&byte, 1);
    }  // the destructor must not free the caller's block (ASan would say so)
    EXPECT_EQ(borrowed[31], 0xEE);
}

// Code that wants the number of bytes written has to call GetLength before seeking back: here it
// drops from 100 to 40.
TEST(MemoryStreamTest, GetLengthIsThePositionNotTheLargestWrite) {
    MemoryStream stream;
    stream.Allocate(64);
    std::vector<uint8_t> data = Counting(100);
    stream.Write(data.data(), 100);
    stream.Seek(40);
    EXPECT_EQ(stream.GetLength(), 40u);
}
