// Feeds arbitrary bytes to DecodeBlock: a container may be refused with a
// read failure (code 5) or decode to some bytes, and nothing may be read or
// written outside the buffers.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "codec/block_codec.h"
#include "platform/vml_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static BlockCodec* codec = [] {
        BlockCodec* c = new BlockCodec;
        if (!c->Allocate()) std::abort();
        return c;
    }();
    static std::vector<uint8_t> output(kMaxBlockLength);
    if (size > kMaxContainerLength + 64) return 0;
    // The exact size, so that a read past the input is caught.
    std::unique_ptr<uint8_t[]> container(new uint8_t[size ? size : 1]);
    for (size_t i = 0; i < size; ++i) container[i] = data[i];
    try {
        const uint32_t n = codec->DecodeBlock(output.data(), container.get(), static_cast<uint32_t>(size));
        if (n > kMaxBlockLength) std::abort();
    } catch (const VmlException& e) {
        if (e.Code() != kVmlReadFailure) std::abort();
    }
    return 0;
}
