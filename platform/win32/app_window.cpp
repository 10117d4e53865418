#include "platform/win32/app_window.h"

#include "platform/lock.h"

// The window registry: every created AppWindow with its handle, in creation
// order, guarded by its own lock. The lock is a critical section, re-entrant
// for its holder, because handlers run under it and may open modal dialogs
// whose loops come back into the shared procedure on the same thread.
struct WindowRegistry {
    Lock lock;
    std::vector<std::pair<HWND, AppWindow*>> entries;
};

static WindowRegistry& Registry() {
    static WindowRegistry registry;
    return registry;
}

MSG& AppWindow::LastMessage() {
    static MSG message;
    return message;
}

AppWindow::AppWindow() {
    largeIcon = LoadIcon(nullptr, IDI_APPLICATION);
    smallIcon = LoadIcon(nullptr, IDI_APPLICATION);
    cursor = LoadCursor(nullptr, IDC_ARROW);
}

AppWindow::~AppWindow() {
    Destroy();
}

void AppWindow::AddHandler(UINT message, MessageHandler handler) {
    messageMap.push_back(std::make_pair(message, handler));
}

static HBRUSH BackgroundBrush(int background) {
    if (background == kBackgroundBlack) return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    if (background == kBackgroundWhite) return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    return nullptr;
}

HWND AppWindow::Create(HINSTANCE moduleInstance, const char* className,
                       int width, int height, int showCommand) {
    instance = moduleInstance;
    clientWidth = width;
    clientHeight = height;
    const char* name = className != nullptr ? className : "";

    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = 0;
    windowClass.lpfnWndProc = SharedWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = largeIcon;
    windowClass.hCursor = cursor;
    windowClass.hbrBackground = BackgroundBrush(background);
    windowClass.lpszMenuName = menu != 0 ? MAKEINTRESOURCEA(menu) : nullptr;
    windowClass.lpszClassName = name;
    windowClass.hIconSm = smallIcon;
    if (RegisterClassExA(&windowClass) == 0) return nullptr;

    const char* caption = title.empty() ? name : title.c_str();
    HWND created = CreateWindowExA(0, name, caption, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                   width, height, nullptr, nullptr, instance, nullptr);
    if (created == nullptr) return nullptr;
    window = created;
    {
        LockGuard guard(Registry().lock);
        Registry().entries.push_back(std::make_pair(created, this));
    }
    // The second pass corrects the height when the menu bar wrapped after
    // the first one changed the width.
    FitClientArea(width, height);
    FitClientArea(width, height);
    ShowWindow(created, showCommand);
    UpdateWindow(created);
    return created;
}

void AppWindow::FitClientArea(int width, int height) {
    if (window == nullptr) return;
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    int outerWidth = width + ((outer.right - outer.left) - (client.right - client.left));
    int outerHeight = height + ((outer.bottom - outer.top) - (client.bottom - client.top));
    int x = outer.left;
    int y = outer.top;
    if (centre) {
        x = (GetSystemMetrics(SM_CXFULLSCREEN) - outerWidth) / 2;
        y = (GetSystemMetrics(SM_CYFULLSCREEN) - outerHeight) / 2;
    }
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    MoveWindow(window, x, y, outerWidth, outerHeight, TRUE);
}

void AppWindow::Destroy() {
    if (window == nullptr) return;
    {
        LockGuard guard(Registry().lock);
        std::vector<std::pair<HWND, AppWindow*>>& entries = Registry().entries;
        for (size_t i = 0; i < entries.size();) {
            if (entries[i].second == this) {
                entries.erase(entries.begin() + i);
            } else {
                ++i;
            }
        }
    }
    window = nullptr;
}

int AppWindow::DefaultHandler(HWND, UINT, WPARAM, LPARAM) {
    return 1;
}

// Runs the handlers of one object for one message; false when one of them
// (or DefaultHandler) handled it.
static bool DispatchToObject(AppWindow* object, HWND window, UINT message,
                             WPARAM wParam, LPARAM lParam) {
    // Indexing rather than iterators: a handler may add handlers.
    for (size_t i = 0; i < object->messageMap.size(); ++i) {
        if (object->messageMap[i].first != message) continue;
        if (object->messageMap[i].second(window, message, wParam, lParam) == 0) return false;
    }
    return object->DefaultHandler(window, message, wParam, lParam) != 0;
}

// Whether the object is still registered for the window: a handler may
// have destroyed it while an earlier entry was being served.
static bool StillRegistered(const std::vector<std::pair<HWND, AppWindow*>>& entries,
                            HWND window, AppWindow* object) {
    for (const auto& entry : entries) {
        if (entry.first == window && entry.second == object) return true;
    }
    return false;
}

LRESULT CALLBACK AppWindow::SharedWindowProcedure(HWND window, UINT message,
                                                  WPARAM wParam, LPARAM lParam) {
    WindowRegistry& registry = Registry();
    LockGuard guard(registry.lock);
    // The handlers run on a snapshot of the matching entries, since a
    // handler may register or remove windows while it runs.
    std::vector<AppWindow*> targets;
    for (const auto& entry : registry.entries) {
        if (entry.first == window) targets.push_back(entry.second);
    }
    for (AppWindow* object : targets) {
        if (!StillRegistered(registry.entries, window, object)) continue;
        if (!DispatchToObject(object, window, message, wParam, lParam)) return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int AppWindow::RunMessageLoop() {
    MSG& message = LastMessage();
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // GetMessage returns 0 on WM_QUIT; -1 (an invalid call) ends the loop too.
    return 0;
}

int AppWindow::PumpPending() {
    MSG& message = LastMessage();
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (GetMessageA(&message, nullptr, 0, 0) <= 0) return 0;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 1;
}
