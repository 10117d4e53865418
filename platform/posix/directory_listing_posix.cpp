// The POSIX listing. It yields folders and regular files only: symbolic
// links are skipped altogether (the walk neither follows a linked folder,
// which could loop or leave the selection, nor stores a link as if it were
// its target), and so are devices, pipes and sockets, which are not files to
// archive. Names holding a backslash are skipped too: the archive separates
// names with "\", so such a name would come back as a different path.
// Hidden (dot) files are ordinary files.
#include "platform/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/posix/stat_translation.h"

static bool IsListable(const struct stat& facts) { return S_ISDIR(facts.st_mode) || S_ISREG(facts.st_mode); }

static bool HasWildcard(const std::string& name) { return name.find_first_of("*?[") != std::string::npos; }

DirectoryListing::DirectoryListing() : handle_(nullptr) {}

DirectoryListing::~DirectoryListing() { Close(); }

bool DirectoryListing::OpenMatches(const std::string& pattern, FileEntry* first) {
    Close();
    size_t slash = pattern.rfind('/');
    std::string lastName = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (lastName.empty()) return false;  // "dir/" names no item, as "dir\" does on Windows
    struct stat facts;
    if (lstat(pattern.c_str(), &facts) == 0) {
        // The pattern names one existing item (even if it also looks like a
        // wildcard pattern): that item alone.
        if (!IsListable(facts) || lastName.find('\\') != std::string::npos) return false;
        first->name = lastName;
        FillEntryFromStat(facts, first);
        return true;
    }
    if (!HasWildcard(lastName)) return false;
    std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash == 0 ? 1 : slash);
    if (!OpenFolder(folder, first)) return false;
    pattern_ = lastName;
    if (fnmatch(pattern_.c_str(), first->name.c_str(), 0) == 0) return true;
    if (Next(first)) return true;
    Close();
    return false;
}

bool DirectoryListing::OpenFolder(const std::string& folder, FileEntry* first) {
    Close();
    int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return false;
    DIR* stream = fdopendir(descriptor);
    if (stream == nullptr) {
        close(descriptor);
        return false;
    }
    handle_ = stream;
    pattern_.clear();
    if (Next(first)) return true;
    Close();
    return false;
}

bool DirectoryListing::Next(FileEntry* item) {
    DIR* stream = static_cast<DIR*>(handle_);
    if (stream == nullptr) return false;
    while (struct dirent* found = readdir(stream)) {
        if (std::strchr(found->d_name, '\\') != nullptr) continue;
        if (!pattern_.empty() && fnmatch(pattern_.c_str(), found->d_name, 0) != 0) continue;
        struct stat facts;
        if (fstatat(dirfd(stream), found->d_name, &facts, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!IsListable(facts)) continue;
        item->name = found->d_name;
        FillEntryFromStat(facts, item);
        return true;
    }
    return false;
}

void DirectoryListing::Close() {
    if (handle_ != nullptr) closedir(static_cast<DIR*>(handle_));
    handle_ = nullptr;
    pattern_.clear();
}

bool CreateSingleFolder(const std::string& fullPath) { return mkdir(fullPath.c_str(), 0777) == 0; }

// Follows links: a link to a folder is a folder one can create files in. A
// dangling link still exists (as a file), so nothing is created over it.
bool LookUpPath(const std::string& fullPath, uint32_t* attributes) {
    struct stat facts;
    if (stat(fullPath.c_str(), &facts) != 0 && lstat(fullPath.c_str(), &facts) != 0) return false;
    *attributes = AttributesFromStat(facts);
    return true;
}
