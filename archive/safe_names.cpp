#include "archive/safe_names.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/path_syntax.h"
#include "platform/no_follow.h"
#include "platform/paths.h"
#include "platform/stored_names.h"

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

// A component's own bytes, double-byte characters skipped: the first byte
// Windows refuses in a name, or 0.
static char ForbiddenWindowsByte(const std::string& component) {
    for (size_t i = 0; i < component.size(); ++i) {
        const uint8_t byte = static_cast<uint8_t>(component[i]);
        if (IsLeadByte(byte) && i + 1 < component.size() &&
            IsTrailByte(static_cast<uint8_t>(component[i + 1]))) {
            ++i;
            continue;
        }
        if (byte < 0x20 || std::strchr("?*\"<>|", component[i]) != nullptr) return component[i];
    }
    return 0;
}

// Splits a stored name at "\" (double-byte aware) into its components.
static std::vector<std::string> StoredComponents(const std::string& name) {
    std::vector<std::string> components;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '\\') {
            components.push_back(name.substr(start, i - start));
            start = i + 1;
            continue;
        }
        if (IsLeadByte(static_cast<uint8_t>(name[i])) && i + 1 < name.size() &&
            IsTrailByte(static_cast<uint8_t>(name[i + 1]))) {
            ++i;
        }
    }
    return components;
}

std::string WhyWindowsCannotCreate(const std::string& storedName) {
    for (const std::string& component : StoredComponents(storedName)) {
        if (component.empty()) continue;
        if (IsWindowsDeviceName(component)) {
            return "'" + component + "' is a device name that Windows reserves";
        }
        const char forbidden = ForbiddenWindowsByte(component);
        if (forbidden != 0) {
            if (static_cast<uint8_t>(forbidden) < 0x20) return "it holds a control character, which Windows refuses in names";
            return std::string("it holds '") + forbidden + "', which Windows refuses in names";
        }
        if (component.back() == '.' || component.back() == ' ') {
            return "'" + component + "' ends in a dot or a space, which Windows drops";
        }
    }
    return std::string();
}

static const char kOutsideReason[] = "its name would place it outside the output folder";

std::string WhyNotExtracted(const std::string& outputFolder, const std::string& stored, std::string* native,
                            PathBelow* below) {
    if (!IsCleanStoredName(stored)) return kOutsideReason;
    // A name not valid in the code page fails as an entry that cannot be
    // written; its native form is then the stored bytes.
    if (!StoredToNativeName(stored, native)) *native = NativeSeparators(stored);
    if (!IsCleanNativeName(*native)) return kOutsideReason;
    // Windows opens a device, not a file, for a reserved name in any folder.
    if (kPathSeparator == '\\') {
        const std::string why = WhyWindowsCannotCreate(stored);
        if (!why.empty()) return why;
    }
    const PathBelow found = LookBelow(outputFolder, *native);
    if (below != nullptr) *below = found;
    if (found.crossesLink) {
        return "a symbolic link or junction inside the output folder would lead it elsewhere";
    }
    return std::string();
}
