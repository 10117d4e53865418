// The operating system's side of a thread, in one small set of calls, so
// that WorkerThread's loop and its flags are written once for every target.
// Windows: the C runtime's _beginthreadex and the Win32 thread calls.
// POSIX: pthreads.
#pragma once

#include <cstdint>

#ifdef _WIN32
typedef uintptr_t SystemThreadHandle;  // HANDLE as _beginthreadex returns it
#else
#include <pthread.h>
typedef pthread_t SystemThreadHandle;
#endif

typedef void (*SystemThreadEntry)(void* argument);

// Starts entry(argument) on a new thread with the default stack size.
// Returns 1 and fills handle and id, or 0 when the thread cannot be made.
int CreateSystemThread(SystemThreadEntry entry, void* argument,
                       SystemThreadHandle* handle, uint32_t* id);

// Releases the handle of a thread that has left its entry function (or is
// about to); on POSIX this joins it.
void ReleaseSystemThread(SystemThreadHandle handle);

// Waits until the thread has left its entry function, then releases the
// handle.
void JoinSystemThread(SystemThreadHandle handle);

// Kills the thread where it stands and releases the handle. Returns 0 and
// keeps the handle when the system refuses.
int KillSystemThread(SystemThreadHandle handle);

// The operating system's priority of the thread (Windows THREAD_PRIORITY_*
// values; POSIX threads all run at 0, normal).
int GetSystemThreadPriority(SystemThreadHandle handle);
// Returns the system's result: non-zero on success.
int SetSystemThreadPriority(SystemThreadHandle handle, int priority);

// Sleeps the calling thread for about the given number of milliseconds.
void SleepMilliseconds(uint32_t milliseconds);

// The number of processors the system reports; at least 1.
uint32_t GetProcessorCount();
