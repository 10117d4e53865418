// File metadata on POSIX in the archive's terms. Of the Windows attribute
// bits only read-only has a counterpart, the write permission: a read-only
// file loses every write bit, a writable one gets its owner's back. A folder
// keeps its owner's write permission whatever the bit says, because the
// extractor sets a folder's attributes and must still create files in it;
// read-only only takes the write bits of group and others from a folder.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_info.h"
#include "platform/base_directory.h"
#include "platform/file_attributes.h"
#include "platform/posix/stat_translation.h"

// The access time left as it is and the last-write time, for futimens and
// utimensat.
static void WriteTimeOnly(uint64_t fileTime, struct timespec times[2]) {
    int64_t nanos = FileTimeToUnixNanos(fileTime);
    int64_t seconds = nanos / 1000000000;
    int64_t rest = nanos % 1000000000;
    if (rest < 0) {
        rest += 1000000000;
        --seconds;
    }
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;  // access time stays
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = static_cast<long>(rest);
}

bool SetFileLastWriteTime(FileStream& file, uint64_t fileTime) {
    struct timespec times[2];
    WriteTimeOnly(fileTime, times);
    return futimens(file.GetHandle(), times) == 0;
}

bool SetFolderLastWriteTime(const std::string& path, uint64_t fileTime) {
    struct timespec times[2];
    WriteTimeOnly(fileTime, times);
    return utimensat(AT_FDCWD, MakeFullPath(path).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool SetPathAttributes(const std::string& path, uint32_t attributes) {
    std::string full = MakeFullPath(path);
    struct stat facts;
    if (stat(full.c_str(), &facts) != 0) return false;
    mode_t permissions = facts.st_mode & 07777;
    bool readOnly = (attributes & kAttributeReadOnly) != 0;
    if (S_ISDIR(facts.st_mode)) {
        permissions = readOnly ? (permissions & ~(S_IWGRP | S_IWOTH)) : permissions;
        permissions |= S_IWUSR;
    } else {
        permissions = readOnly ? (permissions & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (permissions | S_IWUSR);
    }
    if (permissions == (facts.st_mode & 07777)) return true;
    return chmod(full.c_str(), permissions) == 0;
}

bool GetPathAttributes(const std::string& path, uint32_t* attributes) {
    struct stat facts;
    if (stat(MakeFullPath(path).c_str(), &facts) != 0) return false;
    *attributes = AttributesFromStat(facts);
    return true;
}

bool RemoveFile(const std::string& path) {
    const std::string full = MakeFullPath(path);
    struct stat facts;
    if (lstat(full.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode)) return false;
    return unlink(full.c_str()) == 0;
}

PathKind GetPathKind(const std::string& path) {
    struct stat facts;
    if (lstat(MakeFullPath(path).c_str(), &facts) != 0) return kPathMissing;
    if (S_ISREG(facts.st_mode)) return kPathFile;
    if (S_ISDIR(facts.st_mode)) return kPathFolder;
    if (S_ISLNK(facts.st_mode)) return kPathLink;
    return kPathDevice;
}

bool IsSameFile(const std::string& first, const std::string& second) {
    struct stat a, b;
    if (stat(MakeFullPath(first).c_str(), &a) != 0 || stat(MakeFullPath(second).c_str(), &b) != 0) {
        return false;
    }
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
