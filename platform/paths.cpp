#include "platform/base_directory.h"
#include "platform/paths.h"

#include "platform/lock.h"
#include "platform/path_syntax.h"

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
