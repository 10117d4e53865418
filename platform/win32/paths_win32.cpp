#include <windows.h>

#include "platform/directory_listing.h"
#include "platform/base_directory.h"
#include "platform/directory_walk.h"
#include "platform/path_syntax.h"
#include "platform/paths.h"
#include "platform/win32/program_path.h"

std::string GetModuleDirectory() {
    const std::string path = ProgramPath();
    int separator = FindLastChar(path, '\\');
    if (separator < 0) return path;
    return path.substr(0, static_cast<size_t>(separator));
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
