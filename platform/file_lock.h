// Exclusive locks on files that other processes see: on this machine and,
// through a shared folder whose server keeps locks, on other machines too.
// POSIX: flock on an open descriptor (Linux hands it to NFS and SMB servers
// as a lock on the whole file); Windows: the file held open with no sharing,
// which every Windows version and every SMB server enforces. A lock lasts
// until it is released or its process ends, however that ends; it does not
// stop anyone who does not ask for it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_stream.h"

enum LockOutcome {
    kLockTaken,
    kLockBusy,         // another holder has it
    kLockFailed,       // the file cannot be opened or created (noted for LastFileFailure)
    kLockUnsupported,  // the file is open, but its file system keeps no locks
};

// One file held open under an exclusive lock. A link at the path is never
// followed, and only a regular file is ever locked.
class FileLock {
public:
    FileLock();
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock without waiting. With `create`, a missing file is
    // created first and *created says so; otherwise only an existing file
    // is locked. POSIX: when the holder before removed the file between
    // opening and locking, the file now at the path is locked instead.
    LockOutcome TryLock(const std::string& path, bool create, bool* created = nullptr);
    bool Held() const;
    const std::string& Path() const { return path_; }
    // The first bytes of the locked file (fewer when it is shorter).
    uint32_t ReadStart(void* buffer, uint32_t count) { return ReadAt(0, buffer, count); }
    // The locked file's bytes from `offset` on (fewer at its end).
    uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t count);
    // Writes `count` bytes at the start of the locked file.
    bool WriteStart(const void* buffer, uint32_t count);
    // Deletes the locked file while no other process can have taken its
    // lock, then releases it. False when the file stays (it is released
    // all the same).
    bool RemoveAndRelease();
    void Release();

private:
    std::string path_;
    FileStream::Handle handle_;
};

// Locks a file this process has just created and is writing, so that
// others can tell that its writer still lives. Windows: the file's share
// mode (others may only read) already keeps every other writer and deleter
// out, so nothing more is done there.
bool LockOpenFile(FileStream& file);
