#include "app/request_queue.h"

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

void RequestQueue::DiscardWaitingAndIdle() {
    LockGuard guard(lock_);
    requests_.clear();
    requestBusy_ = 0;
}

void RequestQueue::Clear() {
    LockGuard guard(lock_);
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
    if (jobs_.empty()) return false;
    jobBusy_ = 1;
    *job = jobs_.back();
    jobs_.pop_back();
    return true;
}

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
