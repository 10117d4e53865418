// A top-level window as an object with a message map. The owner registers
// plain functions for the message ids it cares about; one shared window
// procedure routes every message of every AppWindow to the functions
// registered for it, in the order they were added, then to DefaultHandler,
// then to the system's default processing.
//
// A handler returns 0 for "handled, stop here" (the procedure returns 0 at
// once); any other value lets dispatch go on. Windows only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

typedef int (*MessageHandler)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

enum AppWindowBackground : int {
    kBackgroundNone = 0,
    kBackgroundBlack = 1,
    kBackgroundWhite = 2,
};

class AppWindow {
public:
    AppWindow();
    virtual ~AppWindow();

    // Registers the class, creates the window, sizes its client area to
    // clientWidth x clientHeight and shows it. Returns the handle or null.
    virtual HWND Create(HINSTANCE instance, const char* className,
                        int clientWidth, int clientHeight, int showCommand);
    // Removes this object from the window registry and forgets the handle;
    // the system window itself is left to the system.
    virtual void Destroy();
    // Dispatches the messages already waiting; 0 when one was WM_QUIT.
    virtual int PumpPending();
    // Gets and dispatches messages until WM_QUIT; returns 0.
    virtual int RunMessageLoop();
    // Called for every message after the map; 0 stops dispatch.
    virtual int DefaultHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual HICON GetIcon() const { return largeIcon; }
    virtual HICON GetSmallIcon() const { return smallIcon; }
    virtual void SetIcon(HICON icon) { largeIcon = icon; }
    virtual void SetSmallIcon(HICON icon) { smallIcon = icon; }

    void AddHandler(UINT message, MessageHandler handler);
    // Sizes the window so that its client area is width x height; centres it
    // on the screen when `centre` is set, else keeps its position.
    void FitClientArea(int width, int height);

    HWND Handle() const { return window; }

    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // Fields the owner fills before Create.
    HWND window = nullptr;
    HINSTANCE instance = nullptr;
    int clientWidth = 0;
    int clientHeight = 0;
    int centre = 1;
    uint32_t style = WS_SYSMENU;
    int background = kBackgroundNone;
    HICON largeIcon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    int menu = 0;                // resource id of the class menu; 0 for none
    std::string title;           // empty: the class name is the title
    std::vector<std::pair<UINT, MessageHandler>> messageMap;

    // Dispatch of one message through the registry (the shared procedure).
    static LRESULT CALLBACK SharedWindowProcedure(HWND window, UINT message,
                                                  WPARAM wParam, LPARAM lParam);
    // The last message taken by the loops; after RunMessageLoop it is
    // WM_QUIT, whose wParam is the exit code.
    static MSG& LastMessage();
};
