// The main window's client area as a 320 x 32 progress bar, redrawn again
// and again by the animation thread from the ProgressCounters: a plain
// black-on-white bar, or moving blue-to-white stripes through a bitmap when
// "Animation" is on and the screen has at least 16 bits per pixel.
#pragma once

#include <windows.h>

#include <atomic>

#include "app/dib_surface.h"
#include "app/progress_model.h"
#include "platform/frame_timer.h"

struct ProgressDisplay {
    std::atomic<HWND> window{nullptr};
    int phase = 0;
    int period = kPhasePeriod;
    std::atomic<int> screenDepth{0};
    FrameTimer frameTimer;
    DibSurface bitmap;
    uint32_t palette[kPaletteSize] = {};
};

ProgressDisplay& TheProgressDisplay();

// Counters and phase to 0, the frame timer reset, the bitmap and the
// palette made, the colour depth read.
void InitProgressDisplay(ProgressDisplay& display);
// Reads the display's bits per pixel again (start-up, display and system
// colour changes).
void TestColourDepth(ProgressDisplay& display);
// The animation thread's callback (argument: the ProgressDisplay): one frame.
void ProgressFrame(void* display);
