#include "platform/system_thread.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>

struct ThreadStart {
    SystemThreadEntry entry;
    void* argument;
};

static void* ThreadMain(void* start) {
    ThreadStart copy = *static_cast<ThreadStart*>(start);
    delete static_cast<ThreadStart*>(start);
    // A kill must take the thread wherever it stands, as on Windows, not
    // only at the next sleep.
    pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
    copy.entry(copy.argument);
    return nullptr;
}

int CreateSystemThread(SystemThreadEntry entry, void* argument,
                       SystemThreadHandle* handle, uint32_t* id) {
    ThreadStart* start = new ThreadStart{entry, argument};
    pthread_t thread;
    if (pthread_create(&thread, nullptr, &ThreadMain, start) != 0) {
        delete start;
        return 0;
    }
    *handle = thread;
    *id = 0;  // POSIX threads have no small numeric id to hand out
    return 1;
}

void ReleaseSystemThread(SystemThreadHandle handle) { pthread_join(handle, nullptr); }

void JoinSystemThread(SystemThreadHandle handle) { pthread_join(handle, nullptr); }

int KillSystemThread(SystemThreadHandle handle) {
    if (pthread_cancel(handle) != 0) return 0;
    // Joined so that nothing of the thread runs once the caller reuses its
    // object.
    pthread_join(handle, nullptr);
    return 1;
}

int GetSystemThreadPriority(SystemThreadHandle) { return 0; }

int SetSystemThreadPriority(SystemThreadHandle, int) { return 1; }

void SleepMilliseconds(uint32_t milliseconds) {
    struct timespec wait;
    wait.tv_sec = milliseconds / 1000;
    wait.tv_nsec = long(milliseconds % 1000) * 1000000L;
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

uint32_t GetProcessorCount() {
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? uint32_t(count) : 1;
}
