#include "app/work_cycles.h"

#include <new>

#include "app/command_line.h"
#include "app/job_status.h"
#include "app/jobs.h"
#include "app/progress_model.h"
#include "app/request_naming.h"
#include "app/user_messages.h"
#include "platform/paths.h"
#include "platform/system_thread.h"
#include "platform/vml_exception.h"

const uint32_t kCycleSleepMilliseconds = 10;

void SubmitPaths(ApplicationCore& application, int action, const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    JobRequest request;
    request.action = action;
    request.paths = paths;
    request.pathCount = static_cast<int>(paths.size());
    application.requests.Submit(request);
}

void ParseCommandLine(ApplicationCore& application, const std::string& text) {
    std::vector<std::string> paths = SplitCommandLine(text);
    for (std::string& path : paths) path = ResolveLongPath(path);
    SubmitPaths(application, kActionNone, paths);
}

bool ApplicationIsBusy(ApplicationCore& application) {
    if (application.jobs.IsBusy()) return true;
    return application.requests.IsBusy();
}

// work(), or false when it throws what the engine and memory throw: such a
// failure ends the request or the job at hand, never its thread.
template <typename Work>
static bool FalseWhenThrown(Work work) {
    try {
        return work();
    } catch (const VmlException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Prepares one request; false when it ends without a job.
static bool PrepareSafely(JobHost& host, JobRequest& request) {
    return FalseWhenThrown([&] { return PrepareRequest(host, request); });
}

void RunRequestCycleOnce(ApplicationCore& application) {
    JobRequest request;
    if (application.requests.TakeFront(&request)) {
        if (PrepareSafely(*application.host, request)) application.jobs.Append(request);
    } else {
        bool idle = !application.jobs.IsBusy();
        if (idle && application.startedWithCommandLine.load() == 1 && application.host->AutoCloseOn()) {
            application.host->PostCloseToMainWindow();
        }
    }
    // Requests that arrived while this one was being prepared (a second
    // instance, SendTo, a drop while its dialog was open) wait their turn.
    application.requests.FinishTaken();
}

void RequestCycle(void* argument) {
    RunRequestCycleOnce(*static_cast<ApplicationCore*>(argument));
    SleepMilliseconds(kCycleSleepMilliseconds);
}

// Runs one job; false when it failed.
static bool RunJob(JobHost& host, const JobRequest& job, const JobControl* control, size_t* damagedFiles) {
    return FalseWhenThrown([&] {
        return job.action == kActionCompress ? RunCompressionJob(host, job, control)
                                             : RunExtractionJob(host, job, control, damagedFiles);
    });
}

void RunJobCycleOnce(ApplicationCore& application, WorkerThread* jobThread) {
    JobRequest job;
    if (application.jobs.TakeLast(&job)) {
        if (jobThread != nullptr) jobThread->SetPriority(ThreadPriorityForJob(job.priority));
        JobHost& host = *application.host;
        JobList& jobs = application.jobs;
        // A job the user cancelled while it ran ends without a word, as does
        // any other action (a request cancelled before it became a job).
        if (job.action == kActionCompress || job.action == kActionExtract) {
            size_t damagedFiles = 0;
            if (!RunJob(host, job, jobs.Control(), &damagedFiles) && !jobs.RunningWasCancelled()) {
                host.ShowMessage(job.action == kActionCompress ? std::wstring(kTextCompressionFailed)
                                                               : ExtractionFailedText(damagedFiles),
                                 kCaptionNotice, kButtonsOk);
            }
        }
        jobs.EndRunning();
    }
    TheProgressCounters().Clear();
    TheCurrentEntry().Clear();
}

void AskToCancelRunningJob(ApplicationCore& application) {
    // The job waits at its next piece while the user makes up their mind, so
    // that Yes finds it where it was.
    const uint32_t serial = application.jobs.HoldRunning();
    if (serial == 0) return;
    const bool yes = application.host->ShowMessage(kTextCancelQuestion, kCaptionNotice, kButtonsYesNo);
    application.jobs.ReleaseHeld(serial, yes);
}

void JobCycle(void* argument) {
    JobWorkerThread* thread = static_cast<JobWorkerThread*>(argument);
    RunJobCycleOnce(*thread->application, thread);
    SleepMilliseconds(kCycleSleepMilliseconds);
}

bool StartWorkerThreads(ApplicationCore& application, WorkerThread::Callback progressFrame,
                        void* frameArgument) {
    application.animationThread.SetCallbackArgument(frameArgument);
    if (!application.animationThread.Start(progressFrame)) return false;
    application.animationThread.Resume();

    application.jobThread.application = &application;
    if (!application.jobThread.Start(JobCycle)) return false;
    application.jobThread.SetCallbackArgument(&application.jobThread);
    application.jobThread.Resume();

    application.requestThread.SetCallbackArgument(&application);
    if (!application.requestThread.Start(RequestCycle)) return false;
    application.requestThread.Resume();
    return true;
}

void PauseWorkerThreads(ApplicationCore& application) {
    application.requestThread.Pause();
    application.jobThread.Pause();
    application.animationThread.Pause();
}
