// The two hand-over points between the threads: the RequestQueue (first in,
// first out, window thread to request thread) and the JobList (prepared
// jobs; the most recently appended runs first). Each has its own lock,
// which is held only for copying and never together with another one.
#pragma once

#include <deque>
#include <vector>

#include "archive/job_request.h"
#include "platform/lock.h"

class RequestQueue {
public:
    // Appends a copy at the back; never blocks for longer than the copy.
    void Submit(const JobRequest& request);
    // Clears requestBusy, then takes the front request (setting requestBusy)
    // when there is one.
    bool TakeFront(JobRequest* request);
    // Drops every waiting request and clears requestBusy.
    void DiscardWaitingAndIdle();
    void Clear();
    bool IsBusy();
    size_t WaitingCount();

private:
    Lock lock_;
    std::deque<JobRequest> requests_;
    int requestBusy_ = 0;
};

class JobList {
public:
    void Append(const JobRequest& job);
    // Clears jobBusy, then takes the last job (setting jobBusy) when there is one.
    bool TakeLast(JobRequest* job);
    void Clear();
    bool IsBusy();
    size_t Count();

private:
    Lock lock_;
    std::vector<JobRequest> jobs_;
    int jobBusy_ = 0;
};
