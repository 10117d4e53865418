// The progress bar of zrk on standard error: percent, bytes and rate, drawn
// over itself at most ten times a second (and once more when the work is
// complete), from 0 to 100 %; silent when not enabled, and while the total
// is not known.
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
    int lastPercent_ = -1;
};

// "12.3 MiB" and the like.
void FormatByteCount(uint64_t bytes, char* text, size_t size);
