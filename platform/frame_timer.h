// Paces a drawing loop to a fixed number of frame slots per second. The slots
// of one second differ by at most 1 ms and add up to exactly 1000 ms; a late
// frame skips the slots it missed instead of catching them up.
//
// The slot arithmetic (BeginWait, FinishWait) uses no clock, so it can be
// checked without timing; Wait adds the clock and the sleeping.
#pragma once

#include <cstdint>

// Length in ms of slot n at fps slots per second:
// floor((n + 1) * 1000 / fps) - floor(n * 1000 / fps). 0 when fps is 0.
uint32_t FrameSlotLength(uint32_t frameIndex, uint32_t framesPerSecond);

class FrameTimer {
public:
    FrameTimer() = default;

    // last time = now, frame index = 0, lag = 0.
    void Reset();
    // Waits for the next frame slot and returns 1; returns 0 at once when the
    // rate is 0.
    int Wait();

    void SetFramesPerSecond(uint32_t framesPerSecond);
    uint32_t FramesPerSecond() const { return framesPerSecond_; }
    uint32_t FrameIndex() const { return frameIndex_; }
    uint32_t Lag() const { return lag_; }
    uint32_t LastTime() const { return lastTime_; }

    // One wait without the clock: BeginWait returns how many ms after the
    // last time the next slot is due and moves to the next frame; FinishWait
    // takes the time the wait ended, keeps the lateness beyond whole slots
    // and skips the slots already missed.
    uint32_t BeginWait();
    void FinishWait(uint32_t now, uint32_t due);
    // Sets the clock state directly (the clock-free arithmetic starts here).
    void ResetAt(uint32_t now);

private:
    void AdvanceFrame();

    uint32_t lastTime_ = 0;
    uint32_t framesPerSecond_ = 60;
    uint32_t frameIndex_ = 0;
    uint32_t lag_ = 0;
};
