#include "platform/frame_timer.h"

#include "platform/millisecond_clock.h"
#include "platform/system_thread.h"

uint32_t FrameSlotLength(uint32_t frameIndex, uint32_t framesPerSecond) {
    if (framesPerSecond == 0) return 0;
    // 64-bit products: the 32-bit ones would overflow for indices past 4 million.
    uint64_t end = (uint64_t(frameIndex) + 1) * 1000 / framesPerSecond;
    uint64_t begin = uint64_t(frameIndex) * 1000 / framesPerSecond;
    return uint32_t(end - begin);
}

void FrameTimer::Reset() { ResetAt(MillisecondClock()); }

void FrameTimer::ResetAt(uint32_t now) {
    lastTime_ = now;
    frameIndex_ = 0;
    lag_ = 0;
}

void FrameTimer::SetFramesPerSecond(uint32_t framesPerSecond) {
    framesPerSecond_ = framesPerSecond;
    if (frameIndex_ >= framesPerSecond_) frameIndex_ = 0;
    lag_ = 0;
}

void FrameTimer::AdvanceFrame() {
    frameIndex_ += 1;
    if (frameIndex_ >= framesPerSecond_) frameIndex_ = 0;
}

uint32_t FrameTimer::BeginWait() {
    uint32_t slot = FrameSlotLength(frameIndex_, framesPerSecond_);
    uint32_t due = slot > lag_ ? slot - lag_ : 0;
    AdvanceFrame();
    return due;
}

void FrameTimer::FinishWait(uint32_t now, uint32_t due) {
    uint32_t elapsed = now - lastTime_;
    lag_ = elapsed > due ? elapsed - due : 0;
    // The slots of one whole second add up to 1000 ms and bring the index
    // back where it was, so whole seconds of lateness are dropped at once.
    lag_ %= 1000;
    for (;;) {
        uint32_t slot = FrameSlotLength(frameIndex_, framesPerSecond_);
        // Above 1000 frames per second some slots last 0 ms; they cannot be
        // missed, and skipping them would never end.
        if (slot == 0 || lag_ < slot) break;
        lag_ -= slot;
        AdvanceFrame();
    }
    lastTime_ = now;
}

int FrameTimer::Wait() {
    if (framesPerSecond_ == 0) return 0;
    uint32_t due = BeginWait();
    RaiseTimerResolution();
    uint32_t now;
    for (;;) {
        now = MillisecondClock();
        uint32_t elapsed = now - lastTime_;
        if (elapsed >= due) break;
        SleepMilliseconds(due - elapsed);
    }
    RestoreTimerResolution();
    FinishWait(now, due);
    return 1;
}
