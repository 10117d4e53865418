/*
 * Keeps the current entry's path under a lock and formats progress as short texts. The text
 * functions take all their values as arguments and touch no shared state, so the caller reads the
 * entry and the counters first.
 */
#include "app/job_status.h"

#include "app/request_naming.h"
#include "platform/path_syntax.h"

void CurrentEntry::Set(const std::string& path) {
    LockGuard guard(lock_);
    path_ = path;
}

std::string CurrentEntry::Get() {
    LockGuard guard(lock_);
    // The copy is made while the guard still holds the lock.
    return path_;
}

CurrentEntry& TheCurrentEntry() {
    static CurrentEntry entry;
    return entry;
}

int PercentDone(uint64_t done, uint64_t total) {
    if (total == 0) return 0;
    // Dividing as doubles avoids overflow from multiplying done by 100; 199 of 200 gives 99.
    const double percent = static_cast<double>(done) / static_cast<double>(total) * 100.0;
    if (percent >= 100.0) return 100;
    return static_cast<int>(percent);
}

static const char kProgramName[] = "Zirkonpack";
static const char kIdleTip[] = "ZRK";
static const char kCut[] = "...";

std::string MainWindowCaption(bool jobRunning, uint64_t done, uint64_t total) {
    if (!jobRunning) return kProgramName;
    return std::to_string(PercentDone(done, total)) + "% - " + kProgramName;
}

// The longest start of `text` of at most `limit` bytes that ends on a
// character boundary.
static std::string CutAtCharacter(const std::string& text, size_t limit) {
    size_t end = 0;
    while (end < text.size()) {
        // A lead byte that ends the text has no partner and counts as one byte.
        const size_t width = IsLeadByte(static_cast<uint8_t>(text[end])) && end + 1 < text.size() ? 2 : 1;
        if (end + width > limit) break;
        end += width;
    }
    return text.substr(0, end);
}

std::string TrayTipText(bool jobRunning, uint64_t done, uint64_t total, const std::string& entryPath,
                        size_t capacity) {
    // Without this, capacity - 1 would wrap to a huge value.
    if (capacity == 0) return std::string();
    const size_t room = capacity - 1;  // the zero byte
    if (!jobRunning) return CutAtCharacter(kIdleTip, room);
    std::string tip = std::to_string(PercentDone(done, total)) + "% ";
    const std::string name = FileNameOf(entryPath);
    if (tip.size() + name.size() <= room) return tip + name;
    const size_t cut = sizeof(kCut) - 1;
    // No room for the dots: the name is dropped, and the subtraction below cannot wrap.
    if (tip.size() + cut > room) return CutAtCharacter(tip, room);
    // With capacity 16, "42% " and the dots leave 8 bytes, so longname.txt becomes "42%
    // longname...".
    return tip + CutAtCharacter(name, room - tip.size() - cut) + kCut;
}
