// A lock around one operating-system critical section (Windows) or recursive
// pthread mutex (POSIX): re-entrant for the thread that holds it. Created
// with the object, deleted with it. Never hold one across a wait for a
// WorkerThread.
#pragma once

#include <cstdint>

class Lock {
public:
    Lock();
    ~Lock();
    void Enter();
    void Leave();

    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    // Room for a CRITICAL_SECTION or a pthread_mutex_t; the system file checks
    // that it fits, so this header needs no system header.
    alignas(8) unsigned char storage_[64];
};

// Holds a Lock for the lifetime of a scope.
class LockGuard {
public:
    explicit LockGuard(Lock& lock) : lock_(lock) { lock_.Enter(); }
    ~LockGuard() { lock_.Leave(); }

    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    Lock& lock_;
};
