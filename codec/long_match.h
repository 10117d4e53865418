// Long-match pre-pass run before the block-sorting transform.
//
// The two bytes before each position (the context) predict where they were
// last seen; when the block continues there identically for at least 64
// bytes, the repeat is cut out and only its length goes to the side stream.
// What stays is the literal stream. The side stream holds, in range-coded
// counts, literal count, match length - 64, literal count, ..., and a last
// literal count (0 when the block ends with a match).
#pragma once

#include <cstdint>

#include "platform/memory_stream.h"

const uint32_t kMinimumLongMatch = 64;
const uint32_t kPositionTableEntries = 65536;

class LongMatchPrepass {
public:
    // positions: kPositionTableEntries entries owned by the codec.
    explicit LongMatchPrepass(int32_t* positions) : positions_(positions) {}

    // Writes the literal stream of block[0..L) to literals and the side
    // stream to side (a fresh owned stream). Returns N, the literal count;
    // sideComplete is false when the side stream could not grow.
    uint32_t Encode(const uint8_t* block, uint32_t length, uint8_t* literals, MemoryStream* side,
                    bool* sideComplete);

    // Rebuilds the L block bytes in output from the N literals and the side
    // stream. The literals may be output's own last N bytes: a sound stream
    // reads each literal before the output reaches it. A count or match that runs past L or past the literals, or a
    // prediction of no earlier position, raises VmlException code 5.
    void Decode(const uint8_t* literals, uint32_t literalCount, MemoryStream* side,
                uint8_t* output, uint32_t length);

private:
    int32_t* positions_;
};
