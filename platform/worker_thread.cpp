/*
 * Runs a callback in a loop on its own thread and steers it through atomic flags. The owner sets
 * pauseRequested and keepRunning; the worker answers through running and cycleDone. cycleDone
 * becomes 1 after a callback returns and 0 on a paused pass, so Resume waits for 1 and Pause for
 * 0. Launch starts paused, SetCallback leaves the loop paused and Resume refuses a null callback,
 * which keeps the loop from calling null.
 */
#include "platform/worker_thread.h"

WorkerThread::WorkerThread() : handle_() { Reset(); }

WorkerThread::~WorkerThread() { WorkerThread::Stop(); }

void WorkerThread::ThreadEntry(void* self) { static_cast<WorkerThread*>(self)->Run(); }

void WorkerThread::Run() {
    running.store(1);
    while (keepRunning.load() != 0) {
        if (pauseRequested.load() != 0) {
            SleepMilliseconds(1);
            cycleDone.store(0);
        } else {
            callback.load()(callbackArgument.load());
            cycleDone.store(1);
        }
    }
    running.store(0);
}

void WorkerThread::Reset() {
    handle_ = SystemThreadHandle();
    hasHandle_ = false;
    threadId_ = 0;
    running.store(0);
    keepRunning.store(1);
    pauseRequested.store(1);
    cycleDone.store(0);
    callbackArgument.store(nullptr);
    callback.store(nullptr);
}

int WorkerThread::Launch() {
    if (hasHandle_) return 0;
    pauseRequested.store(1);
    keepRunning.store(1);
    SystemThreadHandle handle;
    uint32_t id = 0;
    if (!CreateSystemThread(&WorkerThread::ThreadEntry, this, &handle, &id)) return 0;
    handle_ = handle;
    hasHandle_ = true;
    threadId_ = id;
    while (running.load() != 1) SleepMilliseconds(1);
    return 1;
}

int WorkerThread::Start(Callback newCallback) {
    if (!Launch()) return 0;
    return SetCallback(newCallback);
}

int WorkerThread::SetCallback(Callback newCallback) {
    Pause();
    callback.store(newCallback);
    return 1;
}

void WorkerThread::SetCallbackArgument(void* argument) { callbackArgument.store(argument); }

int WorkerThread::Resume() {
    if (callback.load() == nullptr) return 0;
    // Brings cycleDone back to 0 first; otherwise a 1 left from an earlier call would end the wait
    // below before a new call had completed.
    Pause();
    pauseRequested.store(0);
    if (running.load() == 1) {
        while (cycleDone.load() != 1) SleepMilliseconds(1);
    }
    return 1;
}

int WorkerThread::Pause() {
    pauseRequested.store(1);
    if (running.load() == 1 && cycleDone.load() == 1) {
        while (cycleDone.load() != 0) SleepMilliseconds(1);
    }
    return 1;
}

int WorkerThread::Stop() {
    Pause();
    keepRunning.store(0);
    while (running.load() == 1) SleepMilliseconds(1);
    if (hasHandle_) ReleaseSystemThread(handle_);
    // Must follow the wait: Reset sets keepRunning back to 1, which a thread still looping would
    // take as leave to go on.
    Reset();
    return 1;
}

int WorkerThread::Terminate() {
    if (hasHandle_) {
        if (!KillSystemThread(handle_)) return 0;
    }
    // A killed thread never reaches its own store of 0, so running has to be cleared here.
    Reset();
    return 1;
}

int WorkerThread::GetPriority() {
    if (!hasHandle_) return 0;
    return GetSystemThreadPriority(handle_);
}

int WorkerThread::SetPriority(int priority) {
    if (!hasHandle_) return 0;
    return SetSystemThreadPriority(handle_, priority);
}
