#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/file_info.h"
#include "platform/file_replace.h"
#include "platform/base_directory.h"

// The superuser may write any file; a file without any write bit is still
// taken as read-only for it, as the Windows attribute is.
bool MayReplaceFile(const std::string& target) {
    const std::string full = MakeFullPath(target);
    struct stat facts;
    if (lstat(full.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return true;
    return access(full.c_str(), W_OK) == 0 && (facts.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// A move that never replaces anything; false when it did not move, with the
// system's error left (EEXIST: something is at `to`).
static bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // File systems that cannot move this way say so (EINVAL), as do older
    // kernels (ENOSYS): the checked replacing move below does it.
    if (errno == EINVAL || errno == ENOSYS) errno = EEXIST;
    return false;
#else
    (void)from;
    (void)to;
    errno = EEXIST;
    return false;
#endif
}

bool MoveFileOver(const std::string& finished, const std::string& target,
                  const std::function<std::string()>&) {
    const std::string from = MakeFullPath(finished);
    const std::string to = MakeFullPath(target);
    // Where nothing is at the target (a new file) one call moves it.
    if (MoveWithoutReplacing(from, to)) return true;
    if (errno != EEXIST) return false;
    // rename replaces whatever name it is given: a link, a device node, a
    // FIFO. Only a file, or nothing, may be replaced.
    const PathKind kind = GetPathKind(target);
    if (kind != kPathFile && kind != kPathMissing) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}
