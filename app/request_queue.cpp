/*
 * Implements the request queue and the job list, whose busy flags cover an item after it has left
 * its container. Removal and flag change under one lock, so IsBusy never sees a gap between them.
 * JobList also numbers each job taken, so that a late answer to a hold cannot touch a later job.
 */
#include "app/request_queue.h"

#include "archive/archive_engine.h"
#include "platform/millisecond_clock.h"

void RequestQueue::Submit(const JobRequest& request) {
    LockGuard guard(lock_);
    requests_.push_back(request);
}

bool RequestQueue::TakeFront(JobRequest* request) {
    LockGuard guard(lock_);
    requestBusy_ = 0;
    if (requests_.empty()) return false;
    requestBusy_ = 1;
    *request = requests_.front();
    requests_.pop_front();
    return true;
}

void RequestQueue::FinishTaken() {
    LockGuard guard(lock_);
    requestBusy_ = 0;
}

void RequestQueue::Clear() {
    LockGuard guard(lock_);
    // Drops only waiting requests; requestBusy_ stays, so one already taken still counts as busy.
    requests_.clear();
}

bool RequestQueue::IsBusy() {
    LockGuard guard(lock_);
    return !requests_.empty() || requestBusy_ != 0;
}

size_t RequestQueue::WaitingCount() {
    LockGuard guard(lock_);
    return requests_.size();
}

void JobList::Append(const JobRequest& job) {
    LockGuard guard(lock_);
    jobs_.push_back(job);
}

bool JobList::TakeLast(JobRequest* job) {
    LockGuard guard(lock_);
    jobBusy_ = 0;
    // With no job waiting, control_ keeps its state, so RunningWasCancelled still answers for the
    // previous job.
    if (jobs_.empty()) return false;
    jobBusy_ = 1;
    *job = jobs_.back();
    jobs_.pop_back();
    running_ = true;
    // Serial 0 is HoldRunning's "nothing held", so the count wraps from 0xFFFFFFFF to 1.
    if (++serial_ == 0) serial_ = 1;
    control_.state.store(kControlRun);
    control_.heldMilliseconds.store(0);
    return true;
}

void JobList::EndRunning() {
    LockGuard guard(lock_);
    running_ = false;
}

bool JobList::IsRunning() {
    LockGuard guard(lock_);
    return running_;
}

uint32_t JobList::HoldRunning() {
    LockGuard guard(lock_);
    // A job already held or cancelled also gives 0, so a second hold cannot restart holdStart_.
    if (!running_ || control_.state.load() != kControlRun) return 0;
    control_.state.store(kControlHold);
    holdStart_ = MillisecondClock();
    return serial_;
}

void JobList::ReleaseHeld(uint32_t serial, bool cancel) {
    LockGuard guard(lock_);
    if (!running_ || serial != serial_ || control_.state.load() != kControlHold) return;
    // Unsigned subtraction survives a clock wrap: from 0xFFFFFFF0 to 0x10 is 32 ms. The time is
    // added before the state changes, so whoever sees the job released also sees its full held
    // time.
    control_.heldMilliseconds.fetch_add(MillisecondClock() - holdStart_);
    control_.state.store(cancel ? kControlCancel : kControlRun);
}

bool JobList::RunningWasCancelled() const { return control_.state.load() == kControlCancel; }

void JobList::Clear() {
    LockGuard guard(lock_);
    jobs_.clear();
}

bool JobList::IsBusy() {
    LockGuard guard(lock_);
    return !jobs_.empty() || jobBusy_ != 0;
}

size_t JobList::Count() {
    LockGuard guard(lock_);
    return jobs_.size();
}
