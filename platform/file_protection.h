// What protects a file that gets replaced, so that the file taking its
// place is protected the same way. POSIX: the permission bits, and the
// owner and group as far as this process may set them (the group when the
// user belongs to it, the owner only for the superuser). Windows: the
// attributes (hidden, system, archive, not indexed). Access control lists,
// extended attributes and further hard links of the old file are not
// carried over.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_stream.h"

struct FileProtection {
    bool known = false;  // false: nothing to carry over (no file was there)
    uint32_t bits = 0;   // POSIX permission bits, or Windows attributes
    uint32_t owner = 0;
    uint32_t group = 0;
};

// The protection of the file at `path`; `known` false when there is none.
FileProtection ReadFileProtection(const std::string& path);
// POSIX: gives the replacement, open and still empty, the protection, so
// that its content is never readable by more people than the old file's.
// Windows: nothing (attributes are set on the closed file).
void ProtectOpenReplacement(FileStream& replacement, const FileProtection& protection);
// Windows: gives the closed replacement the attributes before it is moved
// into place. POSIX: nothing more.
void ProtectClosedReplacement(const std::string& path, const FileProtection& protection);
