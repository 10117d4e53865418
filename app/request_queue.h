// The two hand-over points between the threads: the RequestQueue (first in,
// first out, window thread to request thread) and the JobList (prepared
// jobs; the most recently appended runs first). Each has its own lock,
// which is held only for copying and never together with another one.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "settings/job_request.h"
#include "platform/lock.h"

class RequestQueue {
public:
    // Appends a copy at the back; never blocks for longer than the copy.
    void Submit(const JobRequest& request);
    // Clears requestBusy, then takes the front request (setting requestBusy)
    // when there is one.
    bool TakeFront(JobRequest* request);
    // The request taken last has been prepared: clears requestBusy. Requests
    // that arrived meanwhile stay queued, in the order they came.
    void FinishTaken();
    void Clear();
    bool IsBusy();
    size_t WaitingCount();

private:
    Lock lock_;
    std::deque<JobRequest> requests_;
    int requestBusy_ = 0;
};

// What the running job's engine watches (EngineControl values), and how long
// the user has kept the job on hold so far: its completion time leaves that
// out.
struct JobControl {
    std::atomic<int> state{0};
    std::atomic<uint32_t> heldMilliseconds{0};
};

// The JobList also keeps the control of the job being run: the window thread
// holds the job while it asks the user whether to cancel it, then lets it
// run on or cancels it. Every job starts with a control of its own set to
// run.
class JobList {
public:
    void Append(const JobRequest& job);
    // Clears jobBusy, then takes the last job (setting jobBusy) when there
    // is one; that job is now the running one.
    bool TakeLast(JobRequest* job);
    // The running job has returned (jobBusy stays until the next TakeLast).
    void EndRunning();
    void Clear();
    bool IsBusy();
    size_t Count();

    bool IsRunning();
    const JobControl* Control() const { return &control_; }
    // Holds the running job at its next piece; the job's serial number, or
    // 0 when no job runs.
    uint32_t HoldRunning();
    // Lets the held job run on, or cancels it; nothing when it is no longer
    // the running one.
    void ReleaseHeld(uint32_t serial, bool cancel);
    // The running (or last) job was cancelled.
    bool RunningWasCancelled() const;

private:
    Lock lock_;
    std::vector<JobRequest> jobs_;
    int jobBusy_ = 0;
    bool running_ = false;
    uint32_t serial_ = 0;
    JobControl control_;
    uint32_t holdStart_ = 0;
};
