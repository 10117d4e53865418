// CRC-32 of ISO-HDLC / IEEE 802.3 (reflected, polynomial 0xEDB88320, preset
// and final inversion: the value zlib computes). Immutable after construction.
#pragma once

#include <cstddef>
#include <cstdint>

class Crc32 {
public:
    Crc32();
    virtual ~Crc32() {}

    uint32_t Compute(const void* data, size_t length) const { return Update(data, length, 0); }
    // Continues a CRC: Update(b, Update(a, 0)) is the CRC of a followed by b.
    uint32_t Update(const void* data, size_t length, uint32_t previous) const;
};
