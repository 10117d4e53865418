/*
 * Wraps Win32 threads behind an integer handle. A heap-allocated ThreadStart carries entry and
 * argument into the new thread, which copies and frees it before calling the entry. A handle must
 * be closed once, by release, join or a successful kill, and not be used afterwards.
 */
#include "platform/system_thread.h"

#include <process.h>
#include <windows.h>

struct ThreadStart {
    SystemThreadEntry entry;
    void* argument;
};

// _beginthreadex (not CreateThread) so that the C runtime sets up its
// per-thread data for the new thread.
static unsigned __stdcall ThreadMain(void* start) {
    ThreadStart copy = *static_cast<ThreadStart*>(start);
    // Freed before the entry runs, so the block does not leak if the thread is killed inside the
    // entry.
    delete static_cast<ThreadStart*>(start);
    copy.entry(copy.argument);
    return 0;
}

int CreateSystemThread(SystemThreadEntry entry, void* argument,
                       SystemThreadHandle* handle, uint32_t* id) {
    ThreadStart* start = new ThreadStart{entry, argument};
    unsigned threadId = 0;
    uintptr_t created = _beginthreadex(nullptr, 0, &ThreadMain, start, 0, &threadId);
    if (created == 0) {
        // No thread exists to take ownership, so the block is freed here.
        delete start;
        return 0;
    }
    *handle = created;
    *id = threadId;
    return 1;
}

void ReleaseSystemThread(SystemThreadHandle handle) {
    CloseHandle(reinterpret_cast<HANDLE>(handle));
}

void JoinSystemThread(SystemThreadHandle handle) {
    WaitForSingleObject(reinterpret_cast<HANDLE>(handle), INFINITE);
    CloseHandle(reinterpret_cast<HANDLE>(handle));
}

int KillSystemThread(SystemThreadHandle handle) {
    // On failure the handle stays open and still belongs to the caller.
    if (!TerminateThread(reinterpret_cast<HANDLE>(handle), 0)) return 0;
    CloseHandle(reinterpret_cast<HANDLE>(handle));
    return 1;
}

int GetSystemThreadPriority(SystemThreadHandle handle) {
    return GetThreadPriority(reinterpret_cast<HANDLE>(handle));
}

int SetSystemThreadPriority(SystemThreadHandle handle, int priority) {
    return SetThreadPriority(reinterpret_cast<HANDLE>(handle), priority) ? 1 : 0;
}

void SleepMilliseconds(uint32_t milliseconds) { Sleep(milliseconds); }

uint32_t GetProcessorCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}
