// A codec with its buffers and the helpers the codec tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "codec/block_codec.h"
#include "test_content.h"

// Feeds a container to ReadBlock from memory; a short read raises code 5 as
// the engine's reader does.
class MemoryBlockSource : public BlockSource {
public:
    MemoryBlockSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    void ReadExact(void* buffer, uint32_t count) override;
    size_t Consumed() const { return position_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

class CodecTest : public ::testing::Test {
protected:
    void SetUp() override {
        codec_.reset(new BlockCodec);
        ASSERT_TRUE(codec_->Allocate());
        output_.assign(kMaxBlockLength, 0);
    }

    // The container of data (output buffer sized L + 8 exactly).
    Bytes Compress(const Bytes& data);
    // CompressBlock in place, the data in a buffer of the largest
    // container's length that the container then overwrites.
    Bytes CompressInPlace(const Bytes& data);
    // DecodeBlock of a container into output_; returns the bytes written.
    Bytes Decode(const Bytes& container);
    // DecodeBlock in place, the container in a buffer of the largest
    // container's length that the output then overwrites.
    Bytes DecodeInPlace(const Bytes& container);
    // ReadBlock from a memory source.
    Bytes Read(const Bytes& container);

    std::unique_ptr<BlockCodec> codec_;
    Bytes output_;
};

std::string TagOf(const Bytes& container);
uint32_t FieldOf(const Bytes& container, size_t offset);

// count copies of one 8-byte motif in random bytes: the motif's rotations
// form one group tied on their first 8 bytes (256 is merge-sorted, 257 goes
// to the byte-wise refinement). Behind the motif the copies share a further
// run of up to `shared` bytes so that the refinement descends several levels
// and meets large and small subgroups.
Bytes MotifBlock(uint32_t count, uint32_t shared, uint32_t seed);
