/*
 * Walks a relative path below a folder one component at a time with lstat, stopping at the first
 * link, the first missing name or the last component. The starting folder itself is not examined.
 */
#include "platform/no_follow.h"

#include <sys/stat.h>

#include "platform/base_directory.h"
#include "platform/paths.h"

PathBelow LookBelow(const std::string& folder, const std::string& relative) {
    PathBelow found;
    std::string path = MakeFullPath(folder);
    bool foldersSoFar = true;
    size_t components = 0;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (end > start) {
            path = JoinPath(path, relative.substr(start, end - start));
            // Trailing slashes add no component: in "a/b//" only slashes follow b, so b is last.
            const bool last = relative.find_first_not_of('/', end) == std::string::npos;
            // Set before lstat, so it holds even when the last component is missing; a lone "a"
            // has no folder above it and gives false.
            if (last) found.folderSeen = components > 0 && foldersSoFar;
            ++components;
            struct stat info;
            // A component that does not exist has nothing below it either.
            if (lstat(path.c_str(), &info) != 0) return found;
            if (S_ISLNK(info.st_mode)) {
                found.crossesLink = true;
                return found;
            }
            if (last) {
                found.lastExists = true;
                found.lastIsFolder = S_ISDIR(info.st_mode);
                return found;
            }
            foldersSoFar = foldersSoFar && S_ISDIR(info.st_mode);
        }
        start = end + 1;
    }
    // Reached only when relative names no component, as "" or "//".
    return found;
}

bool PathCrossesLink(const std::string& folder, const std::string& relative) {
    return LookBelow(folder, relative).crossesLink;
}
