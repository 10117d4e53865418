// The progress bar of zrk on standard error: percent, bytes and rate, drawn
// over itself at most ten times a second; silent when not enabled.
#pragma once

#include <chrono>
#include <cstdint>

class ProgressBar {
public:
    explicit ProgressBar(bool enabled) : enabled_(enabled) {}
    void Start();
    void Update(uint64_t done, uint64_t total);
    // Clears the bar so that the next line starts clean.
    void Clear();

private:
    typedef std::chrono::steady_clock Clock;
    bool enabled_;
    bool shown_ = false;
    Clock::time_point started_;
    Clock::time_point lastDrawn_;
};

// "12.3 MiB" and the like.
void FormatByteCount(uint64_t bytes, char* text, size_t size);
