// flock locks belong to the open file description, so two descriptors of one
// process exclude each other as two processes do. A lock file that its
// holder removes is checked after locking: a run that opened it just before
// the removal locks a file no longer at the path and tries again.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_failure.h"
#include "platform/file_lock.h"
#include "platform/base_directory.h"

FileLock::FileLock() : handle_(FileStream::InvalidHandle()) {}

FileLock::~FileLock() { Release(); }

bool FileLock::Held() const { return handle_ >= 0; }

static int OpenNoFollow(const std::string& full, int flags) {
    int descriptor;
    do {
        descriptor = open(full.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0666);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// Opens the file to lock: read and write when allowed (NFS grants an
// exclusive lock only to a writer), reading alone otherwise.
static int OpenForLock(const std::string& full, bool create, bool* created) {
    *created = false;
    if (create) {
        const int made = OpenNoFollow(full, O_RDWR | O_CREAT | O_EXCL);
        if (made >= 0 || errno != EEXIST) {
            *created = made >= 0;
            return made;
        }
    }
    const int descriptor = OpenNoFollow(full, O_RDWR);
    if (descriptor >= 0 || errno != EACCES) return descriptor;
    return OpenNoFollow(full, O_RDONLY);
}

static bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

LockOutcome FileLock::TryLock(const std::string& path, bool create, bool* created) {
    Release();
    bool made = false;
    if (created != nullptr) *created = false;
    const std::string full = MakeFullPath(path);
    // Each turn that finds the file replaced under it starts again; a file
    // replaced that often is someone's game, not a lock.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int descriptor = OpenForLock(full, create, &made);
        if (descriptor < 0) {
            NoteSystemFailure(errno);
            return kLockFailed;
        }
        struct stat opened, named;
        if (fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            close(descriptor);
            NoteSystemFailure(EACCES);
            return kLockFailed;
        }
        if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            close(descriptor);
            if (error == EWOULDBLOCK) return kLockBusy;
            if (error == ENOLCK || error == EOPNOTSUPP || error == EINVAL) {
                // A file made only to be locked goes again.
                if (made) unlink(full.c_str());
                return kLockUnsupported;
            }
            NoteSystemFailure(error);
            return kLockFailed;
        }
        if (lstat(full.c_str(), &named) == 0 && SameFile(opened, named)) {
            handle_ = descriptor;
            path_ = path;
            if (created != nullptr) *created = made;
            return kLockTaken;
        }
        close(descriptor);
        if (!create) {
            NoteSystemFailure(ENOENT);
            return kLockFailed;
        }
    }
    NoteSystemFailure(EBUSY);
    return kLockFailed;
}

uint32_t FileLock::ReadAt(uint64_t offset, void* buffer, uint32_t count) {
    if (!Held()) return 0;
    ssize_t done;
    do {
        done = pread(handle_, buffer, count, static_cast<off_t>(offset));
    } while (done < 0 && errno == EINTR);
    return done > 0 ? static_cast<uint32_t>(done) : 0;
}

bool FileLock::WriteStart(const void* buffer, uint32_t count) {
    if (!Held()) return false;
    ssize_t done;
    do {
        done = pwrite(handle_, buffer, count, 0);
    } while (done < 0 && errno == EINTR);
    return done == static_cast<ssize_t>(count);
}

bool FileLock::RemoveAndRelease() {
    if (!Held()) return false;
    const std::string full = MakeFullPath(path_);
    struct stat opened, named;
    // Only the locked file itself is removed, never one that took its name.
    const bool removed = fstat(handle_, &opened) == 0 && lstat(full.c_str(), &named) == 0 &&
                         SameFile(opened, named) && unlink(full.c_str()) == 0;
    Release();
    return removed;
}

void FileLock::Release() {
    if (handle_ >= 0) close(handle_);
    handle_ = FileStream::InvalidHandle();
    path_.clear();
}

bool LockOpenFile(FileStream& file) {
    const int descriptor = file.GetHandle();
    return descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0;
}
