/*
 * Surrounds an extraction with Win32 file and process work: it makes a temporary folder, opens a
 * file or runs a command, and deletes the folder tree. The functions share no state, only the
 * folder path the caller passes along. Deletion is a recursive single pass, repeated until the
 * folder is gone or the attempts run out.
 */
#include "stub/win32/stub_actions.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "platform/paths.h"
#include "stub/win32/stub_window.h"

static const DWORD kTemporaryPathCapacity = 8192;
static const DWORD kProcessPollMilliseconds = 100;
static const int kDeleteAttempts = 50;
static const DWORD kDeletePauseMilliseconds = 100;
#ifndef FILE_ATTRIBUTE_REPARSE_POINT
#define FILE_ATTRIBUTE_REPARSE_POINT 0x400
#endif

std::string CreateTemporaryFolder() {
    std::vector<char> folder(kTemporaryPathCapacity, '\0');
    if (GetTempPathA(kTemporaryPathCapacity, folder.data()) == 0) return std::string();
    std::vector<char> name(MAX_PATH + 1, '\0');
    if (GetTempFileNameA(folder.data(), "ZRK", 0, name.data()) == 0) return std::string();
    // The system made a file of that name to reserve it; the folder takes
    // its place.
    if (GetFileAttributesA(name.data()) != INVALID_FILE_ATTRIBUTES) DeleteFileA(name.data());
    // Fails if the name exists again by now, so a returned folder is always a new one.
    if (!CreateDirectoryA(name.data(), nullptr)) return std::string();
    return std::string(name.data());
}

void OpenWithShell(const std::string& path) {
    ShellExecuteA(nullptr, nullptr, path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void RunCommandAndWait(const std::string& commandLine, const std::string& folder, StubWindow& window) {
    // CreateProcessA may write into its command line buffer.
    std::vector<char> command(commandLine.begin(), commandLine.end());
    command.push_back('\0');
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof(startup));
    startup.cb = sizeof(startup);
    // Without this flag the process would ignore wShowWindow.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process;
    ZeroMemory(&process, sizeof(process));
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process)) {
        return;
    }
    // Only the process handle is needed for the wait; each handle has to be closed separately.
    CloseHandle(process.hThread);
    while (window.PumpPending()) {
        // The wait doubles as the loop's pause, so window messages are delayed by at most about
        // 100 ms.
        if (WaitForSingleObject(process.hProcess, kProcessPollMilliseconds) == WAIT_OBJECT_0) {
            // Closing destroys the window, whose WM_DESTROY posts the quit
            // message that ends this loop.
            PostMessageA(window.Handle(), WM_CLOSE, 0, 0);
        }
    }
    CloseHandle(process.hProcess);
}

static bool IsDotEntry(const char* name) {
    // Matches "." and ".." only; "..." or ".a" is an ordinary name and gets deleted.
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

static void DeleteFolderTreeOnce(const std::string& folder) {
    WIN32_FIND_DATAA item;
    const std::string pattern = JoinPath(folder, "*");
    HANDLE search = FindFirstFileA(pattern.c_str(), &item);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Following "." would recurse without end, and ".." would delete the parent's
            // contents.
            if (IsDotEntry(item.cFileName)) continue;
            const std::string path = JoinPath(folder, item.cFileName);
            const bool isFolder = (item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            const bool isLink = (item.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            // A junction carries both bits (0x10 and 0x400), so it fails this test and takes the
            // next branch.
            if (isFolder && !isLink) {
                DeleteFolderTreeOnce(path);
            } else if (isFolder) {
                // A junction: remove the link itself, not what it points at.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                RemoveDirectoryA(path.c_str());
            } else {
                // DeleteFileA refuses read-only files, so the attribute is cleared first.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &item));
        // An open search handle keeps the folder in use, so it must be closed before the removal
        // below.
        FindClose(search);
    }
    SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(folder.c_str());
}

void DeleteFolderTree(const std::string& folder) {
    // 50 attempts with 100 ms pauses give up after about 5 seconds plus the deleting time; what
    // remains then stays, unreported.
    for (int attempt = 0; attempt < kDeleteAttempts; ++attempt) {
        DeleteFolderTreeOnce(folder);
        if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES) return;
        Sleep(kDeletePauseMilliseconds);
    }
}
