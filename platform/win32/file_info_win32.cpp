#include <windows.h>

#include "platform/file_info.h"
#include "platform/path_syntax.h"
#include "platform/base_directory.h"

bool SetFileLastWriteTime(FileStream& file, uint64_t fileTime) {
    FILETIME lastWrite;
    lastWrite.dwLowDateTime = static_cast<DWORD>(fileTime & 0xFFFFFFFFu);
    lastWrite.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    return SetFileTime(file.GetHandle(), nullptr, nullptr, &lastWrite) != 0;
}

bool SetFolderLastWriteTime(const std::string& path, uint64_t fileTime) {
    // Backup semantics open a folder on NT; Windows 95, 98 and Me refuse.
    HANDLE folder = CreateFileA(MakeFullPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    FILETIME lastWrite;
    lastWrite.dwLowDateTime = static_cast<DWORD>(fileTime & 0xFFFFFFFFu);
    lastWrite.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    const bool set = SetFileTime(folder, nullptr, nullptr, &lastWrite) != 0;
    CloseHandle(folder);
    return set;
}

// Setting opens the item; asking does not: attributes it has already are
// not set again (as the POSIX twin leaves modes that are already right).
bool SetPathAttributes(const std::string& path, uint32_t attributes) {
    const std::string full = MakeFullPath(path);
    if (GetFileAttributesA(full.c_str()) == attributes) return true;
    return SetFileAttributesA(full.c_str(), attributes) != 0;
}

bool GetPathAttributes(const std::string& path, uint32_t* attributes) {
    DWORD found = GetFileAttributesA(MakeFullPath(path).c_str());
    if (found == INVALID_FILE_ATTRIBUTES) return false;
    *attributes = found;
    return true;
}

bool RemoveFile(const std::string& path) { return DeleteFileA(MakeFullPath(path).c_str()) != 0; }

#ifndef FILE_ATTRIBUTE_REPARSE_POINT
#define FILE_ATTRIBUTE_REPARSE_POINT 0x400
#endif

// Opened for no access at all: enough to ask what the object is, and it
// neither reads nor writes a device.
static HANDLE OpenForQuery(const std::string& full, DWORD access) {
    return CreateFileA(full.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A device name is the device in every folder, whether or not the system
// has that device at all (opening COM4 may just fail).
static bool EndsInDeviceName(const std::string& full) {
    return IsWindowsDeviceName(full.substr(static_cast<size_t>(FindLastChar(full, '\\') + 1)));
}

// What the attributes alone tell: a link or a folder; kPathMissing when they
// tell neither (a file, a device, or nothing there).
static PathKind KindFromAttributes(DWORD attributes) {
    if (attributes == INVALID_FILE_ATTRIBUTES) return kPathMissing;
    // A symbolic link or junction (Windows 2000 and later) is a link
    // whatever it points at.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return kPathLink;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return kPathFolder;
    return kPathMissing;
}

PathKind GetPathKind(const std::string& path) {
    const std::string full = MakeFullPath(path);
    if (EndsInDeviceName(full)) return kPathDevice;
    const DWORD attributes = GetFileAttributesA(full.c_str());
    const PathKind told = KindFromAttributes(attributes);
    if (told != kPathMissing) return told;
    // Device names (NUL, CON, COM1, ...) exist in every folder; only the
    // object opened tells a file from a device or a pipe.
    HANDLE handle = OpenForQuery(full, 0);
    if (handle == INVALID_HANDLE_VALUE) {
        // A file that others hold open without sharing is still a file.
        return attributes != INVALID_FILE_ATTRIBUTES ? kPathFile : kPathMissing;
    }
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    if (type != FILE_TYPE_DISK) return kPathDevice;
    return attributes != INVALID_FILE_ATTRIBUTES ? kPathFile : kPathDevice;
}

bool IsSameFile(const std::string& first, const std::string& second) {
    HANDLE a = OpenForQuery(MakeFullPath(first), GENERIC_READ);
    if (a == INVALID_HANDLE_VALUE) return false;
    HANDLE b = OpenForQuery(MakeFullPath(second), GENERIC_READ);
    bool same = false;
    if (b != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION infoA, infoB;
        same = GetFileInformationByHandle(a, &infoA) && GetFileInformationByHandle(b, &infoB) &&
               infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
               infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
        CloseHandle(b);
    }
    CloseHandle(a);
    return same;
}
