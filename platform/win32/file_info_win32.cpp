#include <windows.h>

#include "platform/file_info.h"
#include "platform/paths.h"

bool SetFileLastWriteTime(FileStream& file, uint64_t fileTime) {
    FILETIME lastWrite;
    lastWrite.dwLowDateTime = static_cast<DWORD>(fileTime & 0xFFFFFFFFu);
    lastWrite.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    return SetFileTime(file.GetHandle(), nullptr, nullptr, &lastWrite) != 0;
}

bool SetPathAttributes(const std::string& path, uint32_t attributes) {
    return SetFileAttributesA(MakeFullPath(path).c_str(), attributes) != 0;
}

bool GetPathAttributes(const std::string& path, uint32_t* attributes) {
    DWORD found = GetFileAttributesA(MakeFullPath(path).c_str());
    if (found == INVALID_FILE_ATTRIBUTES) return false;
    *attributes = found;
    return true;
}

bool RemoveFile(const std::string& path) { return DeleteFileA(MakeFullPath(path).c_str()) != 0; }
