#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/directory_listing.h"
#include "platform/paths.h"

std::string GetModuleDirectory() {
    std::vector<char> path(4096);
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return std::string();
    std::string full(path.data(), static_cast<size_t>(length));
    size_t slash = full.rfind('/');
    if (slash == std::string::npos) return full;
    return full.substr(0, slash == 0 ? 1 : slash);
}

// lstat, so that a dangling symbolic link counts as existing (nothing should
// be written over it unasked); a wildcard pattern exists when it matches.
bool PathExists(const std::string& path) {
    std::string full = MakeFullPath(path);
    struct stat facts;
    if (lstat(full.c_str(), &facts) == 0) return true;
    DirectoryListing listing;
    FileEntry found;
    return listing.OpenMatches(full, &found);
}
