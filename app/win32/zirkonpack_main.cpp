// The program's entry: single instance, main window, settings, the three
// worker threads, the command line's request, the message loop, and the
// orderly stop. Everything between the instance check and the end of the
// message loop runs inside the handler that reports through ErrorReporter.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstring>

#include "app/win32/progress_display.h"
#include "app/win32/zirkonpack_program.h"
#include "platform/error_reporter.h"
#include "platform/named_mutex.h"
#include "platform/base_directory.h"
#include "platform/vml_exception.h"
#include "settings/settings_state.h"
#include "settings/win32/settings_registry.h"

// A second instance hands its command line (with its zero byte, even when
// empty) to the first one's window and ends.
static void HandOverCommandLine(const char* commandLine) {
    HWND first = FindWindowA(kMainWindowClass, nullptr);
    if (first == nullptr) return;
    SetForegroundWindow(first);
    COPYDATASTRUCT block;
    block.dwData = 0;
    block.cbData = static_cast<DWORD>(std::strlen(commandLine) + 1);
    block.lpData = const_cast<char*>(commandLine);
    SendMessageA(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block));
}

static int ShowCommandAtStart() {
    LockGuard guard(SettingsLock());
    return TheEnvironmentSettings().Minimize ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
}

// Start-up up to the message loop, then the loop. A second instance hands
// its command line to the running one and returns at once.
static void RunProgram(HINSTANCE instance, const char* commandLine, NamedMutex& mutex) {
    if (!mutex.Create(kMainWindowClass)) {
        HandOverCommandLine(commandLine);
        return;
    }
    ZirkonpackProgram& program = TheProgram();
    ProgressDisplay& display = TheProgressDisplay();
    InitProgressDisplay(display);
    InitCommonControls();
    HWND window = CreateMainWindow(program, instance);
    if (window == nullptr) return;
    program.host.SetMainWindow(window);
    program.core.host = &program.host;
    display.window.store(window);
    SetReportOwner(window);
    DragAcceptFiles(window, TRUE);
    {
        LockGuard guard(SettingsLock());
        LoadSettings();
    }
    ShowWindow(window, ShowCommandAtStart());
    program.core.jobs.Clear();
    program.core.requests.Clear();
    if (!StartWorkerThreads(program.core, ProgressFrame, &display)) return;
    if (commandLine[0] != '\0') {
        ParseCommandLine(program.core, commandLine);
        program.core.startedWithCommandLine.store(1);
    }
    program.mainWindow.RunMessageLoop();
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    InitBaseDirectory();
    SetReportMode(0);
    NamedMutex mutex;
    try {
        RunProgram(instance, commandLine != nullptr ? commandLine : "", mutex);
    } catch (const VmlException& error) {
        SetReportMode(ReportByMessageBox);
        ReportError(error.Kind(), error.Code(), error.Message());
    } catch (...) {
        SetReportMode(ReportByMessageBox);
        ReportError(0, VMLERR_UNKNOWN_EXCEPTION, std::string());
    }
    mutex.Close();
    ZirkonpackProgram& program = TheProgram();
    PauseWorkerThreads(program.core);
    RemoveTrayIcon(program.mainWindow.Handle());
    return static_cast<int>(AppWindow::LastMessage().wParam);
}
