#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/base_directory.h"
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
// be written over it unasked). The name is taken literally: "[", "*" and "?"
// are ordinary characters of POSIX names, never a pattern here.
bool PathExists(const std::string& path) {
    struct stat facts;
    return lstat(MakeFullPath(path).c_str(), &facts) == 0;
}
