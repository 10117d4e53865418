/*
 * Runs real worker threads and checks WorkerThread from the outside, through probes whose atomic
 * counters are written by the callback and read by the test thread. The usual path is Start, which
 * leaves the thread paused, then Resume, Pause and Stop, and the object can be started again after
 * Stop or Terminate. To show that nothing runs any more, a case samples a counter, sleeps some
 * milliseconds and samples it again. Waits for progress have no time limit, so a stuck worker
 * hangs the test instead of failing it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/system_thread.h"
#include "platform/worker_thread.h"

// Counts the callback calls and can hold the worker inside one call until
// the test lets it go.
struct CycleProbe {
    std::atomic<int> calls{0};
    std::atomic<int> inside{0};
    std::atomic<int> hold{0};
    std::atomic<int> held{0};  // a call is waiting for hold to drop

    // Raises inside before anything else and drops it last, after calls has been counted, so a
    // test that reads inside as 0 after Pause also sees the finished call in calls.
    static void Cycle(void* argument) {
        CycleProbe* probe = static_cast<CycleProbe*>(argument);
        probe->inside.store(1);
        if (probe->hold.load() != 0) {
            probe->held.store(1);
            while (probe->hold.load() != 0) SleepMilliseconds(1);
            probe->held.store(0);
        }
        probe->calls.fetch_add(1);
        probe->inside.store(0);
    }
};

// Returns from its first call, then spins without sleeping from the second
// on, until released: only a kill takes the thread out of there.
struct SpinProbe {
    std::atomic<int> calls{0};
    std::atomic<long> spins{0};
    std::atomic<int> release{0};

    static void Cycle(void* argument) {
        SpinProbe* probe = static_cast<SpinProbe*>(argument);
        // fetch_add returns the old value: the first call gets 0 and returns, which lets Resume
        // see a completed call; the second gets 1 and goes on to spin.
        if (probe->calls.fetch_add(1) == 0) return;
        while (probe->release.load() == 0) probe->spins.fetch_add(1);
    }
};

class WorkerThreadTest : public ::testing::Test {
protected:
    void StartProbe() {
        // The argument is set before the thread exists, and the thread starts paused, so no call
        // can run with another argument.
        worker.SetCallbackArgument(&probe);
        ASSERT_EQ(worker.Start(&CycleProbe::Cycle), 1);
    }

    // Declared before worker, so it is destroyed after it: the thread's argument points here.
    CycleProbe probe;
    WorkerThread worker;
};

TEST_F(WorkerThreadTest, NewObjectHasNoThreadAndIsPaused) {
    EXPECT_FALSE(worker.HasThread());
    EXPECT_EQ(worker.IsRunning(), 0);
    EXPECT_EQ(worker.IsPauseRequested(), 1);
}

TEST_F(WorkerThreadTest, StartLaunchesPausedThread) {
    StartProbe();
    EXPECT_TRUE(worker.HasThread());
    EXPECT_EQ(worker.IsRunning(), 1);
    EXPECT_EQ(worker.IsPauseRequested(), 1);
    SleepMilliseconds(20);
    EXPECT_EQ(probe.calls.load(), 0);  // paused: the callback is not called
}

TEST_F(WorkerThreadTest, ResumeReturnsAfterOneCompletedCall) {
    StartProbe();
    ASSERT_EQ(worker.Resume(), 1);
    EXPECT_GE(probe.calls.load(), 1);
    EXPECT_EQ(worker.IsPauseRequested(), 0);
}

TEST_F(WorkerThreadTest, PauseStopsCallsAndWaitsForTheCurrentOne) {
    StartProbe();
    ASSERT_EQ(worker.Resume(), 1);
    ASSERT_EQ(worker.Pause(), 1);
    // calls is sampled only once no call is inside; a call still running would raise it later and
    // look like a new one.
    EXPECT_EQ(probe.inside.load(), 0);
    int callsAfterPause = probe.calls.load();
    SleepMilliseconds(30);
    EXPECT_EQ(probe.calls.load(), callsAfterPause);
}

TEST_F(WorkerThreadTest, PauseWaitsWhileACallIsHeld) {
    StartProbe();
    ASSERT_EQ(worker.Resume(), 1);
    probe.hold.store(1);
    // Wait for a call that really is held: one that had passed the hold
    // check before it was raised would end on its own.
    while (probe.held.load() == 0) SleepMilliseconds(1);
    // Pause blocks this thread while the call is held, so a second thread has to drop hold.
    std::thread releaser([this] {
        SleepMilliseconds(50);
        probe.hold.store(0);
    });
    ASSERT_EQ(worker.Pause(), 1);
    // Pause came back only after the held call had ended.
    EXPECT_EQ(probe.hold.load(), 0);
    EXPECT_EQ(probe.inside.load(), 0);
    releaser.join();
}

TEST_F(WorkerThreadTest, ResumeAgainAfterPause) {
    StartProbe();
    ASSERT_EQ(worker.Resume(), 1);
    ASSERT_EQ(worker.Pause(), 1);
    int before = probe.calls.load();
    ASSERT_EQ(worker.Resume(), 1);
    // The count goes on from the first run, so a finished call shows as a rise over before, not as
    // a fixed number.
    EXPECT_GT(probe.calls.load(), before);
}

TEST_F(WorkerThreadTest, StartOnRunningObjectFailsAndKeepsTheThread) {
    StartProbe();
    ASSERT_EQ(worker.Resume(), 1);
    EXPECT_EQ(worker.Start(&CycleProbe::Cycle), 0);
    EXPECT_EQ(worker.Launch(), 0);
    // The running thread was left alone: still working.
    EXPECT_EQ(worker.IsRunning(), 1);
    EXPECT_EQ(worker.IsPauseRequested(), 0);
    int before = probe.calls.load();
    while (probe.calls.load() == before) SleepMilliseconds(1);
}

// Launch starts a thread without giving it a callback. The refused Resume must leave the thread
// alive and still paused.
TEST_F(WorkerThreadTest, ResumeWithoutCallbackFails) {
    ASSERT_EQ(worker.Launch(), 1);
    EXPECT_EQ(worker.Resume(), 0);
    EXPECT_EQ(worker.IsPauseRequested(), 1);
    EXPECT_EQ(worker.IsRunning(), 1);
}

TEST_F(WorkerThreadTest, PauseWithoutThreadReturnsAtOnce) {
    EXPECT_EQ(worker.Pause(), 1);
    EXPECT_FALSE(worker.HasThread());
}

TEST_F(WorkerThreadTest, StopOnObjectWithoutThreadSucceeds) {
    EXPECT_EQ(worker.Stop(), 1);
    EXPECT_FALSE(worker.HasThread());
}

TEST_F(WorkerThreadTest, StopEndsPausedThreadAndResetsTheObject) {
    StartProbe();
    ASSERT_EQ(worker.Resume(), 1);
    ASSERT_EQ(worker.Pause(), 1);
    ASSERT_EQ(worker.Stop(), 1);
    EXPECT_FALSE(worker.HasThread());
    EXPECT_EQ(worker.IsRunning(), 0);
    EXPECT_EQ(worker.IsPauseRequested(), 1);
    // Reset dropped the callback.
    EXPECT_EQ(worker.Resume(), 0);
}

// Stop is called without a Pause first, so it has to end the running call itself before the thread
// goes.
TEST_F(WorkerThreadTest, StopWhileWorkingWaitsForTheCallToEnd) {
    StartProbe();
    ASSERT_EQ(worker.Resume(), 1);
    ASSERT_EQ(worker.Stop(), 1);
    EXPECT_EQ(probe.inside.load(), 0);
    int calls = probe.calls.load();
    SleepMilliseconds(20);
    EXPECT_EQ(probe.calls.load(), calls);
}

TEST_F(WorkerThreadTest, RestartAfterStop) {
    for (int round = 0; round < 3; ++round) {
        // Sets argument and callback again in each round, since Stop drops the callback. The probe
        // is not cleared, so calls adds up over the rounds.
        StartProbe();
        int before = probe.calls.load();
        ASSERT_EQ(worker.Resume(), 1) << "round " << round;
        EXPECT_GT(probe.calls.load(), before);
        ASSERT_EQ(worker.Stop(), 1);
    }
}

TEST_F(WorkerThreadTest, TerminateKillsABusyThreadAndAllowsRestart) {
    SpinProbe spin;
    worker.SetCallbackArgument(&spin);
    ASSERT_EQ(worker.Start(&SpinProbe::Cycle), 1);
    ASSERT_EQ(worker.Resume(), 1);
    while (spin.spins.load() == 0) SleepMilliseconds(1);

    ASSERT_EQ(worker.Terminate(), 1);
    EXPECT_FALSE(worker.HasThread());
    EXPECT_EQ(worker.IsRunning(), 0);
    EXPECT_EQ(worker.IsPauseRequested(), 1);
    SleepMilliseconds(10);
    // Two equal samples 30 ms apart mean the loop is dead, as a living one adds to spins without a
    // break.
    long spinsAfterKill = spin.spins.load();
    SleepMilliseconds(30);
    EXPECT_EQ(spin.spins.load(), spinsAfterKill) << "the killed thread still runs";
    spin.release.store(1);  // lets a thread that survived the kill finish

    // Points the worker back at the fixture's probe; spin is local and is gone before worker is
    // destroyed.
    StartProbe();
    EXPECT_EQ(worker.Resume(), 1);
    EXPECT_GE(probe.calls.load(), 1);
}

TEST_F(WorkerThreadTest, TerminateWithoutThreadSucceeds) {
    EXPECT_EQ(worker.Terminate(), 1);
    EXPECT_FALSE(worker.HasThread());
}

TEST_F(WorkerThreadTest, PriorityOfTheThread) {
    StartProbe();
    int priority = worker.GetPriority();
    // Sets the priority the thread already has, so the case needs no right to raise it.
    EXPECT_NE(worker.SetPriority(priority), 0);
    EXPECT_EQ(worker.GetPriority(), priority);
}

TEST(ProcessorCountTest, AtLeastOne) { EXPECT_GE(GetProcessorCount(), 1u); }
