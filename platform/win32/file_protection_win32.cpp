/*
 * Carries a file's attributes over to the file that replaces it. The old file's attributes are
 * read and cut down to the carried ones, then set by path on the finished replacement.
 */
#include <windows.h>

#include "platform/file_protection.h"
#include "platform/base_directory.h"

#ifndef FILE_ATTRIBUTE_NOT_CONTENT_INDEXED
#define FILE_ATTRIBUTE_NOT_CONTENT_INDEXED 0x2000
#endif

// What a replacement takes over. Read-only never reaches here: such a file
// is not replaced.
static const DWORD kCarriedAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

FileProtection ReadFileProtection(const std::string& path) {
    FileProtection protection;
    const DWORD attributes = GetFileAttributesA(MakeFullPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return protection;
    protection.known = true;
    protection.bits = attributes & kCarriedAttributes;
    return protection;
}

// The attributes are set by path after closing, so the open stream needs nothing.
void ProtectOpenReplacement(FileStream&, const FileProtection&) {}

void ProtectClosedReplacement(const std::string& path, const FileProtection& protection) {
    if (!protection.known) return;
    // FILE_ATTRIBUTE_NORMAL is how Windows spells "no attributes", and it is valid only when used
    // alone.
    SetFileAttributesA(MakeFullPath(path).c_str(), protection.bits != 0 ? protection.bits : FILE_ATTRIBUTE_NORMAL);
}
