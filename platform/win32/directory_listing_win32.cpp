#include "platform/directory_listing.h"

#include <windows.h>

#include "platform/paths.h"

static void CopyFound(const WIN32_FIND_DATAA& found, FileEntry* item) {
    item->name = found.cFileName;
    item->attributes = found.dwFileAttributes;
    item->size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    item->lastWriteTime = (static_cast<uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) |
                          found.ftLastWriteTime.dwLowDateTime;
}

DirectoryListing::DirectoryListing() : handle_(INVALID_HANDLE_VALUE) {}

DirectoryListing::~DirectoryListing() { Close(); }

// The system's own words for an error code, with the number.
static std::string SystemErrorText(DWORD error) {
    char text[256] = {0};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  error, 0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' ')) {
        --length;
    }
    std::string words(text, length);
    return (words.empty() ? std::string("system error") : words) + " (error " + std::to_string(error) + ")";
}

bool DirectoryListing::OpenMatches(const std::string& pattern, FileEntry* first) {
    Close();
    failure_.clear();
    WIN32_FIND_DATAA found;
    handle_ = FindFirstFileA(pattern.c_str(), &found);
    if (handle_ == INVALID_HANDLE_VALUE) {
        // Nothing matching is no failure: a drive's root may hold nothing.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES) failure_ = SystemErrorText(error);
        return false;
    }
    CopyFound(found, first);
    return true;
}

bool DirectoryListing::OpenFolder(const std::string& folder, FileEntry* first) {
    return OpenMatches(JoinPath(folder, "*.*"), first);
}

bool DirectoryListing::Next(FileEntry* item) {
    if (handle_ == INVALID_HANDLE_VALUE) return false;
    WIN32_FIND_DATAA found;
    if (!FindNextFileA(handle_, &found)) return false;
    CopyFound(found, item);
    return true;
}

void DirectoryListing::Close() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}

size_t LongestSystemPath() { return MAX_PATH - 1; }

bool CreateSingleFolder(const std::string& fullPath) {
    return CreateDirectoryA(fullPath.c_str(), nullptr) != 0;
}

// The attribute lookup, not the find-first call: it also answers for a
// drive's root, a drive alone and a path ending in a separator.
bool LookUpPath(const std::string& fullPath, uint32_t* attributes) {
    const DWORD found = GetFileAttributesA(fullPath.c_str());
    if (found == INVALID_FILE_ATTRIBUTES) return false;
    *attributes = found;
    return true;
}

// The ANSI calls take names of at most 255 bytes on every Windows version.
size_t LongestNameIn(const std::string&) { return 255; }
