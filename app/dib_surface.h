// A device-independent bitmap held in memory: the system's 40-byte bitmap
// information header with its colour table, and the pixel buffer, rows top
// down (the header's height is negative). Built byte by byte, so it is the
// same on every system; the Windows display hands both parts to the system
// unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class DibSurface {
public:
    // False for a width or height below 1, a depth other than 1, 4, 8, 16,
    // 24 or 32, or when memory runs out.
    bool Create(int width, int height, int bitsPerPixel);
    void Release();
    bool IsReady() const { return !pixels.empty(); }

    // Bytes per row: the bits of one row rounded up to whole 32-bit words.
    static int StrideFor(int width, int bitsPerPixel);

    std::vector<uint8_t> header;  // information header, colour table, reserved bytes
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int colourTableEntries = 0;
    int stride = 0;
    std::vector<uint8_t> pixels;
};
