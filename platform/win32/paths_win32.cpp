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

// The attribute lookup takes what the find-first call does not: a drive's
// root (C:\), a drive alone (C:) and paths ending in a separator. The find
// call stays for wildcard patterns, which exist when anything matches, and
// for names the lookup could not answer for (a file held open without
// sharing). A plain name the lookup did not find is not there: asking the
// find call as well would only search its folder again, which under Wine
// reads the whole folder, so that extracting thousands of files into one
// folder took time growing with the square of their number.
bool PathExists(const std::string& path) {
    const std::string full = MakeFullPath(path);
    if (GetFileAttributesA(full.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = GetLastError();
    // '*' and '?' are never the second byte of a double-byte character.
    const bool wildcard = full.find_first_of("*?") != std::string::npos;
    if (!wildcard && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)) return false;
    DirectoryListing listing;
    FileEntry found;
    return listing.OpenMatches(full, &found);
}
