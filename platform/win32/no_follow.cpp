#include "platform/no_follow.h"

#include <windows.h>

#include "platform/base_directory.h"
#include "platform/file_attributes.h"
#include "platform/path_syntax.h"
#include "platform/paths.h"
#include "platform/win32/system_function.h"

// Junctions (Windows 2000 and later) and the folder links Wine shows for
// symbolic links carry the reparse-point attribute; Windows 95 to Me have
// neither and never report it.
static const DWORD kAttributeReparsePoint = 0x400;

typedef DWORD(WINAPI* FinalPathFunction)(HANDLE, LPSTR, DWORD, DWORD);

// The path the system reaches when it opens `path`, every link followed;
// false where the system cannot say (before Windows Vista; Wine can).
static bool FinalPathOf(const std::string& path, std::string* final) {
    static const FinalPathFunction finalPathOf =
        SystemFunction<FinalPathFunction>("kernel32.dll", "GetFinalPathNameByHandleA");
    if (finalPathOf == nullptr) return false;
    const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | 0x4;  // and delete
    HANDLE file = CreateFileA(path.c_str(), 0, shareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char buffer[1024];
    const DWORD length = finalPathOf(file, buffer, sizeof buffer, 0);
    CloseHandle(file);
    if (length == 0 || length >= sizeof buffer) return false;
    *final = std::string(buffer, length);
    return true;
}

// Links to files carry no attribute under Wine (and links to files do not
// exist before Vista): an existing item is crossing a link when the system
// reaches it somewhere other than below the folder, under its own name.
static bool ReachedElsewhere(const std::string& folder, const std::string& relative,
                             const std::string& path) {
    std::string folderFinal, itemFinal;
    if (!FinalPathOf(path, &itemFinal) || !FinalPathOf(folder, &folderFinal)) return false;
    return lstrcmpiA(JoinPath(folderFinal, relative).c_str(), itemFinal.c_str()) != 0;
}

// The end of the component of `relative` that starts at `start`: the next
// "\" that is not the second byte of a double-byte character.
static size_t ComponentEnd(const std::string& relative, size_t start) {
    size_t end = start;
    while (end < relative.size() && relative[end] != '\\') {
        if (IsLeadByte(static_cast<uint8_t>(relative[end])) && end + 1 < relative.size() &&
            IsTrailByte(static_cast<uint8_t>(relative[end + 1]))) {
            ++end;
        }
        ++end;
    }
    return end;
}

PathBelow LookBelow(const std::string& folder, const std::string& relative) {
    PathBelow found;
    std::string path = MakeFullPath(folder);
    bool foldersSoFar = true;
    size_t components = 0;
    size_t start = 0;
    while (start <= relative.size()) {
        const size_t end = ComponentEnd(relative, start);
        if (end > start) {
            path = JoinPath(path, relative.substr(start, end - start));
            const bool last = relative.find_first_not_of('\\', end) == std::string::npos;
            if (last) found.folderSeen = components > 0 && foldersSoFar;
            ++components;
            const DWORD attributes = GetFileAttributesA(path.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                // A component that does not exist has nothing below it
                // either; where the lookup could not tell (a file held open
                // without sharing), PathExists asks further.
                const DWORD error = GetLastError();
                if (last && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
                    found.lastExists = PathExists(path);
                }
                return found;
            }
            if (attributes & kAttributeReparsePoint) {
                found.crossesLink = true;
                return found;
            }
            if (last) {
                found.lastExists = true;
                found.lastIsFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                found.crossesLink = ReachedElsewhere(MakeFullPath(folder), relative, path);
                return found;
            }
            foldersSoFar = foldersSoFar && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        }
        start = end + 1;
    }
    return found;
}

bool PathCrossesLink(const std::string& folder, const std::string& relative) {
    return LookBelow(folder, relative).crossesLink;
}
