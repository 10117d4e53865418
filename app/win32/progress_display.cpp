/*
 * Draws one frame of the bar per ProgressFrame call: the counters give the filled width, then the
 * setting, bitmap and screen depth choose between two drawing paths. The display object is shared
 * between threads, so window and screenDepth are atomic, while the other fields have no lock.
 * InitProgressDisplay therefore has to finish before the animation thread starts, and RunProgram
 * keeps that order.
 */
#include "app/win32/progress_display.h"

#include "platform/system_thread.h"
#include "platform/win32/window_dc.h"
#include "settings/settings_state.h"

ProgressDisplay& TheProgressDisplay() {
    static ProgressDisplay display;
    return display;
}

void InitProgressDisplay(ProgressDisplay& display) {
    TheProgressCounters().Clear();
    display.phase = 0;
    display.period = kPhasePeriod;
    display.frameTimer.Reset();
    display.bitmap.Create(kBarWidth, kBarHeight, 32);
    ComputeStripePalette(display.palette);
    TestColourDepth(display);
}

void TestColourDepth(ProgressDisplay& display) {
    HDC context = CreateICA("Display", nullptr, nullptr, nullptr);
    // On failure the last known depth stays; before any successful read that is 0, which selects
    // the plain bar.
    if (context == nullptr) return;
    display.screenDepth.store(GetDeviceCaps(context, BITSPIXEL));
    DeleteDC(context);
}

static bool AnimationWanted(ProgressDisplay& display) {
    // A depth of 8 fails this test and 16 passes; the choice is made anew for each frame.
    if (!display.bitmap.IsReady() || display.screenDepth.load() < 16) return false;
    LockGuard guard(SettingsLock());
    return TheEnvironmentSettings().Animation != 0;
}

static void DrawPlainFrame(HWND window, int filled) {
    WindowDC context(window);
    if (context.Get() == nullptr) return;
    // FillRect leaves out the right edge, so the two parts meet without overlap: with filled at
    // 80, black covers columns 0 to 79 and white starts at 80.
    RECT black = {0, 0, filled, kBarHeight};
    RECT white = {filled, 0, filled + kBarWidth, kBarHeight};
    FillRect(context.Get(), &black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(context.Get(), &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

static void DrawAnimatedFrame(ProgressDisplay& display, HWND window, int filled) {
    display.phase += display.frameTimer.Wait();
    display.phase = (display.phase + display.frameTimer.Wait()) % display.period;
    DibSurface& bitmap = display.bitmap;
    FillAnimatedFrame(bitmap.pixels.data(), bitmap.stride, filled, display.phase, display.palette);
    WindowDC context(window);
    if (context.Get() == nullptr) return;
    SetDIBitsToDevice(context.Get(), 0, 0, kBarWidth, kBarHeight, 0, 0, 0, kBarHeight, bitmap.pixels.data(),
                      reinterpret_cast<const BITMAPINFO*>(bitmap.header.data()), DIB_RGB_COLORS);
}

void ProgressFrame(void* argument) {
    ProgressDisplay& display = *static_cast<ProgressDisplay*>(argument);
    ProgressCounters& counters = TheProgressCounters();
    int filled = BarWidthFor(counters.Done(), counters.Total());
    HWND window = display.window.load();
    // Without a window the pause keeps a thread that calls this repeatedly from spinning.
    if (window == nullptr) {
        SleepMilliseconds(50);
        return;
    }
    if (!AnimationWanted(display)) {
        DrawPlainFrame(window, filled);
        SleepMilliseconds(50);
        return;
    }
    DrawAnimatedFrame(display, window, filled);
    SleepMilliseconds(0);
}
