// What the main window's caption and the tray icon's tip say about the work:
// the running job's percentage and the entry it is packing or unpacking.
// The job thread records the entry (OnEngineEvent); the window thread reads
// it with the ProgressCounters and turns both into texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/lock.h"

// The path of the entry the running job is on, as the engine named it.
class CurrentEntry {
public:
    void Set(const std::string& path);
    std::string Get();
    void Clear() { Set(std::string()); }

private:
    Lock lock_;
    std::string path_;
};

CurrentEntry& TheCurrentEntry();

// Whole per cent of done in total, cut towards zero: 0 when total is 0,
// never above 100 (done may pass total at the very end of a build).
int PercentDone(uint64_t done, uint64_t total);

// "42% - Zirkonpack" while a job runs, "Zirkonpack" when idle.
std::string MainWindowCaption(bool jobRunning, uint64_t done, uint64_t total);

// The tray tip: "ZRK" when idle; while a job runs, "42% " and the file name
// of the entry it is on, cut with "..." so that the tip and its zero byte
// fit in `capacity` bytes. Names are in the system code page; a double-byte
// character is never split.
std::string TrayTipText(bool jobRunning, uint64_t done, uint64_t total, const std::string& entryPath,
                        size_t capacity);
