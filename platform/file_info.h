// File metadata in the archive's (Windows) terms: FILETIME values and the
// Windows attribute bits. On POSIX these are translated here and nowhere else.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_stream.h"

// Sets the last-write time of an open file; creation and access times stay.
bool SetFileLastWriteTime(FileStream& file, uint64_t fileTime);
// Sets the last-write time of a folder (path through MakeFullPath). False
// where the system cannot (Windows 95, 98 and Me open no folder for it).
bool SetFolderLastWriteTime(const std::string& path, uint64_t fileTime);
// Sets the attributes of a file or folder (path through MakeFullPath).
bool SetPathAttributes(const std::string& path, uint32_t attributes);
// Attributes of a path, or false when it does not exist.
bool GetPathAttributes(const std::string& path, uint32_t* attributes);
// Deletes a file, or a link itself, never a folder (path through
// MakeFullPath). True when it is gone.
bool RemoveFile(const std::string& path);
// What a path names. The last component is looked at itself: a symbolic
// link there is reported as a link, never followed.
enum PathKind {
    kPathMissing,  // nothing there, or nothing that can be looked at
    kPathFile,     // a regular file
    kPathFolder,
    kPathLink,     // a symbolic link (Windows: a file that is a reparse point)
    kPathDevice,   // anything else: a device, a FIFO, a socket
};
PathKind GetPathKind(const std::string& path);
// True when both paths name one existing file (the same file, not merely
// equal names: links and other spellings of a path count as the same).
bool IsSameFile(const std::string& first, const std::string& second);
// FILETIME <-> Unix time in nanoseconds (POSIX translation helpers).
uint64_t UnixNanosToFileTime(int64_t unixNanos);
int64_t FileTimeToUnixNanos(uint64_t fileTime);
