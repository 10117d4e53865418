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
    // The CRC of a followed by b from the CRC of a, the CRC of b and b's
    // length, without the bytes: Combine(Compute(a), Compute(b), |b|) equals
    // Update(b, Compute(a)). Lets blocks be checked apart and joined in order.
    static uint32_t Combine(uint32_t first, uint32_t second, uint64_t secondLength);

private:
    // table_[0] is the standard reflected byte table; table_[k][i] is the CRC
    // contribution of byte i followed by k zero bytes, so sixteen bytes can
    // be folded in with sixteen independent look-ups (slicing by sixteen):
    // the register waits for one round of look-ups per sixteen bytes, not
    // per eight, and the look-ups of a round overlap.
    static const int kSlices = 16;
    uint32_t table_[kSlices][256];
};
