// Reading a whole count from streams that deliver less than asked per call.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/stream_reading.h"

namespace {

// Holds `size` bytes 0, 1, 2, ... and gives at most `piece` per Read.
class TricklingStream : public Stream {
public:
    TricklingStream(size_t size, uint32_t piece) : size_(size), piece_(piece) {}
    uint32_t Read(void* buffer, uint32_t count) override {
        ++calls;
        uint32_t n = count < piece_ ? count : piece_;
        // position_ never passes size_, so the subtraction cannot wrap. Once all bytes are given n
        // is 0, which tells the caller that the stream has ended.
        if (n > size_ - position_) n = static_cast<uint32_t>(size_ - position_);
        // Each byte is its own position modulo 256, so a piece stored at the wrong offset is
        // noticed.
        for (uint32_t i = 0; i < n; ++i) static_cast<uint8_t*>(buffer)[i] = static_cast<uint8_t>(position_ + i);
        position_ += n;
        largestAsk = count > largestAsk ? count : largestAsk;
        return n;
    }
    uint32_t Write(const void*, uint32_t) override { return 0; }
    int Seek(uint64_t) override { return 0; }
    int64_t Tell() override { return static_cast<int64_t>(position_); }
    int calls = 0;
    uint32_t largestAsk = 0;

private:
    size_t size_;
    size_t position_ = 0;
    uint32_t piece_;
};

}  // namespace

TEST(StreamReading, KeepsAskingUntilTheCountIsIn) {
    TricklingStream stream(100, 3);
    std::vector<uint8_t> buffer(10, 0xEE);
    EXPECT_TRUE(ReadFully(stream, buffer.data(), buffer.size()));
    EXPECT_EQ(stream.calls, 4);  // 3 + 3 + 3 + 1
    for (size_t i = 0; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], i);
}

// The stream delivers 3 + 3 + 1 bytes and then 0, which ends the loop short of 10. ReadFully
// reports the same shortage as false, and needs a second stream because the first is used up.
TEST(StreamReading, AShortStreamGivesWhatItHas) {
    TricklingStream stream(7, 3);
    std::vector<uint8_t> buffer(10, 0xEE);
    EXPECT_EQ(ReadUntilFull(stream, buffer.data(), buffer.size()), 7u);
    TricklingStream again(7, 3);
    EXPECT_FALSE(ReadFully(again, buffer.data(), buffer.size()));
    EXPECT_EQ(buffer[7], 0xEE);  // nothing written past what was there
}

TEST(StreamReading, AsksInPiecesOfAtMostOneMebibyte) {
    // The piece limit is too large to matter, so the call sizes come from ReadFully alone: 3 MiB
    // in three requests of 1 MiB, with no extra read once the count is in.
    TricklingStream stream(3 << 20, 0xFFFFFFFFu);
    std::vector<uint8_t> buffer(3 << 20);
    EXPECT_TRUE(ReadFully(stream, buffer.data(), buffer.size()));
    EXPECT_EQ(stream.largestAsk, 1u << 20);
    EXPECT_EQ(stream.calls, 3);
}
