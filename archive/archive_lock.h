// One writer per archive. Every run that writes an archive holds an
// exclusive lock on its lock file (archive_output.h names it) from before
// it reads the old archive until the new one is in place; another run, on
// this machine or on another one through a shared folder, finds the lock
// held and waits or gives up. The lock ends with its process, however that
// ends; the file itself is removed when its holder lets go, and a file left
// by a run that was killed is taken over by the next.
#pragma once

#include <string>

#include "platform/file_lock.h"

class ArchiveWriterLock {
public:
    ArchiveWriterLock() = default;
    ~ArchiveWriterLock() { Release(); }
    ArchiveWriterLock(const ArchiveWriterLock&) = delete;
    ArchiveWriterLock& operator=(const ArchiveWriterLock&) = delete;

    // Takes the lock of the archive at `archivePath` without waiting.
    LockOutcome TryTake(const std::string& archivePath);
    // The lock file, once TryTake has named it.
    const std::string& LockPath() const { return lockPath_; }
    // Lets go, removing the lock file when it is one of ours: one this run
    // made, or one that carries the text every lock file is given. A file
    // of the same name that someone else made is locked, never changed.
    void Release();

private:
    FileLock lock_;
    std::string lockPath_;
    bool ours_ = false;
};
