/*
 * Wraps an AppWindow as the stub's window and paints the progress bar straight onto its client
 * area. Create must succeed first: until there is a handle, DrawProgress and Hide do nothing.
 */
#include "stub/win32/stub_window.h"

#include "platform/win32/window_dc.h"
#include "stub/stub_options.h"
#include "stub/stub_progress.h"
#include "stub/stub_resource.h"

static int OnDestroy(HWND, UINT, WPARAM, LPARAM) {
    PostQuitMessage(0);
    return 0;
}

bool StubWindow::Create(HINSTANCE instance, const std::string& title, bool hidden, int showCommand) {
    window_.background = kBackgroundWhite;
    window_.title = title;
    HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_STUB_ICON));
    if (icon) {
        window_.SetIcon(icon);
        window_.SetSmallIcon(icon);
    }
    window_.AddHandler(WM_DESTROY, OnDestroy);
    return window_.Create(instance, kStubDefaultTitle, kStubBarWidth, kStubBarHeight,
                          hidden ? SW_HIDE : showCommand) != nullptr;
}

void StubWindow::DrawProgress(uint64_t done, uint64_t total) {
    HWND window = window_.Handle();
    if (!window) return;
    const int width = StubProgressWidth(done, total);
    WindowDC context(window);
    if (!context.Get()) return;
    // FillRect leaves out the right and bottom edge, so the two rectangles meet at `width` without
    // gap or overlap. At width 0 only white is drawn, at kStubBarWidth only black.
    RECT black = {0, 0, width, kStubBarHeight};
    RECT white = {width, 0, kStubBarWidth, kStubBarHeight};
    if (width > 0) FillRect(context.Get(), &black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (width < kStubBarWidth) FillRect(context.Get(), &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

void StubWindow::Hide() {
    if (window_.Handle()) ShowWindow(window_.Handle(), SW_HIDE);
}
