#include "platform/no_follow.h"

#include <windows.h>

#include "platform/paths.h"

// Junctions (Windows 2000 and later) and the folder links Wine shows for
// symbolic links carry the reparse-point attribute; Windows 95 to Me have
// neither and never report it.
static const DWORD kAttributeReparsePoint = 0x400;

bool PathCrossesLink(const std::string& folder, const std::string& relative) {
    std::string path = MakeFullPath(folder);
    size_t start = 0;
    while (start <= relative.size()) {
        // Component ends: the next "\" that is not the second byte of a
        // double-byte character.
        size_t end = start;
        while (end < relative.size() && relative[end] != '\\') {
            if (IsLeadByte(static_cast<uint8_t>(relative[end])) && end + 1 < relative.size() &&
                IsTrailByte(static_cast<uint8_t>(relative[end + 1]))) {
                ++end;
            }
            ++end;
        }
        if (end > start) {
            path = JoinPath(path, relative.substr(start, end - start));
            const DWORD attributes = GetFileAttributesA(path.c_str());
            // A component that does not exist has nothing below it either.
            if (attributes == INVALID_FILE_ATTRIBUTES) return false;
            if (attributes & kAttributeReparsePoint) return true;
        }
        start = end + 1;
    }
    return false;
}
