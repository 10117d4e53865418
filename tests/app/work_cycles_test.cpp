// The queue, the job list and the cycles: order of work, the busy test,
// requests that arrive during a preparation, AutoClose, priorities.
#include <gtest/gtest.h>

#include "app/job_completion.h"
#include "app/progress_model.h"
#include "archive/archive_engine.h"
#include "app/request_naming.h"
#include "app/work_cycles.h"
#include "platform/millisecond_clock.h"
#include "platform/paths.h"
#include "platform/system_thread.h"
#include "file_contents.h"
#include "scratch_folder.h"
#include "tests/app/scripted_host.h"

static JobRequest Named(int action, const std::string& name) {
    JobRequest request;
    request.action = action;
    request.outputName = name;
    return request;
}

TEST(RequestQueue, FirstInFirstOutAndBusyWhileTaken) {
    RequestQueue queue;
    EXPECT_FALSE(queue.IsBusy());
    queue.Submit(Named(0, "one"));
    queue.Submit(Named(0, "two"));
    JobRequest taken;
    ASSERT_TRUE(queue.TakeFront(&taken));
    EXPECT_EQ(taken.outputName, "one");
    EXPECT_TRUE(queue.IsBusy());
    queue.FinishTaken();
    EXPECT_TRUE(queue.IsBusy());  // "two" still waits
    ASSERT_TRUE(queue.TakeFront(&taken));
    EXPECT_EQ(taken.outputName, "two");
    queue.FinishTaken();
    EXPECT_FALSE(queue.IsBusy());
    EXPECT_FALSE(queue.TakeFront(&taken));
}

TEST(JobList, NewestJobFirst) {
    JobList list;
    list.Append(Named(1, "first"));
    list.Append(Named(1, "second"));
    list.Append(Named(1, "third"));
    JobRequest job;
    ASSERT_TRUE(list.TakeLast(&job));
    EXPECT_EQ(job.outputName, "third");
    EXPECT_TRUE(list.IsBusy());
    ASSERT_TRUE(list.TakeLast(&job));
    EXPECT_EQ(job.outputName, "second");
    ASSERT_TRUE(list.TakeLast(&job));
    EXPECT_EQ(job.outputName, "first");
    EXPECT_TRUE(list.IsBusy());  // the last job is still running
    EXPECT_FALSE(list.TakeLast(&job));
    EXPECT_FALSE(list.IsBusy());
}

// The running job's control: held while the user is asked, then run on or
// cancelled; an answer for a job that has ended changes nothing, and every
// job starts running.
TEST(JobList, HoldReleaseAndCancelTheRunningJob) {
    JobList list;
    EXPECT_EQ(list.HoldRunning(), 0u);  // nothing runs
    list.Append(Named(1, "first"));
    list.Append(Named(1, "second"));
    JobRequest job;
    ASSERT_TRUE(list.TakeLast(&job));
    EXPECT_TRUE(list.IsRunning());
    EXPECT_EQ(list.Control()->state.load(), kControlRun);
    const uint32_t held = list.HoldRunning();
    ASSERT_NE(held, 0u);
    EXPECT_EQ(list.Control()->state.load(), kControlHold);
    EXPECT_EQ(list.HoldRunning(), 0u);  // asked once at a time
    list.ReleaseHeld(held, false);
    EXPECT_EQ(list.Control()->state.load(), kControlRun);
    list.ReleaseHeld(held, true);  // not held: nothing
    EXPECT_EQ(list.Control()->state.load(), kControlRun);
    list.ReleaseHeld(list.HoldRunning(), true);
    EXPECT_EQ(list.Control()->state.load(), kControlCancel);
    EXPECT_TRUE(list.RunningWasCancelled());

    // The next job starts afresh; a late answer about the first changes nothing.
    list.EndRunning();
    EXPECT_EQ(list.HoldRunning(), 0u);
    ASSERT_TRUE(list.TakeLast(&job));
    EXPECT_EQ(list.Control()->state.load(), kControlRun);
    EXPECT_FALSE(list.RunningWasCancelled());
    const uint32_t second = list.HoldRunning();
    EXPECT_NE(second, held);
    list.ReleaseHeld(held, true);
    EXPECT_EQ(list.Control()->state.load(), kControlHold);
    list.ReleaseHeld(second, false);
    EXPECT_EQ(list.Control()->state.load(), kControlRun);
}

// The time a job spent on hold while the user was asked is counted, left
// out of its completion time, and starts from nothing for the next job.
TEST(JobList, HeldTimeIsLeftOutOfTheElapsedTime) {
    JobList list;
    list.Append(Named(1, "first"));
    list.Append(Named(1, "second"));
    JobRequest job;
    ASSERT_TRUE(list.TakeLast(&job));
    const uint32_t start = MillisecondClock() - 1000;  // the job began a second ago
    const uint32_t serial = list.HoldRunning();
    SleepMilliseconds(30);
    list.ReleaseHeld(serial, false);
    EXPECT_GE(list.Control()->heldMilliseconds.load(), 30u);
    const uint32_t elapsed = JobElapsedMilliseconds(start, list.Control());
    EXPECT_LE(elapsed, MillisecondClock() - start - 30);
    EXPECT_GE(JobElapsedMilliseconds(start, nullptr), 1000u);
    list.EndRunning();
    ASSERT_TRUE(list.TakeLast(&job));
    EXPECT_EQ(list.Control()->heldMilliseconds.load(), 0u);
}

TEST(JobRequestCopy, PathsAreCopiedByValue) {
    JobRequest first;
    first.paths = {"a", "b", "c"};
    first.pathCount = 3;
    JobRequest copy = first;
    copy.paths[1] = "changed";
    EXPECT_EQ(first.paths[1], "b");
}

class CyclesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = scratch.Path();
        application.host = &host;
    }
    ScratchFolder scratch;  // removed after everything below
    std::string root;
    ScriptedHost host;
    ApplicationCore application;
};

TEST_F(CyclesTest, SourcesWithoutPathsSubmitNothing) {
    SubmitPaths(application, kActionCompress, {});
    ParseCommandLine(application, "   ");
    ParseCommandLine(application, "\"\"");
    EXPECT_FALSE(ApplicationIsBusy(application));
    ParseCommandLine(application, "\"" + JoinPath(root, "a b.txt") + "\" x");
    EXPECT_TRUE(ApplicationIsBusy(application));
    EXPECT_EQ(application.requests.WaitingCount(), 1u);
}

TEST_F(CyclesTest, RequestsArrivingDuringAPreparationArePreparedAfterItInOrder) {
    std::vector<std::string> files;
    for (const char* name : {"a", "b", "c"}) {
        files.push_back(JoinPath(root, std::string(name) + ".txt"));
        WriteWholeFile(files.back(), std::string(300, name[0]));
    }
    host.setupArc = 1;
    std::vector<std::string> prepared;
    // While the first dialog is open two more requests arrive (SendTo twice).
    host.dialog = [&](int, JobRequest& request, int pass) {
        prepared.push_back(FileNameOf(request.paths[0]));
        if (pass == 1) {
            SubmitPaths(application, kActionNone, {files[1]});
            SubmitPaths(application, kActionNone, {files[2]});
        }
    };
    SubmitPaths(application, kActionNone, {files[0]});
    RunRequestCycleOnce(application);
    // One request is prepared per cycle; the others wait their turn.
    EXPECT_EQ(application.jobs.Count(), 1u);
    EXPECT_EQ(application.requests.WaitingCount(), 2u);
    EXPECT_TRUE(ApplicationIsBusy(application));
    for (int cycle = 0; cycle < 3; ++cycle) {
        RunJobCycleOnce(application, nullptr);
        RunRequestCycleOnce(application);
    }
    RunJobCycleOnce(application, nullptr);
    EXPECT_EQ(prepared, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_TRUE(PathExists(JoinPath(root, std::string(name) + ".ZRK"))) << name;
    }
    RunJobCycleOnce(application, nullptr);
    EXPECT_FALSE(ApplicationIsBusy(application));
}

TEST_F(CyclesTest, ACancelledPreparationLeavesTheRequestsThatArrivedMeanwhile) {
    std::string file = JoinPath(root, "a.txt");
    WriteWholeFile(file, "x");
    std::string later = JoinPath(root, "later.txt");
    WriteWholeFile(later, "y");
    host.setupArc = 1;
    host.dialog = [&](int, JobRequest& request, int pass) {
        if (pass == 1) {
            SubmitPaths(application, kActionNone, {later});
            request.action = kActionNone;  // the first one is cancelled
        }
    };
    SubmitPaths(application, kActionNone, {file});
    RunRequestCycleOnce(application);
    EXPECT_EQ(application.requests.WaitingCount(), 1u);
    RunJobCycleOnce(application, nullptr);  // the cancelled job, dropped
    RunRequestCycleOnce(application);
    RunJobCycleOnce(application, nullptr);
    RunJobCycleOnce(application, nullptr);
    EXPECT_FALSE(ApplicationIsBusy(application));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(PathExists(JoinPath(root, "a.ZRK")));
    EXPECT_TRUE(PathExists(JoinPath(root, "later.ZRK")));
}

TEST_F(CyclesTest, CancelAsksOnlyWhileAJobRuns) {
    AskToCancelRunningJob(application);
    EXPECT_TRUE(host.messages.empty());
    application.jobs.Append(Named(kActionNone, "cancelled request"));
    RunJobCycleOnce(application, nullptr);  // dropped at once
    AskToCancelRunningJob(application);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(CyclesTest, AutoCloseOnlyAfterACommandLineStartAndWhenIdle) {
    host.autoClose = 1;
    RunRequestCycleOnce(application);
    EXPECT_EQ(host.closeRequests, 0);  // started without arguments
    application.startedWithCommandLine = 1;
    application.jobs.Append(Named(kActionNone, "pending"));
    RunRequestCycleOnce(application);
    EXPECT_EQ(host.closeRequests, 0);  // a job is waiting
    RunJobCycleOnce(application, nullptr);
    RunRequestCycleOnce(application);
    EXPECT_EQ(host.closeRequests, 0);  // jobBusy holds until the next job cycle
    RunJobCycleOnce(application, nullptr);
    RunRequestCycleOnce(application);
    EXPECT_EQ(host.closeRequests, 1);
    host.autoClose = 0;
    RunRequestCycleOnce(application);
    EXPECT_EQ(host.closeRequests, 1);
}

#ifdef _WIN32
static void IdleJobThread(void*) { SleepMilliseconds(1); }

// A priority outside 0..2 found in the registry runs the job at normal.
TEST_F(CyclesTest, JobRunsAtThePriorityItCarries) {
    WorkerThread thread;
    ASSERT_TRUE(thread.Start(IdleJobThread));
    for (int priority : {2, 1, 7, 0, -3}) {
        JobRequest carried = Named(kActionNone, "carried");
        carried.priority = priority;
        application.jobs.Append(carried);
        RunJobCycleOnce(application, &thread);
        int expected = priority == 1 ? -1 : priority == 2 ? -2 : 0;
        EXPECT_EQ(thread.GetPriority(), expected) << priority;
    }
    thread.Stop();
}
#endif

TEST_F(CyclesTest, JobCycleClearsTheProgressCounters) {
    TheProgressCounters().Store(1, 2, 3, 4);
    RunJobCycleOnce(application, nullptr);
    EXPECT_EQ(TheProgressCounters().Done(), 0u);
    EXPECT_EQ(TheProgressCounters().Total(), 0u);
}

static void IdleFrame(void*) { SleepMilliseconds(1); }

// The threads run the whole road by themselves.
TEST_F(CyclesTest, WorkerThreadsRunASubmittedRequest) {
    std::string file = JoinPath(root, "threaded.txt");
    WriteWholeFile(file, std::string(20000, 't'));
    host.priority = 2;
    ASSERT_TRUE(StartWorkerThreads(application, IdleFrame, nullptr));
    SubmitPaths(application, kActionNone, {file});
    for (int i = 0; i < 3000 && (ApplicationIsBusy(application) || !PathExists(JoinPath(root, "threaded.ZRK"))); ++i) {
        SleepMilliseconds(5);
    }
    PauseWorkerThreads(application);
#ifdef _WIN32
    EXPECT_EQ(application.jobThread.GetPriority(), -2);  // lowest, from "Priority" 2
#endif
    EXPECT_TRUE(PathExists(JoinPath(root, "threaded.ZRK")));
    EXPECT_FALSE(ApplicationIsBusy(application));
    EXPECT_TRUE(host.messages.empty());
}
