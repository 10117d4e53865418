// The directory walk: the items a selection names, each with its name
// relative to the folder holding the selection ("\"-separated, the
// archive's form), size, attributes and time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One item found by the directory walk.
struct FileEntry {
    std::string name;            // relative to the folder holding the selection, "\"-separated
    uint32_t attributes = 0;     // Windows attribute bits (0x10 folder, 0x01 read-only, ...)
    uint64_t size = 0;
    uint64_t lastWriteTime = 0;  // FILETIME: 100 ns units since 1601-01-01 UTC
};

// Something the walk met but could not take: a folder it cannot list, a path
// too long for the system's calls, or (POSIX) an item that is not a regular
// file or folder. The walk reports each one and goes on with the rest.
struct WalkProblem {
    std::string path;    // the item's full path on disk
    std::string reason;  // why it was left out, in words
};

// A selection whose last component is "." or ".." (dir/., ..) names a
// folder whose contents are selected, each under its own name.
bool SelectsFolderContents(const std::string& path);
// The walk. Items it cannot take are appended to `problems` when it is given.
int CollectMatches(const std::string& pattern, std::vector<FileEntry>& list,
                   std::vector<WalkProblem>* problems = nullptr);
int CollectFiles(const std::string& folder, const std::string& prefix, std::vector<FileEntry>& list,
                 std::vector<WalkProblem>* problems = nullptr);
