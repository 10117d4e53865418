/*
 * Builds a bitmap as two zero-filled byte buffers, one for the header with its table and one for
 * the pixels. Create drops the old bitmap, checks the request, allocates, writes the header, and
 * sets the public fields last. A failed Create therefore leaves the surface empty, with its fields
 * at 0.
 */
#include "app/dib_surface.h"

#include <new>

#include "platform/little_endian.h"

const size_t kInfoHeaderSize = 40;
const size_t kMaskReserve = 12;  // three colour masks after the header at 16 and 32 bits

static int TableEntriesFor(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

int DibSurface::StrideFor(int width, int bitsPerPixel) {
    // Adding 31 before the division and clearing the low two bits rounds up to four bytes: 5
    // pixels at 24 bits give 151 / 8 = 18, then 16.
    return ((bitsPerPixel * width + 31) / 8) & ~3;
}

bool DibSurface::Create(int newWidth, int newHeight, int newBitsPerPixel) {
    Release();
    if (newWidth < 1 || newHeight < 1) return false;
    switch (newBitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    int entries = TableEntriesFor(newBitsPerPixel);
    size_t reserve = (newBitsPerPixel == 16 || newBitsPerPixel == 32) ? kMaskReserve : 0;
    int newStride = StrideFor(newWidth, newBitsPerPixel);
    uint64_t imageSize = static_cast<uint64_t>(newStride) * static_cast<uint64_t>(newHeight);
    if (imageSize > 0x7FFFFFFFu) return false;
    try {
        // The header takes 1064 bytes at 8 bits, 40 at 24 bits and 52 at 32 bits.
        header.assign(kInfoHeaderSize + static_cast<size_t>(entries) * 4 + reserve, 0);
        pixels.assign(static_cast<size_t>(imageSize), 0);
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    }
    PutU32(&header[0], static_cast<uint32_t>(kInfoHeaderSize));
    PutU32(&header[4], static_cast<uint32_t>(newWidth));
    PutU32(&header[8], static_cast<uint32_t>(-newHeight));  // negative: rows top down
    PutU16(&header[12], 1);                                 // planes
    PutU16(&header[14], static_cast<uint16_t>(newBitsPerPixel));
    PutU32(&header[16], 0);                                 // no compression
    PutU32(&header[20], static_cast<uint32_t>(imageSize));
    PutU32(&header[32], static_cast<uint32_t>(entries));    // colours used; both resolutions 0
    width = newWidth;
    height = newHeight;
    bitsPerPixel = newBitsPerPixel;
    colourTableEntries = entries;
    stride = newStride;
    return true;
}

void DibSurface::Release() {
    // Swapping with an empty temporary gives the memory back, which clear() need not do.
    std::vector<uint8_t>().swap(header);
    std::vector<uint8_t>().swap(pixels);
    width = height = bitsPerPixel = colourTableEntries = stride = 0;
}
