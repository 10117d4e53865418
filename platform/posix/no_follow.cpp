/*
 * Walks the relative path one component at a time below the folder and stops at the first symbolic
 * link; the folder itself is not checked.
 */
#include "platform/no_follow.h"

#include <sys/stat.h>

#include "platform/base_directory.h"
#include "platform/paths.h"

bool PathCrossesLink(const std::string& folder, const std::string& relative) {
    std::string path = MakeFullPath(folder);
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        // Empty components are skipped: "a//b" checks a, then a/b.
        if (end > start) {
            path = JoinPath(path, relative.substr(start, end - start));
            struct stat info;
            // A component that does not exist has nothing below it either.
            if (lstat(path.c_str(), &info) != 0) return false;
            if (S_ISLNK(info.st_mode)) return true;
        }
        start = end + 1;
    }
    return false;
}
