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

private:
    // table_[0] is the standard reflected byte table; table_[k][i] is the CRC
    // contribution of byte i followed by k zero bytes, so eight bytes can be
    // folded in with eight independent look-ups (slicing by eight).
    uint32_t table_[8][256];
};
