// The stub's one window: class "ZRK SelfExtractor", white, 320 x 32 client
// area that shows the progress bar. Its message map holds only WM_DESTROY,
// which posts the quit message.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/win32/app_window.h"

class StubWindow {
public:
    // Creates and shows the window (hidden when `hidden`); false on failure.
    bool Create(HINSTANCE instance, const std::string& title, bool hidden, int showCommand);
    HWND Handle() const { return window_.Handle(); }
    // Draws the bar for `done` of `total` at once.
    void DrawProgress(uint64_t done, uint64_t total);
    void Hide();
    // Dispatches waiting messages; false once the quit message arrived.
    bool PumpPending() { return window_.PumpPending() != 0; }

private:
    AppWindow window_;
};
