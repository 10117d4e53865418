#include "archive/archive_output.h"

#include <set>

#include "platform/directory_listing.h"
#include "platform/file_info.h"
#include "platform/file_replace.h"
#include "platform/paths.h"
#include "platform/process_id.h"

static const char kTemporarySuffix[] = ".partial";

// Where Windows keeps the old archive for the moment of the replacement.
// Not a temporary name: should the run die just then, this file is the only
// copy of the old archive, and no later run may delete it.
static const char kAsideSuffix[] = ".old";

// "<target>.<process id>-<n><suffix>" with the first n that is free.
static std::string UnusedNameFor(const std::string& target, const char* suffix) {
    // The suffix keeps the archive's extension out of the name.
    const std::string stem = target + "." + std::to_string(CurrentProcessId()) + "-";
    for (unsigned n = 0;; ++n) {
        std::string name = stem + std::to_string(n) + suffix;
        if (!PathExists(name)) return name;
    }
}

std::string TemporaryNameFor(const std::string& target) { return UnusedNameFor(target, kTemporarySuffix); }

static bool AllDigits(const std::string& text, size_t begin, size_t end) {
    if (begin >= end) return false;
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// The writer's process id in the temporary name `name` of the target file
// named `targetName` (both without folder); false when `name` is no such name.
static bool TemporaryWriter(const std::string& name, const std::string& targetName, uint32_t* writer) {
    const size_t suffixLength = sizeof kTemporarySuffix - 1;
    const size_t stemLength = targetName.size() + 1;
    if (name.size() <= stemLength + suffixLength || name.compare(0, targetName.size(), targetName) != 0 ||
        name[targetName.size()] != '.' ||
        name.compare(name.size() - suffixLength, suffixLength, kTemporarySuffix) != 0) {
        return false;
    }
    const size_t end = name.size() - suffixLength;
    const size_t dash = name.find('-', stemLength);
    if (dash == std::string::npos || dash >= end || !AllDigits(name, stemLength, dash) ||
        !AllDigits(name, dash + 1, end) || dash - stemLength > 10) {
        return false;
    }
    const unsigned long long id = std::stoull(name.substr(stemLength, dash - stemLength));
    if (id > 0xFFFFFFFFull) return false;
    *writer = static_cast<uint32_t>(id);
    return true;
}

// `path` split into its folder, separator included (empty: none), and its
// last component.
static void SplitPath(const std::string& path, std::string* folder, std::string* name) {
    const int separator = FindLastChar(path, kPathSeparator);
    *folder = path.substr(0, static_cast<size_t>(separator + 1));
    *name = path.substr(static_cast<size_t>(separator + 1));
}

bool IsTemporaryNameOf(const std::string& path, const std::string& target) {
    std::string pathFolder, pathName, targetFolder, targetName;
    SplitPath(MakeFullPath(path), &pathFolder, &pathName);
    SplitPath(MakeFullPath(target), &targetFolder, &targetName);
    uint32_t writer = 0;
    return pathFolder == targetFolder && TemporaryWriter(pathName, targetName, &writer);
}

bool ReplaceWithFinished(const std::string& temporary, const std::string& target) {
    // Only used where the system cannot replace a file in one step.
    return MoveFileOver(temporary, target, UnusedNameFor(target, kAsideSuffix));
}

void DiscardUnfinished(const std::string& temporary) { RemoveFile(temporary); }

void SweepStaleTemporaries(const std::string& target, std::vector<std::string>* removed,
                           std::vector<std::string>* kept) {
    std::string folder, targetName;
    SplitPath(MakeFullPath(target), &folder, &targetName);
    SweepStaleTemporariesIn(folder, std::set<std::string>{targetName}, removed, kept);
}

// The writer of `name` when it is a temporary file of one of `targetNames`:
// the target's name is what comes before the last "." ahead of the suffix.
static bool TemporaryWriterOfAny(const std::string& name, const std::set<std::string>& targetNames,
                                 uint32_t* writer) {
    const size_t suffixLength = sizeof kTemporarySuffix - 1;
    if (name.size() <= suffixLength) return false;
    const size_t dot = name.rfind('.', name.size() - suffixLength - 1);
    if (dot == std::string::npos) return false;
    const std::string targetName = name.substr(0, dot);
    return targetNames.count(targetName) != 0 && TemporaryWriter(name, targetName, writer);
}

void SweepStaleTemporariesIn(const std::string& folder, const std::set<std::string>& targetNames,
                             std::vector<std::string>* removed, std::vector<std::string>* kept) {
    DirectoryListing listing;
    FileEntry item;
    if (folder.empty() || !listing.OpenFolder(folder, &item)) return;
    const uint32_t self = CurrentProcessId();
    std::vector<std::string> stale;
    do {
        uint32_t writer = 0;
        if ((item.attributes & kAttributeDirectory) != 0 || !TemporaryWriterOfAny(item.name, targetNames, &writer) ||
            writer == self) {
            continue;
        }
        const std::string path = JoinPath(folder, item.name);
        if (ProcessIsRunning(writer)) {
            kept->push_back(path);
        } else {
            stale.push_back(path);
        }
    } while (listing.Next(&item));
    listing.Close();
    for (const std::string& path : stale) {
        if (RemoveFile(path)) {
            removed->push_back(path);
        } else {
            kept->push_back(path);
        }
    }
}
