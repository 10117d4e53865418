// Paths held as byte strings in the system's ANSI code page (Shift-JIS on the
// systems the program is written for). Every search for a separator, colon or
// dot skips the second byte of double-byte characters (FindLastChar).
//
// On Windows a path uses "\" and a drive is recognised by its colon. On POSIX
// the same functions take native paths with "/"; the walk still produces
// entry names separated by "\" (the archive's form), and NativeSeparators
// turns such a name into a native relative path.
#pragma once

#include <string>

#ifdef _WIN32
const char kPathSeparator = '\\';
#else
const char kPathSeparator = '/';
#endif

std::string JoinPath(const std::string& folder, const std::string& name);
std::string ResolveLongPath(const std::string& path);
bool PathExists(const std::string& path);
int CreateDirectoryChain(const std::string& path);
// "\"-separated entry name -> native relative path (identity on Windows).
std::string NativeSeparators(const std::string& entryName);
