// Writes a few small valid containers (every form, several words) into the
// folder given on the command line: the fuzzer's seed corpus.
#include <cstdio>
#include <string>
#include <vector>

#include "codec/block_codec.h"
#include "file_contents.h"

namespace {

std::vector<uint8_t> Text(uint32_t length) {
    // The fixed start value repeats the same text on every run, so a shorter text is a prefix of a
    // longer one.
    static const char* words[] = {"block ", "sort ", "coder ", "range ", "model ", "\n", "int x = 0; "};
    std::vector<uint8_t> out;
    uint32_t state = 12345;
    while (out.size() < length) {
        state = state * 1103515245u + 12345u;
        // Picks by the high bits, because the low bits of such a generator repeat after short
        // cycles.
        for (const char* p = words[(state >> 16) % 7]; *p; ++p) out.push_back(uint8_t(*p));
    }
    out.resize(length);
    return out;
}

// Bytes from 0 to alphabet - 1; the alphabet must not be 0. The start value must not be 0 either,
// since the shifts and XORs would then yield only zeros.
std::vector<uint8_t> Noise(uint32_t length, uint32_t alphabet) {
    std::vector<uint8_t> out(length);
    uint32_t state = length * 7 + alphabet;
    for (auto& b : out) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = uint8_t(state % alphabet);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    BlockCodec codec;
    if (!codec.Allocate()) return 1;
    std::vector<std::vector<uint8_t>> inputs = {
        Text(300),         Text(4000),   std::vector<uint8_t>(1000, 0x61), std::vector<uint8_t>(65, 0),
        Noise(2000, 3),    Noise(3000, 40), Noise(200, 256), std::vector<uint8_t>(5, 9)};
    std::vector<uint8_t> repeats = Text(500);
    // A separate copy, because a vector must not insert a range of its own elements.
    std::vector<uint8_t> copy = repeats;
    repeats.insert(repeats.end(), copy.begin(), copy.end());
    inputs.push_back(repeats);
    int index = 0;
    for (const auto& input : inputs) {
        std::vector<uint8_t> container(input.size() + 8);
        const uint32_t n = codec.CompressBlock(container.data(), input.data(), uint32_t(input.size()));
        // The number is the input's place in the list, so a new input belongs at the end to keep
        // the other names.
        const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(index++);
        if (!WriteWholeFile(path, container.data(), n)) return 1;
    }
    return 0;
}
