// The one running program: its main window, the background machinery and
// the host the jobs talk through. Process-wide, because the window's
// message handlers are plain functions.
#pragma once

#include <windows.h>

#include <string>

#include "app/win32/window_job_host.h"
#include "app/work_cycles.h"
#include "platform/win32/app_window.h"

extern const char kMainWindowClass[];  // also the single-instance mutex's name

struct ZirkonpackProgram {
    AppWindow mainWindow;
    WindowJobHost host;
    ApplicationCore core;
    bool trayIconShown = false;
    bool trayMenuOpen = false;  // the tray icon's menu is up (its tip is hidden)
    // What the caption and the tray tip last said (window thread).
    std::string shownCaption = kMainWindowClass;
    std::string shownTip = "ZRK";
};

ZirkonpackProgram& TheProgram();

// Fills the main window's fields and message map and creates it hidden;
// null when it cannot be created.
HWND CreateMainWindow(ZirkonpackProgram& program, HINSTANCE instance);

// Removes the notification-area icon when it is shown.
void RemoveTrayIcon(HWND window);
