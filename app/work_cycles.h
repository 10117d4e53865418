// The application's background machinery: the request queue and job list,
// the request and job threads with their cycles, the request sources'
// entry points and the busy test. One ApplicationCore lives for the whole
// process (the program's) or for one test.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "app/job_host.h"
#include "app/request_queue.h"
#include "platform/worker_thread.h"

struct ApplicationCore;

// The job thread knows its application, since its callback argument is the
// thread object itself (it sets its own priority for every job).
class JobWorkerThread : public WorkerThread {
public:
    ApplicationCore* application = nullptr;
};

struct ApplicationCore {
    JobHost* host = nullptr;
    RequestQueue requests;
    JobList jobs;
    WorkerThread animationThread;
    JobWorkerThread jobThread;
    WorkerThread requestThread;
    std::atomic<int> startedWithCommandLine{0};
};

// One request with `action` and the paths; nothing when there is no path.
void SubmitPaths(ApplicationCore& application, int action, const std::vector<std::string>& paths);
// Splits a command line into paths, each in its long form, and submits them
// as one request with action 0.
void ParseCommandLine(ApplicationCore& application, const std::string& text);

// Work is queued, being prepared or running.
bool ApplicationIsBusy(ApplicationCore& application);

// Esc in the main window or "中止" in the tray icon's menu (window thread):
// when a job runs, holds it at its next piece, asks "処理を中止しますか？"
// and on Yes cancels it (it ends without a failure message), else lets it
// run on. Nothing when no job runs.
void AskToCancelRunningJob(ApplicationCore& application);

// One pass of the request thread (argument: the ApplicationCore).
void RequestCycle(void* application);
// One pass of the job thread (argument: the JobWorkerThread).
void JobCycle(void* jobThread);

// The bodies of the cycles without their 10 ms sleep, for callers that
// drive them step by step.
void RunRequestCycleOnce(ApplicationCore& application);
void RunJobCycleOnce(ApplicationCore& application, WorkerThread* jobThread);

// Starts the animation thread (frame callback), the job thread and the
// request thread, in that order; PauseWorkerThreads stops them calling
// their cycles, request thread first.
bool StartWorkerThreads(ApplicationCore& application, WorkerThread::Callback progressFrame,
                        void* frameArgument);
void PauseWorkerThreads(ApplicationCore& application);
