// The system's listing of what a path pattern or a folder holds, item by
// item in the order the file system returns them, each as a FileEntry with
// the item's own name (no folder part). The walk (directory_walk.cpp) and the
// path lookups are written once over this; the Windows and POSIX files
// provide it.
#pragma once

#include <string>

#include "platform/paths.h"

class DirectoryListing {
public:
    DirectoryListing();
    ~DirectoryListing();
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    // What a file name or wildcard pattern matches (a folder named by the
    // pattern is one item, not its contents). False when nothing matches.
    bool OpenMatches(const std::string& pattern, FileEntry* first);
    // Every item of a folder, "." and ".." included. False when the folder
    // cannot be listed.
    bool OpenFolder(const std::string& folder, FileEntry* first);
    // The next item, or false at the end of the listing.
    bool Next(FileEntry* item);
    void Close();

private:
    void* handle_;         // the system's search handle or folder stream
    std::string pattern_;  // POSIX: the name pattern items must match ("" for all)
};

// Creates one folder (its parent must exist). True on success.
bool CreateSingleFolder(const std::string& fullPath);
// Whether a full path names an existing file or folder, and its attributes.
bool LookUpPath(const std::string& fullPath, uint32_t* attributes);
