// The POSIX listing. It yields folders and regular files only: symbolic
// links are skipped (the walk neither follows a linked folder, which could
// loop or leave the selection, nor stores a link as if it were its target),
// and so are devices, pipes and sockets, which are not files to archive.
// Names holding a backslash are skipped too: the archive separates names
// with "\", so such a name would come back as a different path. Each
// skipped item is reported with its reason when the caller asks for it.
// Hidden (dot) files are ordinary files.
#include "platform/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/base_directory.h"
#include "platform/paths.h"
#include "platform/posix/stat_translation.h"

static bool IsListable(const struct stat& facts) { return S_ISDIR(facts.st_mode) || S_ISREG(facts.st_mode); }

static const char* SkipReason(const struct stat& facts) {
    if (S_ISLNK(facts.st_mode)) return "it is a symbolic link (links are not followed, and the archive cannot hold one)";
    if (S_ISFIFO(facts.st_mode)) return "it is a named pipe, not a file";
    if (S_ISCHR(facts.st_mode) || S_ISBLK(facts.st_mode)) return "it is a device, not a file";
    if (S_ISSOCK(facts.st_mode)) return "it is a socket, not a file";
    return "it is neither a file nor a folder";
}

static const char kBackslashReason[] =
    "its name holds a backslash, which the archive reads as a folder separator";

static bool HasWildcard(const std::string& name) { return name.find_first_of("*?[") != std::string::npos; }

DirectoryListing::DirectoryListing() : handle_(nullptr) {}

DirectoryListing::~DirectoryListing() { Close(); }

bool DirectoryListing::OpenMatches(const std::string& pattern, FileEntry* first) {
    Close();
    failure_.clear();
    size_t slash = pattern.rfind('/');
    std::string lastName = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (lastName.empty()) return false;  // "dir/" names no item, as "dir\" does on Windows
    struct stat facts;
    if (lstat(pattern.c_str(), &facts) == 0) {
        // The pattern names one existing item (even if it also looks like a
        // wildcard pattern): that item alone.
        const char* reason = !IsListable(facts) ? SkipReason(facts)
                             : lastName.find('\\') != std::string::npos ? kBackslashReason
                                                                          : nullptr;
        if (reason != nullptr) {
            if (skipped_ != nullptr) skipped_->push_back(WalkProblem{pattern, reason});
            return false;
        }
        first->name = lastName;
        FillEntryFromStat(facts, first);
        return true;
    }
    if (!HasWildcard(lastName)) return false;
    std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash == 0 ? 1 : slash);
    if (!OpenStream(folder)) return false;
    pattern_ = lastName;
    if (Next(first)) return true;
    Close();
    return false;
}

bool DirectoryListing::OpenFolder(const std::string& folder, FileEntry* first) {
    Close();
    failure_.clear();
    if (!OpenStream(folder)) return false;
    if (Next(first)) return true;
    Close();
    return false;
}

// Opens the folder stream without reading from it; a failure is kept in
// failure_.
bool DirectoryListing::OpenStream(const std::string& folder) {
    int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        failure_ = std::strerror(errno);
        return false;
    }
    DIR* stream = fdopendir(descriptor);
    if (stream == nullptr) {
        failure_ = std::strerror(errno);
        close(descriptor);
        return false;
    }
    handle_ = stream;
    pattern_.clear();
    folder_ = folder;
    return true;
}

bool DirectoryListing::Next(FileEntry* item) {
    DIR* stream = static_cast<DIR*>(handle_);
    if (stream == nullptr) return false;
    while (struct dirent* found = readdir(stream)) {
        if (!pattern_.empty() && fnmatch(pattern_.c_str(), found->d_name, 0) != 0) continue;
        const std::string path = JoinPath(folder_, found->d_name);
        if (std::strchr(found->d_name, '\\') != nullptr) {
            if (skipped_ != nullptr) skipped_->push_back(WalkProblem{path, kBackslashReason});
            continue;
        }
        struct stat facts;
        if (fstatat(dirfd(stream), found->d_name, &facts, AT_SYMLINK_NOFOLLOW) != 0) {
            if (skipped_ != nullptr) {
                skipped_->push_back(WalkProblem{path, std::string("it cannot be examined: ") + std::strerror(errno)});
            }
            continue;
        }
        if (!IsListable(facts)) {
            if (skipped_ != nullptr) skipped_->push_back(WalkProblem{path, SkipReason(facts)});
            continue;
        }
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

size_t LongestSystemPath() { return PATH_MAX - 1; }

bool CreateSingleFolder(const std::string& fullPath) { return mkdir(fullPath.c_str(), 0777) == 0; }

// Follows links: a link to a folder is a folder one can create files in. A
// dangling link still exists (as a file), so nothing is created over it.
bool LookUpPath(const std::string& fullPath, uint32_t* attributes) {
    struct stat facts;
    if (stat(fullPath.c_str(), &facts) != 0 && lstat(fullPath.c_str(), &facts) != 0) return false;
    *attributes = AttributesFromStat(facts);
    return true;
}

size_t LongestNameIn(const std::string& folder) {
    const long longest = pathconf(MakeFullPath(folder.empty() ? std::string(".") : folder).c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<size_t>(longest) : 255;
}
