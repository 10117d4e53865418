#include <windows.h>

#include "platform/directory_listing.h"
#include "platform/paths.h"

std::string GetModuleDirectory() {
    char path[260];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    if (length >= sizeof(path)) length = sizeof(path) - 1;  // cut short: still zero-terminated
    path[length] = 0;
    int separator = FindLastChar(path, '\\');
    if (separator < 0) return path;
    return std::string(path, static_cast<size_t>(separator));
}

bool PathExists(const std::string& path) {
    DirectoryListing listing;
    FileEntry found;
    return listing.OpenMatches(MakeFullPath(path), &found);
}
