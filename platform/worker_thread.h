// A thread that calls one callback again and again and that its owner can
// pause, resume, stop or kill. Every wait is a poll with 1 ms sleeps; the
// four flags are atomics because both threads poll them without a lock.
//
// Pause, Resume, Stop and SetCallback wait for the worker and must not be
// called from its own callback. Results are 1 for success, 0 for failure.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/system_thread.h"

class WorkerThread {
public:
    typedef void (*Callback)(void* argument);

    WorkerThread();
    // The thread's loop: calls the callback while not paused, idles 1 ms per
    // pass while paused, until asked to stop.
    virtual void Run();
    virtual ~WorkerThread();
    // Every field back to its initial value; an existing thread is not touched.
    virtual void Reset();
    virtual int Stop();
    // Launch, then SetCallback.
    virtual int Start(Callback callback);
    // Creates the thread, paused; fails when a thread is already held.
    virtual int Launch();
    virtual int SetCallback(Callback callback);
    // Lets the loop call the callback; returns once one call has completed.
    virtual int Resume();
    // Returns once no callback call is in progress.
    virtual int Pause();
    // Kills the thread where it stands; its locks and memory stay as they are.
    virtual int Terminate();
    virtual void SetCallbackArgument(void* argument);
    virtual int GetPriority();
    virtual int SetPriority(int priority);

    bool HasThread() const { return hasHandle_; }
    int IsRunning() const { return running.load(); }
    int IsPauseRequested() const { return pauseRequested.load(); }

    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

protected:
    SystemThreadHandle handle_;
    bool hasHandle_ = false;
    uint32_t threadId_ = 0;
    std::atomic<int> running{0};
    std::atomic<int> keepRunning{1};
    std::atomic<int> pauseRequested{1};
    std::atomic<int> cycleDone{0};
    std::atomic<void*> callbackArgument{nullptr};
    std::atomic<Callback> callback{nullptr};

private:
    static void ThreadEntry(void* self);
};
