// Paths held as byte strings in the system's ANSI code page (Shift-JIS on the
// systems the program is written for). Every search for a separator, colon or
// dot skips the second byte of double-byte characters (FindLastChar).
//
// On Windows a path uses "\" and a drive is recognised by its colon. On POSIX
// the same functions take native paths with "/"; the walk still produces
// entry names separated by "\" (the archive's form), and NativeSeparators
// turns such a name into a native relative path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The code page's lead and trail bytes and FindLastChar.
#include "platform/path_syntax.h"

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

const uint32_t kAttributeReadOnly = 0x01;
const uint32_t kAttributeHidden = 0x02;
const uint32_t kAttributeSystem = 0x04;
const uint32_t kAttributeDirectory = 0x10;
const uint32_t kAttributeArchive = 0x20;
const uint32_t kAttributeNormal = 0x80;
const uint32_t kAttributeTemporary = 0x100;

#ifdef _WIN32
const char kPathSeparator = '\\';
#else
const char kPathSeparator = '/';
#endif

std::string GetModuleDirectory();
void InitBaseDirectory();
std::string GetBaseDirectory();
// For tests and tools that are not the executable whose folder should count.
void SetBaseDirectoryForTesting(const std::string& folder);

std::string JoinPath(const std::string& folder, const std::string& name);
std::string MakeFullPath(const std::string& path);
std::string ResolveLongPath(const std::string& path);
bool PathExists(const std::string& path);
int CreateDirectoryChain(const std::string& path);
// A selection whose last component is "." or ".." (dir/., ..) names a
// folder whose contents are selected, each under its own name.
bool SelectsFolderContents(const std::string& path);
// The walk. Items it cannot take are appended to `problems` when it is given.
int CollectMatches(const std::string& pattern, std::vector<FileEntry>& list,
                   std::vector<WalkProblem>* problems = nullptr);
int CollectFiles(const std::string& folder, const std::string& prefix, std::vector<FileEntry>& list,
                 std::vector<WalkProblem>* problems = nullptr);

// "\"-separated entry name -> native relative path (identity on Windows).
std::string NativeSeparators(const std::string& entryName);
