#include <windows.h>

#include "platform/file_replace.h"
#include "platform/file_info.h"
#include "platform/base_directory.h"

bool MayReplaceFile(const std::string& target) {
    const DWORD attributes = GetFileAttributesA(MakeFullPath(target).c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

bool MoveFileOver(const std::string& finished, const std::string& target, const std::string& aside) {
    const std::string from = MakeFullPath(finished);
    const std::string to = MakeFullPath(target);
    // Windows renames a read-only file without complaint; it would then
    // stay behind as the aside file and the archive would be replaced.
    if (!MayReplaceFile(to)) return false;
    if (MoveFileA(from.c_str(), to.c_str())) return true;
    // Only a file is moved aside: a folder, a device or a link stays.
    if (GetPathKind(to) != kPathFile) return false;
    const std::string old = MakeFullPath(aside);
    if (!MoveFileA(to.c_str(), old.c_str())) return false;
    if (!MoveFileA(from.c_str(), to.c_str())) {
        MoveFileA(old.c_str(), to.c_str());
        return false;
    }
    DeleteFileA(old.c_str());
    return true;
}
