// The system's listing of what a path pattern or a folder holds, item by
// item in the order the file system returns them, each as a FileEntry with
// the item's own name (no folder part). The walk (directory_walk.cpp) and the
// path lookups are written once over this; the Windows and POSIX files
// provide it.
#pragma once

#include <string>
#include <vector>

#include "platform/directory_walk.h"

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
    // cannot be listed (Failure() then tells why) or holds nothing.
    bool OpenFolder(const std::string& folder, FileEntry* first);
    // Why the last Open failed, in words; empty when it failed only because
    // nothing was there to list.
    const std::string& Failure() const { return failure_; }
    // Items the listing leaves out (POSIX: links, devices, pipes, sockets,
    // names holding a backslash) are appended here from now on, with their
    // reason; without it they are left out silently.
    void ReportSkippedTo(std::vector<WalkProblem>* skipped) { skipped_ = skipped; }
    // The next item, or false at the end of the listing.
    bool Next(FileEntry* item);
    void Close();

private:
    bool OpenStream(const std::string& folder);  // POSIX

    void* handle_;         // the system's search handle or folder stream
    std::string pattern_;  // POSIX: the name pattern items must match ("" for all)
    std::string folder_;   // POSIX: the folder being listed, for naming skipped items
    std::string failure_;
    std::vector<WalkProblem>* skipped_ = nullptr;
};

// Creates one folder (its parent must exist). True on success.
bool CreateSingleFolder(const std::string& fullPath);
// Whether a full path names an existing file or folder, and its attributes.
bool LookUpPath(const std::string& fullPath, uint32_t* attributes);
// The longest full path the system's file calls take (Windows: the ANSI
// calls' limit, which Windows 95 cannot lift), in bytes.
size_t LongestSystemPath();
// The longest name (one component) that `folder` may hold.
size_t LongestNameIn(const std::string& folder);
