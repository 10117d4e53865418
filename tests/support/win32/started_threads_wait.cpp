// Linked into every Windows test executable.
//
// GoogleTest's Windows build gives every thread that touches its per-thread
// state (at the thread's first assertion) a watcher thread of its own, started behind the test's back. A
// short case can end before that thread has finished starting, and Wine 8
// kills the whole process with SIGSEGV when the process ends while one of its
// threads is still starting: the case passes, then the process crashes. So
// the last step of every test run waits until each thread of the process has
// started. A thread has started when it runs this executable's TLS callback,
// which happens after the system has set it up and before its own function
// runs.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

namespace {

// Thread ids seen starting; plain zero-initialised data, because the TLS
// callback of the first thread runs before any constructor.
constexpr LONG kMaxRecorded = 8192;
volatile LONG recordedCount = 0;
volatile DWORD recordedIds[kMaxRecorded];

void NTAPI RecordStartedThread(PVOID, DWORD reason, PVOID) {
    if (reason != DLL_THREAD_ATTACH && reason != DLL_PROCESS_ATTACH) return;
    LONG slot = InterlockedIncrement(&recordedCount) - 1;
    if (slot < kMaxRecorded) recordedIds[slot] = GetCurrentThreadId();
}

bool HasStarted(DWORD threadId) {
    LONG count = recordedCount;
    if (count > kMaxRecorded) return true;  // too many to tell: do not wait
    for (LONG i = 0; i < count; ++i) {
        if (recordedIds[i] == threadId) return true;
    }
    // Not seen (or its slot not written yet): the caller asks again.
    return false;
}

bool EveryThreadHasStarted() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return true;
    DWORD process = GetCurrentProcessId();
    DWORD self = GetCurrentThreadId();
    THREADENTRY32 entry;
    entry.dwSize = sizeof(entry);
    bool all = true;
    for (BOOL more = Thread32First(snapshot, &entry); more && all;
         more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self &&
            !HasStarted(entry.th32ThreadID)) {
            all = false;
        }
    }
    CloseHandle(snapshot);
    return all;
}

class StartedThreadsWait : public ::testing::Environment {
public:
    void TearDown() override {
        // Bounded: a thread that never starts must not hang the run.
        for (int waited = 0; waited < 30000 && !EveryThreadHasStarted(); ++waited) Sleep(1);
    }
};

::testing::Environment* const startedThreadsWait =
    ::testing::AddGlobalTestEnvironment(new StartedThreadsWait);

}  // namespace

// The loader calls the callbacks in the .CRT$XL* sections for every thread
// that starts (and for the first one at process start).
extern "C" __attribute__((section(".CRT$XLY"), used))
const PIMAGE_TLS_CALLBACK zrkRecordStartedThread = RecordStartedThread;
