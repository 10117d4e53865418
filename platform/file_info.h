// File metadata in the archive's (Windows) terms: FILETIME values and the
// Windows attribute bits. On POSIX these are translated here and nowhere else.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_stream.h"

// Sets the last-write time of an open file; creation and access times stay.
bool SetFileLastWriteTime(FileStream& file, uint64_t fileTime);
// Sets the attributes of a file or folder (path through MakeFullPath).
bool SetPathAttributes(const std::string& path, uint32_t attributes);
// Attributes of a path, or false when it does not exist.
bool GetPathAttributes(const std::string& path, uint32_t* attributes);
// Deletes a file, or a link itself, never a folder (path through
// MakeFullPath). True when it is gone.
bool RemoveFile(const std::string& path);
// FILETIME <-> Unix time in nanoseconds (POSIX translation helpers).
uint64_t UnixNanosToFileTime(int64_t unixNanos);
int64_t FileTimeToUnixNanos(uint64_t fileTime);
