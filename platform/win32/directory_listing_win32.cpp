#include "platform/directory_listing.h"

#include <windows.h>

static void CopyFound(const WIN32_FIND_DATAA& found, FileEntry* item) {
    item->name = found.cFileName;
    item->attributes = found.dwFileAttributes;
    item->size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    item->lastWriteTime = (static_cast<uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) |
                          found.ftLastWriteTime.dwLowDateTime;
}

DirectoryListing::DirectoryListing() : handle_(INVALID_HANDLE_VALUE) {}

DirectoryListing::~DirectoryListing() { Close(); }

bool DirectoryListing::OpenMatches(const std::string& pattern, FileEntry* first) {
    Close();
    WIN32_FIND_DATAA found;
    handle_ = FindFirstFileA(pattern.c_str(), &found);
    if (handle_ == INVALID_HANDLE_VALUE) return false;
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

bool CreateSingleFolder(const std::string& fullPath) {
    return CreateDirectoryA(fullPath.c_str(), nullptr) != 0;
}

bool LookUpPath(const std::string& fullPath, uint32_t* attributes) {
    DirectoryListing listing;
    FileEntry found;
    if (!listing.OpenMatches(fullPath, &found)) return false;
    *attributes = found.attributes;
    return true;
}
