#include "cli/progress_bar.h"

#include <cstdio>

void FormatByteCount(uint64_t bytes, char* text, size_t size) {
    const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    while (value >= 1024.0 && unit < 4) {
        value /= 1024.0;
        ++unit;
    }
    if (unit == 0) {
        std::snprintf(text, size, "%llu B", static_cast<unsigned long long>(bytes));
    } else {
        std::snprintf(text, size, "%.1f %s", value, units[unit]);
    }
}

void ProgressBar::Start() {
    started_ = Clock::now();
    lastDrawn_ = started_ - std::chrono::seconds(1);
    lastPercent_ = -1;
}

void ProgressBar::Update(uint64_t done, uint64_t total) {
    // A total of 0 is no count at all (the engine reports one while it
    // reads a compressed directory): nothing to draw.
    if (!enabled_ || total == 0) return;
    // Done may pass total while the directory is compressed at the end.
    if (done > total) done = total;
    const int percent = static_cast<int>(done * 100 / total);
    // Drawn at most ten times a second, but a new percentage at the end is
    // always drawn, so the bar never stops short of where the work got.
    const Clock::time_point now = Clock::now();
    if (now - lastDrawn_ < std::chrono::milliseconds(100) && !(done == total && percent != lastPercent_)) return;
    lastDrawn_ = now;
    lastPercent_ = percent;
    const int filled = percent * 30 / 100;
    char bar[31];
    for (int i = 0; i < 30; ++i) bar[i] = i < filled ? '#' : '.';
    bar[30] = '\0';
    const double seconds = std::chrono::duration<double>(now - started_).count();
    char doneText[32], totalText[32], rateText[32];
    FormatByteCount(done, doneText, sizeof doneText);
    FormatByteCount(total, totalText, sizeof totalText);
    FormatByteCount(seconds > 0.05 ? static_cast<uint64_t>(done / seconds) : 0, rateText,
                    sizeof rateText);
    std::fprintf(stderr, "\r[%s] %3d%%  %s / %s  %s/s   ", bar, percent, doneText, totalText, rateText);
    std::fflush(stderr);
    shown_ = true;
}

void ProgressBar::Clear() {
    if (!shown_) return;
    std::fprintf(stderr, "\r%79s\r", "");
    std::fflush(stderr);
    shown_ = false;
}
