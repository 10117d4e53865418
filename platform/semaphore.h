// A counting semaphore that calls the system only when a thread has to
// sleep or be woken: the count lives in an atomic, and the system's
// semaphore (Win32 CreateSemaphore, POSIX sem_t) holds only the wake-ups
// owed to threads that found it empty. A Post with nobody waiting, or a
// Wait that finds a unit ready, is one atomic operation; that matters under
// Wine, where every call to a system object is a trip to the server.
//
// Waiting is a real sleep, not polling: a Post wakes a waiter at once.
#pragma once

#include <atomic>
#include <cstdint>

class Semaphore {
public:
    Semaphore();
    ~Semaphore();
    // False when the system object could not be made; then nothing else
    // may be called.
    bool IsValid() const { return valid_; }
    // Adds `count` units, waking as many waiters.
    void Post(uint32_t count = 1);
    // Takes one unit, sleeping until there is one.
    void Wait();

    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

private:
    // The system side, one file per system.
    bool CreateSystem();
    void DestroySystem();
    void PostSystem(uint32_t count);
    void WaitSystem();

    // Units ready minus threads waiting: below 0, that many threads sleep
    // (or are about to) in the system semaphore.
    std::atomic<int32_t> count_{0};
    bool valid_ = false;
    // Room for a HANDLE or a sem_t; the system file checks that it fits.
    alignas(8) unsigned char storage_[64];
};
