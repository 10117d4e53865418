#include <cstdio>

#include "platform/file_info.h"
#include "platform/file_replace.h"
#include "platform/paths.h"

bool MayReplaceFile(const std::string&) { return true; }

bool MoveFileOver(const std::string& finished, const std::string& target, const std::string&) {
    // rename replaces whatever name it is given: a link, a device node, a
    // FIFO. Only a file, or nothing, may be replaced.
    const PathKind kind = GetPathKind(target);
    if (kind != kPathFile && kind != kPathMissing) return false;
    return std::rename(MakeFullPath(finished).c_str(), MakeFullPath(target).c_str()) == 0;
}
