// What the progress bar shows, without any drawing: the running job's byte
// counters, the bar's width in columns and the colours of the animated
// stripes. The display in win32/ draws from these.
#pragma once

#include <atomic>
#include <cstdint>

const int kBarWidth = 320;
const int kBarHeight = 32;
const int kPaletteSize = 16;
const int kPhasePeriod = 4096;

// Done and total bytes of the running job, each as two 32-bit halves. The
// job thread writes them through the engine's progress callback and the
// animation thread reads them without a lock: a torn read only spoils one
// frame. Reset to 0 after every job.
struct ProgressCounters {
    std::atomic<uint32_t> doneLow{0};
    std::atomic<uint32_t> doneHigh{0};
    std::atomic<uint32_t> totalLow{0};
    std::atomic<uint32_t> totalHigh{0};

    void Store(uint32_t newDoneLow, uint32_t newDoneHigh, uint32_t newTotalLow, uint32_t newTotalHigh);
    void Clear() { Store(0, 0, 0, 0); }
    uint64_t Done() const;
    uint64_t Total() const;
};

ProgressCounters& TheProgressCounters();

// Columns of the bar: 0 when total is 0, else done / total of 320 cut
// towards zero and clamped to 1..320 (a started job always shows a column).
int BarWidthFor(uint64_t done, uint64_t total);

// The 16 stripe colours, dark blue to white, as 0x00RRGGBB.
void ComputeStripePalette(uint32_t palette[kPaletteSize]);
// The colour of pixel row y (0..31) at an animation phase; rows mirror
// around the middle and the pattern moves one shade every 4 phase units.
uint32_t BandColour(int row, int phase, const uint32_t palette[kPaletteSize]);
// One animated frame into a 32-bit top-down pixel buffer: the first
// `filled` pixels of each row in its band colour, the rest black.
void FillAnimatedFrame(uint8_t* pixels, int stride, int filled, int phase,
                       const uint32_t palette[kPaletteSize]);
