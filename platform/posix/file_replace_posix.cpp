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

bool MoveFileOver(const std::string& finished, const std::string& target,
                  const std::function<std::string()>&) {
    // rename replaces whatever name it is given: a link, a device node, a
    // FIFO. Only a file, or nothing, may be replaced.
    const PathKind kind = GetPathKind(target);
    if (kind != kPathFile && kind != kPathMissing) return false;
    return std::rename(MakeFullPath(finished).c_str(), MakeFullPath(target).c_str()) == 0;
}
