// The device context of a window's client area for one scope of drawing.
#pragma once

#include <windows.h>

class WindowDC {
public:
    explicit WindowDC(HWND window) : window_(window), context_(GetDC(window)) {}
    ~WindowDC() {
        if (context_ != nullptr) ReleaseDC(window_, context_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    HDC Get() const { return context_; }

private:
    HWND window_;
    HDC context_;
};
