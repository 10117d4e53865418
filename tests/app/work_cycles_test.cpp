// The queue, the job list and the cycles: order of work, the busy test,
// requests discarded during a preparation, AutoClose, priorities.
#include <gtest/gtest.h>

#include "app/progress_model.h"
#include "app/work_cycles.h"
#include "platform/paths.h"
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
    queue.DiscardWaitingAndIdle();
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
        root = MakeTemporaryFolder();
        application.host = &host;
    }
    void TearDown() override { RemoveTree(root); }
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

TEST_F(CyclesTest, RequestsArrivingDuringAPreparationAreDiscarded) {
    std::string file = JoinPath(root, "a.txt");
    WriteFile(file, "x");
    host.setupArc = 1;
    // While the dialog is open another request arrives.
    host.dialog = [this](int, JobRequest& request, int) {
        SubmitPaths(application, kActionNone, {request.paths[0]});
        request.action = kActionNone;  // and this one is cancelled
    };
    SubmitPaths(application, kActionNone, {file});
    RunRequestCycleOnce(application);
    EXPECT_EQ(application.requests.WaitingCount(), 0u);
    EXPECT_EQ(application.jobs.Count(), 1u);  // the cancelled job, dropped by the job cycle
    RunJobCycleOnce(application, nullptr);
    EXPECT_TRUE(ApplicationIsBusy(application));  // busy until the next job cycle starts
    RunJobCycleOnce(application, nullptr);
    EXPECT_FALSE(ApplicationIsBusy(application));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(PathExists(JoinPath(root, "a.ZRK")));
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
    WriteFile(file, std::string(20000, 't'));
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
