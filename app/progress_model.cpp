/*
 * Holds the shared progress counters and computes the bar's width, colours and pixels from plain
 * arguments. A frame needs the palette from ComputeStripePalette first; FillAnimatedFrame then
 * asks BandColour for one colour per row. Only the counters are shared between threads.
 */
#include "app/progress_model.h"

#include <cstring>

void ProgressCounters::Store(uint32_t newDoneLow, uint32_t newDoneHigh, uint32_t newTotalLow,
                             uint32_t newTotalHigh) {
    // Relaxed order keeps each half whole but does not tie the four together, so a reader may
    // combine halves from two updates.
    doneLow.store(newDoneLow, std::memory_order_relaxed);
    doneHigh.store(newDoneHigh, std::memory_order_relaxed);
    totalLow.store(newTotalLow, std::memory_order_relaxed);
    totalHigh.store(newTotalHigh, std::memory_order_relaxed);
}

uint64_t ProgressCounters::Done() const {
    return (static_cast<uint64_t>(doneHigh.load(std::memory_order_relaxed)) << 32) |
           doneLow.load(std::memory_order_relaxed);
}

uint64_t ProgressCounters::Total() const {
    return (static_cast<uint64_t>(totalHigh.load(std::memory_order_relaxed)) << 32) |
           totalLow.load(std::memory_order_relaxed);
}

ProgressCounters& TheProgressCounters() {
    static ProgressCounters counters;
    return counters;
}

int BarWidthFor(uint64_t done, uint64_t total) {
    if (total == 0) return 0;
    double columns = static_cast<double>(done) / static_cast<double>(total) * kBarWidth;
    // Compared before the cast, so that done beyond total cannot give an int out of range.
    if (columns >= kBarWidth) return kBarWidth;
    int width = static_cast<int>(columns);
    // 1 of 1000 gives 0.32 columns and is raised to 1, as is a done of 0 with a known total.
    return width < 1 ? 1 : width;
}

static int ClampColour(double value) {
    int channel = static_cast<int>(value);  // towards zero
    if (channel < 0) return 0;
    return channel > 255 ? 255 : channel;
}

void ComputeStripePalette(uint32_t palette[kPaletteSize]) {
    for (int i = 0; i < kPaletteSize; ++i) {
        // t runs from 0 to 15/16. Entry 0 is 24, 64, 136 (0x184088); in entry 15 all three
        // channels pass 255 and are clamped to white.
        double t = i / 16.0;
        double a = (t + 1.0) / 2.0;
        double b = 256.0 * t * t * t;
        uint32_t red = static_cast<uint32_t>(ClampColour(b + 48.0 * a));
        uint32_t green = static_cast<uint32_t>(ClampColour(b + 128.0 * a));
        uint32_t blue = static_cast<uint32_t>(ClampColour(b + 272.0 * a));
        palette[i] = red * 65536u + green * 256u + blue;
    }
}

uint32_t BandColour(int row, int phase, const uint32_t palette[kPaletteSize]) {
    int mirrored = row < 16 ? row : 31 - row;
    int shade = (mirrored + phase / 4) % 4;
    // Row 5 has shade 1 and index 8 at phase 0, then shade 2 and index 7 at phase 4; the pattern
    // repeats every 16 phase units.
    int index = mirrored - shade + 4;
    if (index < 0) index = 0;
    // Needed near the middle: row 15 at phase 4 gives 19, held at 15.
    if (index > kPaletteSize - 1) index = kPaletteSize - 1;
    return palette[index];
}

// The buffer must hold 32 rows of stride bytes, with stride at least 1280.
void FillAnimatedFrame(uint8_t* pixels, int stride, int filled, int phase,
                       const uint32_t palette[kPaletteSize]) {
    for (int y = 0; y < kBarHeight; ++y) {
        uint32_t colour = BandColour(y, phase, palette);
        uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int x = 0; x < kBarWidth; ++x) {
            uint32_t value = x < filled ? colour : 0u;
            // Copying bytes puts no alignment demand on the buffer.
            std::memcpy(row + x * 4, &value, 4);
        }
    }
}
