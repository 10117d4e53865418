/*
 * Drives the codec's block calls for the tests, with separate buffers or in place, and cuts each
 * result to the length the codec returns. Decode and Read share output_ as their target, so they
 * hand back copies that a later call cannot overwrite. SetUp must have run first.
 */
#include "codec_fixture.h"

#include <algorithm>

#include "platform/vml_exception.h"

void MemoryBlockSource::ReadExact(void* buffer, uint32_t count) {
    // Comparing with the bytes left cannot wrap, as position_ never exceeds size_; a refused read
    // copies nothing and leaves position_ as it was.
    if (size_ - position_ < count) throw VmlException(kVmlReadFailure);
    std::memcpy(buffer, data_ + position_, count);
    position_ += count;
}

Bytes CodecTest::Compress(const Bytes& data) {
    Bytes container(data.size() + 8);
    const uint32_t n = codec_->CompressBlock(container.data(), data.data(), uint32_t(data.size()));
    EXPECT_LE(n, container.size());
    container.resize(n);
    return container;
}

Bytes CodecTest::CompressInPlace(const Bytes& data) {
    Bytes buffer(kMaxContainerLength, 0);
    std::copy(data.begin(), data.end(), buffer.begin());
    const uint32_t n = codec_->CompressBlock(buffer.data(), buffer.data(), uint32_t(data.size()));
    EXPECT_LE(n, data.size() + 8);
    return Bytes(buffer.begin(), buffer.begin() + n);
}

Bytes CodecTest::Decode(const Bytes& container) {
    const uint32_t n = codec_->DecodeBlock(output_.data(), container.data(), uint32_t(container.size()));
    return Bytes(output_.begin(), output_.begin() + n);
}

Bytes CodecTest::DecodeInPlace(const Bytes& container) {
    Bytes buffer(kMaxContainerLength, 0);
    std::copy(container.begin(), container.end(), buffer.begin());
    const uint32_t n = codec_->DecodeBlock(buffer.data(), buffer.data(), uint32_t(container.size()));
    return Bytes(buffer.begin(), buffer.begin() + n);
}

Bytes CodecTest::Read(const Bytes& container) {
    MemoryBlockSource source(container.data(), container.size());
    const uint32_t n = codec_->ReadBlock(output_.data(), source);
    // A read that succeeds must also use up the container, so bytes left over fail the test.
    EXPECT_EQ(source.Consumed(), container.size());
    return Bytes(output_.begin(), output_.begin() + n);
}

std::string TagOf(const Bytes& container) {
    return container.size() < 4 ? std::string() : std::string(container.begin(), container.begin() + 4);
}

uint32_t FieldOf(const Bytes& container, size_t offset) {
    uint32_t v = 0;
    // Starts at the highest byte, so the field is little-endian: bytes 01 02 00 00 give 0x201, or
    // 513. Past the container's end, at() throws.
    for (int i = 3; i >= 0; --i) v = (v << 8) | container.at(offset + i);
    return v;
}

Bytes MotifBlock(uint32_t count, uint32_t shared, uint32_t seed) {
    TestRandom random(seed);
    const Bytes motif = BytesOf("MOTIF!#~");
    Bytes tail(shared);
    for (auto& b : tail) b = uint8_t('a' + random.Below(26));
    Bytes block;
    for (uint32_t i = 0; i < count; ++i) {
        block.insert(block.end(), motif.begin(), motif.end());
        // Copies take prefixes of one lower-case tail and an upper-case letter follows, so copies
        // with prefixes of different lengths part right after the shorter one.
        block.insert(block.end(), tail.begin(), tail.begin() + random.Below(shared + 1));
        block.push_back(uint8_t('A' + random.Below(3)));  // few values: subgroups of several sizes
        for (uint32_t j = random.Below(5); j > 0; --j) block.push_back(uint8_t(random.Next() >> 24));
    }
    return block;
}
