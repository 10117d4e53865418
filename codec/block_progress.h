// Progress inside the current block, reported to an optional sink. Without a
// sink reporting is a single test.
#pragma once

#include <cstdint>

#include "codec/block_codec.h"

struct BlockProgressCounter {
    uint64_t value = 0;
    BlockProgressSink* sink = nullptr;

    void Set(uint64_t progress) {
        value = progress;
        Report();
    }
    // One step of the coders and decoders: half of the 65,536 positions
    // that passed.
    void Step() {
        value += 32768;
        Report();
    }
    void Report() {
        if (sink != nullptr) sink->OnBlockProgress(value);
    }
};
