/*
 * Fills a buffer through repeated reads, each landing right behind the bytes already received.
 */
#include "platform/stream_reading.h"

#include <cstdint>

size_t ReadUntilFull(Stream& stream, void* buffer, size_t count) {
    const size_t kLargestAsk = 0x100000;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    size_t got = 0;
    while (got < count) {
        const size_t left = count - got;
        // Capped before the cast, so a 64-bit count cannot lose its high bits.
        const uint32_t ask = static_cast<uint32_t>(left < kLargestAsk ? left : kLargestAsk);
        const uint32_t n = stream.Read(bytes + got, ask);
        if (n == 0) break;
        got += n;
    }
    return got;
}
