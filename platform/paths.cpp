#include "platform/paths.h"

#include "platform/lock.h"
#include "platform/path_syntax.h"

// Shift-JIS lead bytes are 0x81..0x9F and 0xE0..0xF5; flipping bit 5 maps
// both ranges onto the one run 0xA1..0xD5.
bool IsLeadByte(uint8_t byte) {
    return static_cast<uint8_t>((byte ^ 0x20) - 0xA1) <= 0xD5 - 0xA1;
}

bool IsTrailByte(uint8_t byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

int FindLastChar(const char* text, char character) {
    int found = -1;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    for (int i = 0;; ++i) {
        if (bytes[i] == static_cast<uint8_t>(character)) found = i;
        if (bytes[i] == 0) break;
        // A lead byte takes its trail byte with it: a trail byte equal to "\"
        // (0x5C) is the second half of a character, never a separator.
        if (IsLeadByte(bytes[i]) && IsTrailByte(bytes[i + 1])) ++i;
    }
    return found;
}

// The base directory and its lock: set once at start-up, read by every
// relative-name resolution afterwards.
static Lock& BaseDirectoryLock() {
    static Lock lock;
    return lock;
}

static std::string& BaseDirectory() {
    static std::string folder;
    return folder;
}

void InitBaseDirectory() { SetBaseDirectoryForTesting(GetModuleDirectory()); }

void SetBaseDirectoryForTesting(const std::string& folder) {
    LockGuard guard(BaseDirectoryLock());
    BaseDirectory() = folder;
}

std::string GetBaseDirectory() {
    LockGuard guard(BaseDirectoryLock());
    return BaseDirectory();
}

std::string JoinPath(const std::string& folder, const std::string& name) {
#ifdef _WIN32
    return JoinWindowsPath(folder, name);
#else
    return JoinPosixPath(folder, name);
#endif
}

std::string MakeFullPath(const std::string& path) {
#ifdef _WIN32
    return MakeWindowsFullPath(path, GetBaseDirectory());
#else
    return MakePosixFullPath(path, GetBaseDirectory());
#endif
}

std::string NativeSeparators(const std::string& entryName) {
#ifdef _WIN32
    return entryName;
#else
    // The name is in the file system's encoding (UTF-8), where a 0x5C byte
    // is always a backslash, so every one of them is a separator.
    std::string native = entryName;
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    return native;
#endif
}
