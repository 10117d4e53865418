// The block codec: one piece of at most 1 MiB <-> one self-describing block
// container ("ZRB0" stored, "ZRB1" fixed parameters, "ZRB2" with a method
// word). Pipeline: long-match pre-pass, block-sorting transform, method
// choice, coded form on the range coder; stored when that does not shrink.
//
// A BlockCodec owns its work buffers, model tables and statistics, allocated
// once by Allocate and reused for every block, so several codecs can work on
// several threads at once. Decoding never trusts a container: anything that
// does not add up raises VmlException code 5.
#pragma once

#include <cstdint>
#include <memory>

const uint32_t kMaxBlockLength = 1048576;             // largest unpacked block
const uint32_t kMaxContainerLength = 1048576 + 32;    // head + payload bound of a read container

// Supplies exactly the asked number of bytes of an archive (decrypted when
// needed) or raises VmlException code 5.
class BlockSource {
public:
    virtual ~BlockSource() {}
    virtual void ReadExact(void* buffer, uint32_t count) = 0;
};

// Receives the progress inside the current block (bytes of it done so far).
class BlockProgressSink {
public:
    virtual ~BlockProgressSink() {}
    virtual void OnBlockProgress(uint64_t blockProgress) = 0;
};

class BlockCodec {
public:
    BlockCodec();
    ~BlockCodec();
    BlockCodec(const BlockCodec&) = delete;
    BlockCodec& operator=(const BlockCodec&) = delete;

    // Allocates the work buffers (about 21 MiB); false when memory is short.
    bool Allocate();
    bool IsAllocated() const;
    void SetProgressSink(BlockProgressSink* sink);

    // Writes the container of input[0..length) to output, which must hold
    // length + 8 bytes and may be input's own buffer (compressing in
    // place); returns the container length. length <= 1 MiB.
    uint32_t CompressBlock(uint8_t* output, const uint8_t* input, uint32_t length);
    // Reads one container from source and decodes it into output (1 MiB);
    // returns its unpacked length, 0 for an unknown tag.
    uint32_t ReadBlock(uint8_t* output, BlockSource& source);
    // Decodes the container at container[0..available) into output (1 MiB),
    // which may be the container's own buffer (decoding in place); returns
    // its unpacked length, 0 for an unknown tag.
    uint32_t DecodeBlock(uint8_t* output, const uint8_t* container, uint32_t available);

    uint64_t BlockProgress() const;
    // Length the coded form had in the last CompressBlock, also when the
    // block was stored instead because it did not shrink (0 when no coded
    // form was made, as for blocks of up to 8 bytes).
    uint32_t LastCodedLength() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
