#include <gtest/gtest.h>

#include "platform/frame_timer.h"
#include "platform/millisecond_clock.h"

TEST(FrameSlotLengthTest, SixtyFramesAreSixteenOrSeventeenMsAndFillOneSecond) {
    uint32_t total = 0;
    int seventeens = 0;
    for (uint32_t n = 0; n < 60; ++n) {
        uint32_t slot = FrameSlotLength(n, 60);
        ASSERT_TRUE(slot == 16 || slot == 17) << "slot " << n << " is " << slot;
        if (slot == 17) ++seventeens;
        total += slot;
    }
    EXPECT_EQ(total, 1000u);
    EXPECT_EQ(seventeens, 40);
    EXPECT_EQ(FrameSlotLength(0, 60), 16u);
    EXPECT_EQ(FrameSlotLength(1, 60), 17u);
}

TEST(FrameSlotLengthTest, EveryRateFillsExactlyOneSecond) {
    for (uint32_t fps : {1u, 7u, 24u, 30u, 59u, 60u, 75u, 144u, 999u, 1000u, 1500u}) {
        uint32_t total = 0;
        for (uint32_t n = 0; n < fps; ++n) total += FrameSlotLength(n, fps);
        EXPECT_EQ(total, 1000u) << fps << " frames per second";
    }
}

TEST(FrameSlotLengthTest, ZeroRateHasEmptySlots) { EXPECT_EQ(FrameSlotLength(5, 0), 0u); }

class FrameTimerArithmetic : public ::testing::Test {
protected:
    // One Wait whose sleep ended at lastTime + due + late.
    void WaitEndingLate(uint32_t late) {
        uint32_t due = timer.BeginWait();
        timer.FinishWait(timer.LastTime() + due + late, due);
    }

    FrameTimer timer;
};

TEST_F(FrameTimerArithmetic, PunctualWaitsWalkTheSlotsOfOneSecond) {
    timer.ResetAt(5000);
    uint32_t elapsed = 0;
    for (uint32_t n = 0; n < 60; ++n) {
        uint32_t due = timer.BeginWait();
        EXPECT_EQ(due, FrameSlotLength(n, 60));
        timer.FinishWait(timer.LastTime() + due, due);
        elapsed += due;
        EXPECT_EQ(timer.Lag(), 0u);
    }
    EXPECT_EQ(elapsed, 1000u);
    EXPECT_EQ(timer.LastTime(), 6000u);
    EXPECT_EQ(timer.FrameIndex(), 0u);  // wrapped after 60 frames
}

TEST_F(FrameTimerArithmetic, LatenessShortensTheNextSlot) {
    timer.ResetAt(0);
    WaitEndingLate(5);  // frame 0 (16 ms) ended 5 ms late
    EXPECT_EQ(timer.FrameIndex(), 1u);
    EXPECT_EQ(timer.Lag(), 5u);
    EXPECT_EQ(timer.BeginWait(), 17u - 5u);  // frame 1 is 17 ms
}

TEST_F(FrameTimerArithmetic, MissedSlotsAreSkippedNotCaughtUp) {
    timer.ResetAt(0);
    // Frame 0 is due after 16 ms but the wait ended 45 ms late: the slots of
    // frames 1 (17 ms) and 2 (17 ms) were missed entirely, frame 3 (16 ms)
    // in part.
    WaitEndingLate(45);
    EXPECT_EQ(timer.FrameIndex(), 3u);
    EXPECT_EQ(timer.Lag(), 45u - 17u - 17u);
    EXPECT_EQ(timer.LastTime(), 61u);
    // Frame 3 is due once the rest of its slot has passed.
    EXPECT_EQ(timer.BeginWait(), 16u - 11u);
}

TEST_F(FrameTimerArithmetic, LatenessOfExactlyASlotSkipsIt) {
    timer.ResetAt(0);
    WaitEndingLate(17);  // frame 1 lasts 17 ms
    EXPECT_EQ(timer.FrameIndex(), 2u);
    EXPECT_EQ(timer.Lag(), 0u);
}

TEST_F(FrameTimerArithmetic, SkippingWrapsTheFrameIndex) {
    timer.ResetAt(0);
    for (int n = 0; n < 58; ++n) WaitEndingLate(0);
    EXPECT_EQ(timer.FrameIndex(), 58u);
    WaitEndingLate(17 + 16 + 3);  // frames 59 and 0 missed
    EXPECT_EQ(timer.FrameIndex(), 1u);
    EXPECT_EQ(timer.Lag(), 3u);
}

TEST_F(FrameTimerArithmetic, WholeSecondsOfDelayLeaveTheFrameWhereItWas) {
    timer.ResetAt(0);
    WaitEndingLate(3 * 1000 + 20);  // three seconds and 20 ms late
    // Three whole seconds bring the index back to frame 1; 20 ms more skip
    // frame 1 (17 ms) and leave 3 ms.
    EXPECT_EQ(timer.FrameIndex(), 2u);
    EXPECT_EQ(timer.Lag(), 3u);
}

TEST_F(FrameTimerArithmetic, ClockWrapDoesNotDisturbDifferences) {
    timer.ResetAt(0xFFFFFFF0u);
    uint32_t due = timer.BeginWait();
    timer.FinishWait(0xFFFFFFF0u + due + 2, due);  // wraps past zero
    EXPECT_EQ(timer.Lag(), 2u);
    EXPECT_EQ(timer.FrameIndex(), 1u);
}

TEST_F(FrameTimerArithmetic, RatesAboveOneThousandDoNotSkipForever) {
    timer.SetFramesPerSecond(2000);  // every other slot lasts 0 ms
    timer.ResetAt(0);
    WaitEndingLate(10);
    EXPECT_LT(timer.FrameIndex(), 2000u);
}

TEST(FrameTimerTest, ZeroRateReturnsAtOnce) {
    FrameTimer timer;
    timer.SetFramesPerSecond(0);
    timer.Reset();
    EXPECT_EQ(timer.Wait(), 0);
    EXPECT_EQ(timer.FrameIndex(), 0u);
}

TEST(FrameTimerTest, WaitAfterABusySpellSkipsTheMissedSlots) {
    FrameTimer timer;
    // As if the caller had been busy for 100 ms since the last frame.
    timer.ResetAt(MillisecondClock() - 100);
    ASSERT_EQ(timer.Wait(), 1);
    // 100 ms cover frames 0 to 5 (16 + 17 + 17 + 16 + 17 + 17 ms).
    EXPECT_GE(timer.FrameIndex(), 6u);
    EXPECT_LT(timer.Lag(), FrameSlotLength(timer.FrameIndex(), 60));
}

TEST(FrameTimerTest, WaitMovesToTheNextFrameAndTheClockForward) {
    FrameTimer timer;
    timer.Reset();
    uint32_t start = timer.LastTime();
    ASSERT_EQ(timer.Wait(), 1);
    EXPECT_NE(timer.FrameIndex(), 0u);
    // At least the first slot's due time has passed on the clock.
    EXPECT_GE(timer.LastTime() - start, FrameSlotLength(0, 60));
}
