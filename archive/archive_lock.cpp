/*
 * Takes and drops the writer lock; ours_, settled in TryTake, decides whether Release also deletes
 * the file.
 */
#include "archive/archive_lock.h"

#include <cstring>

#include "archive/archive_output.h"

// What every lock file holds, for a user who finds one.
static const char kLockFileText[] =
    "Zirkonpack writer lock: the archive beside this file is being written.\n"
    "It is removed when writing ends.\n";
static const uint32_t kLockFileTextLength = sizeof kLockFileText - 1;

LockOutcome ArchiveWriterLock::TryTake(const std::string& archivePath) {
    // An earlier lock goes first, while ours_ still describes it.
    Release();
    lockPath_ = LockFileNameFor(archivePath);
    bool created = false;
    const LockOutcome outcome = lock_.TryLock(lockPath_, true, &created);
    if (outcome != kLockTaken) return outcome;
    if (created) {
        lock_.WriteStart(kLockFileText, kLockFileTextLength);
        ours_ = true;
    } else {
        char head[sizeof kLockFileText];
        const uint32_t got = lock_.ReadStart(head, kLockFileTextLength);
        // Decided while the lock is held; a shorter file, even an empty one, does not match and is
        // later released without removal.
        ours_ = got == kLockFileTextLength && std::memcmp(head, kLockFileText, got) == 0;
    }
    return kLockTaken;
}

void ArchiveWriterLock::Release() {
    // Lets the destructor run after an explicit Release without effect.
    if (!lock_.Held()) return;
    if (ours_) {
        lock_.RemoveAndRelease();
    } else {
        lock_.Release();
    }
    ours_ = false;
}
