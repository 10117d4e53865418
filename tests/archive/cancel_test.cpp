// The owner's control of a running Build or ExtractAll: a cancel stops the
// work at the next piece with kEventCancelled and leaves the disk as a user
// expects (no archive, the old one untouched; finished files kept, the one
// being written removed); a hold makes the engine wait where it is.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "archive/engine_setup.h"
#include "archive_test_support.h"
#include "platform/paths.h"
#include "platform/system_thread.h"

// Each test runs a real Build or ExtractAll in a scratch folder and then inspects the events and
// the disk. The engine is handed a pointer to an atomic control value, which either the test sets
// before the run or the progress callback changes once enough bytes are done. Script and log
// belong to the fixture and are shared by successive engines of a test, so event counts add up
// until the log is cleared. The whole set repeats for three levels, with one worker and with four.
static const uint64_t kTime = 132000000000000000ull;
static const uint32_t kMiB = 1048576;

// What the progress callback does to the control once the work has reached
// a number of bytes.
struct ControlScript {
    // Atomic because the hold test changes it from its own thread while the engine runs on
    // another.
    std::atomic<int> control{kControlRun};
    uint64_t atDone = 0;
    int setTo = kControlCancel;
    std::atomic<int> calls{0};
    std::atomic<bool> acted{false};
};
// The callback is a plain function and cannot capture the fixture, so it finds the script here.
// SetUp sets it and TearDown clears it; a controlled engine may run only between the two.
static ControlScript* g_script = nullptr;

static int ActOnProgress(uint32_t doneLow, uint32_t doneHigh, uint32_t, uint32_t, ArchiveEngine*) {
    ++g_script->calls;
    // The count arrives in two halves: high 1 and low 5 make 4294967301.
    const uint64_t done = (static_cast<uint64_t>(doneHigh) << 32) | doneLow;
    // Acts once, at the first call at or past atDone, so later calls cannot overwrite a value the
    // test has stored. A test that sets the control itself sets acted beforehand.
    if (!g_script->acted.load() && done >= g_script->atDone) {
        g_script->acted.store(true);
        g_script->control.store(g_script->setTo);
    }
    return 0;
}

struct CancelCase {
    int level;
    uint32_t workers;
};

class Cancel : public ::testing::TestWithParam<CancelCase> {
protected:
    void SetUp() override {
        g_script = &script;
        // One extension, so the archive stores them by name: small, big, last.
        MakeFile(scratch.At("src\\a-small.bin"), MakeData(DataKind::kMixed, 300000, 1), kTime);
        // This file has 3150728 bytes. In stored order it covers bytes 300000 to 3450728 of the
        // total, so the cancel points at 1048577, 1348576 and 2097152 all fall inside it.
        MakeFile(scratch.At("src\\b-big.bin"), MakeData(DataKind::kMixed, 3 * kMiB + 5000, 2), kTime);
        MakeFile(scratch.At("src\\c-last.bin"), MakeData(DataKind::kMixed, kMiB, 3), kTime);
    }
    void TearDown() override { g_script = nullptr; }

    // Hands the engine `options` at the case's level and worker count, and
    // callbacks that log; with `controlled`, the script acts on progress.
    void Prepare(ArchiveEngine& engine, EngineOptions options, bool controlled) {
        SetEngineLevel(options, GetParam().level);
        options.workerCount = GetParam().workers;
        EngineCallbacks callbacks = LoggingTo(log);
        if (controlled) {
            callbacks.control = &script.control;
            callbacks.progressCallback = ActOnProgress;
        }
        ASSERT_TRUE(ReadyEngine(engine, options, callbacks));
    }
    bool Build(const std::string& archive, bool controlled) {
        ArchiveEngine writer;
        Prepare(writer, PackOptions(scratch.At(archive), {scratch.At("src")}), controlled);
        return writer.Build();
    }
    bool Extract(const std::string& archive, const std::string& folder) {
        ArchiveEngine reader;
        CreateDirectoryChain(scratch.At(folder));
        Prepare(reader, UnpackOptions(scratch.At(archive), scratch.At(folder)), true);
        return reader.ExtractAll();
    }
    void ExpectOnlyTheCancelEvent() {
        EXPECT_EQ(log.Count(kEventCancelled), 1);
        for (uint32_t failure : {kEventSourceReadFailed, kEventArchiveWriteFailed, kEventArchiveReadFailed,
                                 kEventOutputWriteFailed}) {
            EXPECT_FALSE(log.Saw(failure)) << std::hex << failure;
        }
    }

    ScratchFolder scratch;
    EventLog log;
    ControlScript script;
};

TEST_P(Cancel, BuildLeavesNoArchiveAndNoTemporaryFile) {
    script.atDone = kMiB + 1;  // inside the big file
    EXPECT_FALSE(Build("new.zrk", true));
    ExpectOnlyTheCancelEvent();
    EXPECT_FALSE(PathExists(scratch.At("new.zrk")));
    EXPECT_EQ(LeftoversBelow(scratch.Path()), std::vector<std::string>());
}

TEST_P(Cancel, BuildKeepsTheArchiveItWasReplacing) {
    const std::string old = "the archive that was there";
    ASSERT_TRUE(WriteWholeFile(scratch.At("old.zrk"), old));
    script.atDone = 2 * kMiB;
    EXPECT_FALSE(Build("old.zrk", true));
    ExpectOnlyTheCancelEvent();
    EXPECT_TRUE(ReadWholeFile(scratch.At("old.zrk")) == Bytes(old.begin(), old.end()));
    EXPECT_EQ(LeftoversBelow(scratch.Path()), std::vector<std::string>());
}

TEST_P(Cancel, ExtractionKeepsFinishedFilesAndRemovesTheOneBeingWritten) {
    ASSERT_TRUE(Build("a.zrk", false));
    script.atDone = 300000 + kMiB;  // the small file is out, the big one half written
    EXPECT_FALSE(Extract("a.zrk", "out"));
    ExpectOnlyTheCancelEvent();
    EXPECT_TRUE(ReadWholeFile(scratch.At("out\\src\\a-small.bin")) == MakeData(DataKind::kMixed, 300000, 1));
    EXPECT_FALSE(PathExists(scratch.At("out\\src\\b-big.bin")));
    EXPECT_FALSE(PathExists(scratch.At("out\\src\\c-last.bin")));
}

TEST_P(Cancel, ACancelBeforeTheStartWritesNothing) {
    ASSERT_TRUE(Build("a.zrk", false));
    script.control.store(kControlCancel);
    script.acted.store(true);
    EXPECT_FALSE(Build("b.zrk", true));
    EXPECT_FALSE(PathExists(scratch.At("b.zrk")));
    EXPECT_FALSE(Extract("a.zrk", "out"));
    EXPECT_EQ(log.Count(kEventCancelled), 2);
    EXPECT_TRUE(ListEverything(scratch.At("out")).empty());
    EXPECT_EQ(LeftoversBelow(scratch.Path()), std::vector<std::string>());
}

// A cancel that comes with the last piece's progress ends the work like any
// other: the engine stops there, reports it, and returns.
TEST_P(Cancel, ACancelAtTheLastPieceEndsTheWork) {
    ASSERT_TRUE(Build("a.zrk", false));
    script.atDone = 300000 + 3 * kMiB + 5000 + kMiB;
    EXPECT_FALSE(Extract("a.zrk", "out"));
    ExpectOnlyTheCancelEvent();
    EXPECT_EQ(LeftoversBelow(scratch.Path()), std::vector<std::string>());
    script.acted.store(false);
    script.control.store(kControlRun);
    log.Clear();
    EXPECT_FALSE(Build("b.zrk", true));
    ExpectOnlyTheCancelEvent();
    EXPECT_FALSE(PathExists(scratch.At("b.zrk")));
    EXPECT_EQ(LeftoversBelow(scratch.Path()), std::vector<std::string>());
}

// Held from the start: nothing happens until the owner lets it run on (the
// archive then comes out whole) or cancels it.
TEST_P(Cancel, HoldWaitsThenRunsOnOrCancels) {
    for (int release : {kControlRun, kControlCancel}) {
        script.control.store(kControlHold);
        script.acted.store(true);
        script.calls.store(0);
        log.Clear();
        bool built = false;
        std::thread worker([&] { built = Build(release == kControlRun ? "held.zrk" : "never.zrk", true); });
        SleepMilliseconds(50);
        EXPECT_EQ(script.calls.load(), 0) << "the engine went on while held";
        script.control.store(release);
        worker.join();
        EXPECT_EQ(built, release == kControlRun);
        EXPECT_EQ(log.Saw(kEventCancelled), release == kControlCancel);
    }
    EXPECT_FALSE(PathExists(scratch.At("never.zrk")));
    EXPECT_EQ(LeftoversBelow(scratch.Path()), std::vector<std::string>());
    script.control.store(kControlRun);
    ASSERT_TRUE(Extract("held.zrk", "check"));
    EXPECT_TRUE(ReadWholeFile(scratch.At("check\\src\\b-big.bin")) == MakeData(DataKind::kMixed, 3 * kMiB + 5000, 2));
}

INSTANTIATE_TEST_SUITE_P(LevelsAndWorkers, Cancel,
                         ::testing::Values(CancelCase{0, 1}, CancelCase{1, 1}, CancelCase{2, 1},
                                           CancelCase{0, 4}, CancelCase{1, 4}, CancelCase{2, 4}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) {
                             // Gives names such as Level2Workers4; test names may hold only
                             // letters, digits and underscores.
                             return "Level" + std::to_string(info.param.level) + "Workers" +
                                    std::to_string(info.param.workers);
                         });
