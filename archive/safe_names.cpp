#include "archive/safe_names.h"

#include <cstdint>

#include "platform/paths.h"

// A component made only of dots and spaces is ".", "..", or a name that
// Windows shortens to one of them by dropping trailing dots and spaces.
static bool IsDotComponent(const std::string& name, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
        if (name[i] != '.' && name[i] != ' ') return false;
    }
    return true;
}

// Splits at `separator`, skipping the second byte of double-byte characters
// when `doubleByte`; refuses the bytes in `forbidden` outside such characters.
static bool IsCleanPath(const std::string& name, char separator, bool doubleByte, const char* forbidden) {
    if (name.empty()) return false;
    size_t componentStart = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == separator) {
            if (i == componentStart || IsDotComponent(name, componentStart, i)) return false;
            componentStart = i + 1;
            continue;
        }
        uint8_t byte = static_cast<uint8_t>(name[i]);
        if (byte == 0) return false;
        if (doubleByte && IsLeadByte(byte) && i + 1 < name.size() &&
            IsTrailByte(static_cast<uint8_t>(name[i + 1]))) {
            ++i;
            continue;
        }
        for (const char* f = forbidden; *f; ++f) {
            if (name[i] == *f) return false;
        }
    }
    return true;
}

bool IsCleanStoredName(const std::string& name) {
    return IsCleanPath(name, '\\', true, ":/");
}

bool IsCleanNativeName(const std::string& name) {
    // Windows paths are in the ANSI code page like the stored names; POSIX
    // paths are UTF-8, where no byte of a multi-byte character equals an
    // ASCII one.
    const bool windowsPaths = kPathSeparator == '\\';
    return IsCleanPath(name, kPathSeparator, windowsPaths, windowsPaths ? ":/" : "");
}
