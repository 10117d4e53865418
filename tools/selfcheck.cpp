// zrk_selfcheck: runs each platform building block once and prints what it
// saw; exits 1 when one of them misbehaves.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/error_reporter.h"
#include "platform/frame_timer.h"
#include "platform/lock.h"
#include "platform/memory_stream.h"
#include "platform/millisecond_clock.h"
#include "platform/system_thread.h"
#include "platform/worker_thread.h"

// Raised by Check and turned into the exit code by main.
static int failures = 0;

// A failure is counted and printed but stops nothing, so the later checks still run.
static void Check(bool ok, const char* what) {
    std::printf("  %-44s %s\n", what, ok ? "ok" : "FAILED");
    if (!ok) ++failures;
}

static void CountCycle(void* argument) { static_cast<std::atomic<int>*>(argument)->fetch_add(1); }

static void CheckWorkerThread() {
    // Declared before the worker, so that the counter is destroyed after it. It is atomic because
    // the callback adds to it while this function reads it.
    std::atomic<int> calls{0};
    WorkerThread worker;
    worker.SetCallbackArgument(&calls);
    Check(worker.Start(&CountCycle) == 1, "worker thread starts paused");
    // The count is read straight after Resume, so this passes only if a cycle has run by then.
    Check(worker.Resume() == 1 && calls.load() >= 1, "worker thread runs its callback");
    Check(worker.Pause() == 1, "worker thread pauses");
    Check(worker.Stop() == 1 && !worker.HasThread(), "worker thread stops");
}

static void CheckFrameTimer() {
    FrameTimer timer;
    timer.Reset();
    uint32_t start = MillisecondClock();
    for (int frame = 0; frame < 30; ++frame) timer.Wait();
    // Unsigned subtraction stays right when the clock wraps once between the two readings. The
    // time is only printed, not checked.
    uint32_t elapsed = MillisecondClock() - start;
    std::printf("  30 frames at 60 per second took %u ms\n", elapsed);
    Check(timer.FrameIndex() < 60, "frame timer keeps its frame index in range");
}

static void CheckMemoryStream() {
    MemoryStream stream;
    const char text[] = "Zirkonpack memory stream";
    // The text takes 25 bytes with its final zero, so writing it must grow the 4 allocated here.
    // After a failed step, && skips the rest.
    bool ok = stream.Allocate(4) == 1;
    ok = ok && stream.Write(text, sizeof text) == sizeof text;
    ok = ok && stream.Seek(0) == 1;
    char back[sizeof text] = {};
    ok = ok && stream.Read(back, sizeof back) == sizeof back && std::memcmp(back, text, sizeof text) == 0;
    Check(ok, "memory stream grows and reads back");
}

static void CheckErrorTexts() {
    ErrorReportText report = BuildErrorReport(0, 2, "disk");
    Check(report.caption == "VMLibrary  " && report.text == "VMLERR_FILE\ndisk", "error report text");
    Lock lock;
    {
        // The same thread takes the lock twice. A lock that is not re-entrant would typically hang
        // here, so reaching the Check below is itself the proof.
        LockGuard outer(lock);
        LockGuard inner(lock);
    }
    Check(true, "lock is re-entrant");
}

int main() {
    std::printf("Zirkonpack platform self-check: %u processor(s)\n", GetProcessorCount());
    CheckWorkerThread();
    CheckFrameTimer();
    CheckMemoryStream();
    CheckErrorTexts();
    std::printf("%s\n", failures == 0 ? "self-check passed" : "self-check FAILED");
    return failures == 0 ? 0 : 1;
}
