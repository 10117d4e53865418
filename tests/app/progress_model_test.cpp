/*
 * Pins down a progress bar from its counts to its pixels. A done and total pair gives the filled
 * width, a row and a phase pick a colour from a small palette, and the frame filler joins the two
 * in a 32-bit buffer. The last tests check the bitmap memory for such a frame: stride, buffer size
 * and a header with its masks or colour table.
 */
#include "app/progress_model.h"

#include <gtest/gtest.h>

#include <vector>

TEST(BarWidth, ColumnsForDoneOfTotal) {
    EXPECT_EQ(BarWidthFor(0, 0), 0);
    EXPECT_EQ(BarWidthFor(5, 0), 0);
    EXPECT_EQ(BarWidthFor(0, 100), 1);           // a started job shows one column
    // 320 * 1 / 1000000000 is 0, so the result is raised to the one-column minimum.
    EXPECT_EQ(BarWidthFor(1, 1000000000), 1);
    EXPECT_EQ(BarWidthFor(50, 100), 160);
    EXPECT_EQ(BarWidthFor(999, 1000), 319);      // cut towards zero
    EXPECT_EQ(BarWidthFor(100, 100), 320);
    EXPECT_EQ(BarWidthFor(150, 100), 320);       // done past total at the end of a build
    // Cut to 32 bits, both counts would be 0 and the width 0 instead of half the bar.
    EXPECT_EQ(BarWidthFor(uint64_t(1) << 40, uint64_t(1) << 41), 160);  // beyond 32 bits
}

TEST(ProgressCounters, HalvesMakeSixtyFourBitCounts) {
    ProgressCounters counters;
    // Low half first, done before total; four different values would expose a swap.
    counters.Store(5, 1, 7, 2);
    EXPECT_EQ(counters.Done(), (uint64_t(1) << 32) + 5);
    EXPECT_EQ(counters.Total(), (uint64_t(2) << 32) + 7);
    counters.Clear();
    EXPECT_EQ(counters.Done(), 0u);
    EXPECT_EQ(counters.Total(), 0u);
}

TEST(StripePalette, DarkBlueToWhite) {
    uint32_t palette[kPaletteSize];
    ComputeStripePalette(palette);
    EXPECT_EQ(palette[0], (24u << 16) | (64u << 8) | 136u);
    EXPECT_EQ(palette[8], (68u << 16) | (128u << 8) | 236u);
    EXPECT_EQ(palette[12], (150u << 16) | (220u << 8) | 255u);
    EXPECT_EQ(palette[15], 0xFFFFFFu);
}

TEST(BandColour, RowsMirrorAroundTheMiddleAndMoveWithThePhase) {
    uint32_t palette[kPaletteSize];
    for (int i = 0; i < kPaletteSize; ++i) palette[i] = static_cast<uint32_t>(i);  // colour = index
    for (int phase = 0; phase < 64; ++phase) {
        EXPECT_EQ(BandColour(0, phase, palette), BandColour(31, phase, palette));
        EXPECT_EQ(BandColour(15, phase, palette), BandColour(16, phase, palette));
    }
    // y' = 0: c = (phase / 4) % 4, k = 4 - c.
    EXPECT_EQ(BandColour(0, 0, palette), 4u);
    EXPECT_EQ(BandColour(0, 4, palette), 3u);
    EXPECT_EQ(BandColour(0, 12, palette), 1u);
    // 16 / 4 is 4 and 4 % 4 is 0, so the colours repeat every 16 phases.
    EXPECT_EQ(BandColour(0, 16, palette), 4u);
    // y' = 15 at phase 0: c = 3, k = 16 -> clamped to 15.
    EXPECT_EQ(BandColour(15, 0, palette), 15u);
    EXPECT_EQ(BandColour(15, 4, palette), 15u);  // c = 0, k = 19
    // k = 13 + 4 - 3 = 14, just below the clamp.
    EXPECT_EQ(BandColour(13, 8, palette), 14u);  // c = (13 + 2) % 4 = 3
}

TEST(AnimatedFrame, FilledColumnsInBandColourRestBlack) {
    uint32_t palette[kPaletteSize];
    ComputeStripePalette(palette);
    const int stride = kBarWidth * 4;
    // The filler byte shows up pixels left unwritten: the unfilled columns must be set to black,
    // not skipped.
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * kBarHeight, 0xAB);
    FillAnimatedFrame(pixels.data(), stride, 100, 8, palette);
    for (int y = 0; y < kBarHeight; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(pixels.data() + y * stride);
        EXPECT_EQ(row[0], BandColour(y, 8, palette));
        EXPECT_EQ(row[99], BandColour(y, 8, palette));
        EXPECT_EQ(row[100], 0u);
        EXPECT_EQ(row[319], 0u);
    }
}

#include "app/dib_surface.h"

TEST(DibSurface, HeaderAndBufferOfTheBar) {
    DibSurface surface;
    ASSERT_TRUE(surface.Create(320, 32, 32));
    EXPECT_EQ(surface.stride, 1280);
    EXPECT_EQ(surface.pixels.size(), 1280u * 32u);
    ASSERT_EQ(surface.header.size(), 40u + 12u);
    auto u32 = [&](size_t offset) {
        return static_cast<uint32_t>(surface.header[offset]) | (surface.header[offset + 1] << 8) |
               (surface.header[offset + 2] << 16) | (static_cast<uint32_t>(surface.header[offset + 3]) << 24);
    };
    EXPECT_EQ(u32(0), 40u);
    EXPECT_EQ(u32(4), 320u);
    // A negative height makes the DIB top-down, so row 0 of the buffer is the top of the bar.
    EXPECT_EQ(static_cast<int32_t>(u32(8)), -32);
    EXPECT_EQ(surface.header[12], 1);
    EXPECT_EQ(surface.header[14], 32);
    EXPECT_EQ(u32(20), 1280u * 32u);
    EXPECT_EQ(u32(32), 0u);
}

TEST(DibSurface, DepthsStridesAndRefusals) {
    struct Case { int width, bits, stride; size_t headerSize; };
    // Rows are padded to four bytes: 3 pixels of 24 bits take 9 bytes and become 12. After the
    // 40-byte header come 2^bits four-byte colours up to 8 bits, three masks for 16 and 32 bits,
    // and nothing for 24.
    const Case cases[] = {
        {320, 1, 40, 40 + 8}, {5, 4, 4, 40 + 64}, {3, 8, 4, 40 + 1024},
        {3, 16, 8, 40 + 12}, {3, 24, 12, 40}, {1, 32, 4, 40 + 12},
    };
    for (const Case& c : cases) {
        DibSurface surface;
        ASSERT_TRUE(surface.Create(c.width, 2, c.bits)) << c.bits;
        EXPECT_EQ(surface.stride, c.stride) << c.bits;
        EXPECT_EQ(surface.header.size(), c.headerSize) << c.bits;
    }
    DibSurface surface;
    EXPECT_FALSE(surface.Create(0, 32, 32));
    EXPECT_FALSE(surface.Create(320, 0, 32));
    EXPECT_FALSE(surface.Create(320, 32, 12));
    EXPECT_FALSE(surface.IsReady());
}
