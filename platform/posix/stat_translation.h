// File facts of a POSIX stat record in the archive's (Windows) terms.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "platform/file_info.h"
#include "platform/directory_walk.h"
#include "platform/file_attributes.h"

// Folders get 0x10, files 0x20 (archive); 0x01 (read-only) when the owner may
// not write. No other Windows bit has a POSIX counterpart.
inline uint32_t AttributesFromStat(const struct stat& facts) {
    uint32_t attributes = S_ISDIR(facts.st_mode) ? kAttributeDirectory : kAttributeArchive;
    if ((facts.st_mode & S_IWUSR) == 0) attributes |= kAttributeReadOnly;
    return attributes;
}

// Nanoseconds since 1970 reach from 1677 to 2262; a file time outside that
// span (a file system may hold one: an unpacked entry of a far-off time got
// it) is taken as the span's end, as the way back clamps it.
inline uint64_t LastWriteTimeFromStat(const struct stat& facts) {
    const int64_t kLimitSeconds = INT64_MAX / 1000000000 - 1;
    const int64_t seconds = static_cast<int64_t>(facts.st_mtim.tv_sec);
    if (seconds < -kLimitSeconds) return UnixNanosToFileTime(INT64_MIN);
    if (seconds > kLimitSeconds) return UnixNanosToFileTime(INT64_MAX);
    return UnixNanosToFileTime(seconds * 1000000000 + facts.st_mtim.tv_nsec);
}

inline void FillEntryFromStat(const struct stat& facts, FileEntry* item) {
    item->attributes = AttributesFromStat(facts);
    item->size = S_ISDIR(facts.st_mode) ? 0 : static_cast<uint64_t>(facts.st_size);
    item->lastWriteTime = LastWriteTimeFromStat(facts);
}
