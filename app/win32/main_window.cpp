#include <windows.h>
#include <shellapi.h>

#include "app/job_status.h"
#include "app/request_naming.h"
#include "app/user_messages.h"
#include "app/command_line.h"
#include "app/win32/progress_display.h"
#include "app/win32/zirkonpack_program.h"
#include "platform/win32/browse_dialogs.h"
#include "platform/base_directory.h"
#include "platform/process_end.h"
#include "resources/app_ids.h"
#include "resources/dialog_ids.h"
#include "settings/settings_state.h"
#include "settings/win32/option_dialogs.h"
#include "platform/win32/registry_key.h"
#include "settings/win32/settings_registry.h"

const char kMainWindowClass[] = "Zirkonpack";

// Where the "WebPage" command goes: the value "WebPage" of the settings key,
// or the placeholder.
static const char kWebPageValue[] = "WebPage";
const size_t kWebPageLimit = 1024;

ZirkonpackProgram& TheProgram() {
    static ZirkonpackProgram program;
    return program;
}

// The tray icon record in its first, 88-byte form, which every Windows
// version takes.
static NOTIFYICONDATAA TrayIconRecord(HWND window) {
    NOTIFYICONDATAA record;
    ZeroMemory(&record, sizeof(record));
    record.cbSize = 88;
    record.hWnd = window;
    record.uID = IDM_TRAY_ICON;
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = WM_COMMAND;
    record.hIcon = TheProgram().mainWindow.GetIcon();
    lstrcpynA(record.szTip, "ZRK", 64);
    return record;
}

void RemoveTrayIcon(HWND window) {
    if (!TheProgram().trayIconShown) return;
    NOTIFYICONDATAA record = TrayIconRecord(window);
    Shell_NotifyIconA(NIM_DELETE, &record);
    TheProgram().trayIconShown = false;
}

static void RestoreFromTray(HWND window) {
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    RemoveTrayIcon(window);
}

static bool SetTrayTip(HWND window, const std::string& tip) {
    NOTIFYICONDATAA record = TrayIconRecord(window);
    lstrcpynA(record.szTip, tip.c_str(), sizeof(record.szTip));
    record.uFlags = NIF_TIP;
    return Shell_NotifyIconA(NIM_MODIFY, &record) != FALSE;
}

// The right-click menu of the tray icon (中止, 元のサイズに戻す, 終了); the item
// picked comes back as an ordinary command. 中止 is there only while a job
// runs.
static void ShowTrayMenu(HWND window) {
    HMENU bar = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_TRAY_MENU));
    if (bar == nullptr) return;
    HMENU menu = GetSubMenu(bar, 0);
    if (!TheProgram().core.jobs.IsRunning()) EnableMenuItem(menu, IDM_CANCEL_JOB, MF_BYCOMMAND | MF_GRAYED);
    POINT cursor;
    GetCursorPos(&cursor);
    // The icon's tip would stay up over the menu's last item: it is emptied
    // while the menu is open (the status timer leaves it alone meanwhile)
    // and comes back afterwards.
    TheProgram().trayMenuOpen = true;
    SetTrayTip(window, std::string());
    // The menu closes when the user clicks elsewhere only if its owner is
    // the foreground window, and the message after it lets it close at once.
    SetForegroundWindow(window);
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, window, nullptr);
    PostMessageA(window, WM_NULL, 0, 0);
    DestroyMenu(bar);
    TheProgram().trayMenuOpen = false;
    SetTrayTip(window, TheProgram().shownTip);
}

// The caption (and, in the tray, the icon's tip) follow the running job:
// its percentage, and in the tip the entry it is on.
const UINT_PTR kStatusTimer = 1;
const UINT kStatusMilliseconds = 200;

static void UpdateStatus(HWND window) {
    ZirkonpackProgram& program = TheProgram();
    const bool running = program.core.jobs.IsRunning();
    ProgressCounters& counters = TheProgressCounters();
    const uint64_t done = counters.Done();
    const uint64_t total = counters.Total();
    const std::string caption = MainWindowCaption(running, done, total);
    if (caption != program.shownCaption) {
        SetWindowTextA(window, caption.c_str());
        program.shownCaption = caption;
    }
    if (!program.trayIconShown || program.trayMenuOpen) return;
    NOTIFYICONDATAA record = TrayIconRecord(window);
    const std::string tip =
        TrayTipText(running, done, total, TheCurrentEntry().Get(), sizeof(record.szTip));
    if (tip == program.shownTip) return;
    if (SetTrayTip(window, tip)) program.shownTip = tip;
}

static std::string WebPageAddress() {
    RegistryKey key;
    std::string address = kDefaultWebPage;
    if (key.Create(HKEY_CURRENT_USER, kSettingsSubKey)) {
        address = key.QueryString(kWebPageValue, kWebPageLimit, kDefaultWebPage);
        key.Close();
    }
    return address;
}

static void OpenWebPage(HWND window) {
    std::string address = WebPageToOpen(WebPageAddress());
    ShellExecuteA(window, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

static void SubmitPicked(int action, const std::string& path) {
    if (path.empty()) return;  // the picker was cancelled
    SubmitPaths(TheProgram().core, action, std::vector<std::string>{path});
}

static void RunMenuCommand(HWND window, int id, LPARAM lParam) {
    const std::string start = GetBaseDirectory();
    switch (id) {
    case IDM_ENVIRONMENT:
        RunEnvironmentDialog(window);
        break;
    case IDM_VERSION:
        ShowProgramMessage(window, kTextVersion, kCaptionVersion, kButtonsOk);
        break;
    case IDM_COMPRESS_FOLDER:
        SubmitPicked(kActionCompress, BrowseForFolder(window, L"フォルダの選択", L"", start));
        break;
    case IDM_COMPRESS_FILE:
        SubmitPicked(kActionCompress, ChooseFile(window, {{L"すべてのファイル(*.*)", "*.*"}}, start));
        break;
    case IDM_EXTRACT_ARCHIVE:
        SubmitPicked(kActionExtract, ChooseFile(window, {{L"ZRKファイル(*.ZRK)", "*.zrk"}}, start));
        break;
    case IDM_EXTRACT_SELF:
        SubmitPicked(kActionExtractSelf, ChooseFile(window, {{L"EXEファイル(*.EXE)", "*.exe"}}, start));
        break;
    case IDM_EXIT:
        PostMessageA(window, WM_CLOSE, 0, 0);
        break;
    case IDM_DEFAULT_COMPRESS:
        EditCompressDefaults(window);
        break;
    case IDM_DEFAULT_EXTRACT:
        EditExtractDefaults(window);
        break;
    case IDM_WEB_PAGE:
        OpenWebPage(window);
        break;
    case IDM_TRAY_ICON:
        if (lParam == WM_LBUTTONUP) RestoreFromTray(window);
        if (lParam == WM_RBUTTONUP) ShowTrayMenu(window);
        break;
    case IDM_CANCEL_JOB:
        AskToCancelRunningJob(TheProgram().core);
        break;
    case IDM_RESTORE:
        if (TheProgram().trayIconShown) RestoreFromTray(window);
        break;
    default:
        break;
    }
}

static int OnDestroy(HWND, UINT, WPARAM, LPARAM) {
    // The animation thread stops drawing into the window: a drawing call on
    // a window whose thread no longer pumps messages could wait for ever.
    TheProgressDisplay().window.store(nullptr);
    PostQuitMessage(0);
    return 0;
}

static int OnClose(HWND window, UINT, WPARAM, LPARAM) {
    ZirkonpackProgram& program = TheProgram();
    if (!ApplicationIsBusy(program.core)) return 1;
    if (!ShowProgramMessage(window, kTextForceQuit, kCaptionNotice, kButtonsYesNo)) return 0;
    RemoveTrayIcon(window);
    // Ending the process kills the request thread, the job thread and the
    // job's codec workers where they stand, all at once. They are not killed
    // one by one first: a thread killed on its own may die holding a lock of
    // the system (the heap's, the kernel's; under Wine the file-handle cache
    // lock, taken around every handle close), and the next call here that
    // needs it, even the CloseHandle of the killed thread's handle, would
    // wait for ever. Work cut off leaves its partial output under its
    // temporary name.
    EndProcessAtOnce(0);
}

static int OnCommand(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    RunMenuCommand(window, LOWORD(wParam), lParam);
    return 0;
}

static int OnDropFiles(HWND window, UINT, WPARAM wParam, LPARAM) {
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    if (count == 0) {
        DragFinish(drop);
        return 0;
    }
    SetForegroundWindow(window);
    std::vector<std::string> paths;
    for (UINT i = 0; i < count; ++i) {
        char path[261] = {};
        DragQueryFileA(drop, i, path, sizeof(path));
        paths.push_back(path);
    }
    DragFinish(drop);
    SubmitPaths(TheProgram().core, kActionNone, paths);
    return 0;
}

static int OnCopyData(HWND, UINT, WPARAM, LPARAM lParam) {
    const COPYDATASTRUCT* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (block == nullptr) return 0;
    ParseCommandLine(TheProgram().core, TextOfDataBlock(block->lpData, block->cbData));
    return 0;
}

static int OnSize(HWND window, UINT, WPARAM wParam, LPARAM) {
    if (LOWORD(wParam) != SIZE_MINIMIZED) return 0;
    int toTray;
    {
        LockGuard guard(SettingsLock());
        toTray = TheEnvironmentSettings().TaskTray;
    }
    if (!toTray) return 0;
    ShowWindow(window, SW_HIDE);
    NOTIFYICONDATAA record = TrayIconRecord(window);
    if (Shell_NotifyIconA(NIM_ADD, &record)) {
        TheProgram().trayIconShown = true;
        TheProgram().shownTip = record.szTip;
    }
    return 0;
}

// Esc asks whether to cancel the running job; other keys go on.
static int OnKeyDown(HWND, UINT, WPARAM wParam, LPARAM) {
    if (wParam != VK_ESCAPE) return 1;
    AskToCancelRunningJob(TheProgram().core);
    return 0;
}

static int OnTimer(HWND window, UINT, WPARAM wParam, LPARAM) {
    if (wParam != kStatusTimer) return 1;
    UpdateStatus(window);
    return 0;
}

static int OnColourDepthChange(HWND, UINT, WPARAM, LPARAM) {
    TestColourDepth(TheProgressDisplay());
    return 0;
}

HWND CreateMainWindow(ZirkonpackProgram& program, HINSTANCE instance) {
    AppWindow& window = program.mainWindow;
    window.title.clear();  // the caption shows the class name
    window.style = WS_SYSMENU | WS_MINIMIZEBOX;
    window.background = kBackgroundBlack;
    HICON large = LoadIconA(instance, MAKEINTRESOURCEA(IDI_ZIRKONPACK));
    HICON small = LoadIconA(instance, MAKEINTRESOURCEA(IDI_ZIRKONPACK_SMALL));
    if (large != nullptr) window.SetIcon(large);
    if (small != nullptr) window.SetSmallIcon(small);
    window.menu = IDR_MAIN_MENU;
    window.AddHandler(WM_DESTROY, OnDestroy);
    window.AddHandler(WM_CLOSE, OnClose);
    window.AddHandler(WM_COMMAND, OnCommand);
    window.AddHandler(WM_DROPFILES, OnDropFiles);
    window.AddHandler(WM_COPYDATA, OnCopyData);
    window.AddHandler(WM_SIZE, OnSize);
    window.AddHandler(WM_DISPLAYCHANGE, OnColourDepthChange);
    window.AddHandler(WM_SYSCOLORCHANGE, OnColourDepthChange);
    window.AddHandler(WM_KEYDOWN, OnKeyDown);
    window.AddHandler(WM_TIMER, OnTimer);
    HWND handle = window.Create(instance, kMainWindowClass, kBarWidth, kBarHeight, SW_HIDE);
    if (handle != nullptr) SetTimer(handle, kStatusTimer, kStatusMilliseconds, nullptr);
    return handle;
}
