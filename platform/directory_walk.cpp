// The walk that turns a user's selection into FileEntry records, the
// long-name lookup and the creation of nested folders, written over the
// system's DirectoryListing.
#include <vector>

#include "platform/directory_listing.h"
#include "platform/base_directory.h"
#include "platform/directory_walk.h"
#include "platform/file_attributes.h"
#include "platform/path_syntax.h"
#include "platform/paths.h"

static bool IsDotOrDotDot(const std::string& name) { return name == "." || name == ".."; }

static bool IsFolder(const FileEntry& item) { return IsFolderAttributes(item.attributes); }

static bool IsTemporary(const FileEntry& item) { return (item.attributes & kAttributeTemporary) != 0; }

static std::string RelativeName(const std::string& prefix, const std::string& name) {
    return prefix.empty() ? name : prefix + "\\" + name;
}

static void Report(std::vector<WalkProblem>* problems, const std::string& path, const std::string& reason) {
    if (problems != nullptr) problems->push_back(WalkProblem{path, reason});
}

// A path the system's calls cannot take is reported, never taken for empty
// or missing. `used` is what the calls get (a folder's listing pattern),
// `path` the item it names.
static bool FitsTheSystem(const std::string& used, const std::string& path, std::vector<WalkProblem>* problems) {
    if (used.size() <= LongestSystemPath()) return true;
    Report(problems, path,
           "its path is too long for the system (" + std::to_string(used.size()) + " bytes; at most " +
               std::to_string(LongestSystemPath()) + ")");
    return false;
}

int CollectFiles(const std::string& folder, const std::string& prefix, std::vector<FileEntry>& list,
                 std::vector<WalkProblem>* problems) {
    // What is left out below this folder is counted even when no one asks
    // to hear of it.
    std::vector<WalkProblem> unheard;
    if (problems == nullptr) problems = &unheard;
    const size_t problemsBefore = problems->size();
    if (!FitsTheSystem(JoinPath(folder, "*.*"), folder, problems)) return 0;
    DirectoryListing listing;
    listing.ReportSkippedTo(problems);
    FileEntry item;
    if (!listing.OpenFolder(folder, &item)) {
        if (!listing.Failure().empty()) Report(problems, folder, "the folder cannot be listed: " + listing.Failure());
        return 0;
    }
    int count = 0;
    FileEntry last, self;
    bool selfListed = false;
    do {
        last = item;
        if (IsFolder(item)) {
            if (item.name == ".") {
                self = item;
                selfListed = true;
            }
            if (IsDotOrDotDot(item.name)) continue;
            count += CollectFiles(JoinPath(folder, item.name), RelativeName(prefix, item.name), list, problems);
        } else if (const std::string path = JoinPath(folder, item.name); !FitsTheSystem(path, path, problems)) {
            continue;
        } else if (!IsTemporary(item)) {
            item.name = RelativeName(prefix, item.name);
            list.push_back(item);
            ++count;
        }
    } while (listing.Next(&item));
    listing.Close();
    // A folder whose contents were all left out is not empty: it is not
    // stored as if it were.
    const bool leftOut = problems->size() > problemsBefore;
    if (count == 0 && !prefix.empty() && !leftOut) {
        // The folder contributed nothing: one entry for the folder itself so
        // that it reaches the archive, with the folder's own attributes and
        // time, which its "." item carries (its ".." would give the parent's).
        // Without a "." the last listed item lends them; when only temporary
        // files were listed the entry is still made a folder entry.
        const FileEntry& source = selfListed ? self : last;
        FileEntry folderEntry;
        folderEntry.name = prefix;
        folderEntry.attributes = IsFolder(source) ? source.attributes : kAttributeDirectory;
        folderEntry.size = 0;
        folderEntry.lastWriteTime = source.lastWriteTime;
        list.push_back(folderEntry);
        count = 1;
    }
    return count;
}

// The folder that holds the items of a pattern: everything before its last
// separator, or before and including a drive colon that comes later
// (a drive-relative pattern such as C:*).
static std::string MatchFolder(const std::string& pattern, const std::string& itemName) {
    int separator = FindLastChar(pattern, kPathSeparator);
#ifdef _WIN32
    int colon = FindLastChar(pattern, ':');
    if (separator < colon) return pattern.substr(0, static_cast<size_t>(colon)) + ":" + itemName;
#endif
    if (separator < 0) return itemName;
    return pattern.substr(0, static_cast<size_t>(separator)) + kPathSeparator + itemName;
}

bool SelectsFolderContents(const std::string& path) {
    const std::string last = path.substr(static_cast<size_t>(FindLastChar(path, kPathSeparator) + 1));
    return IsDotOrDotDot(last);
}

int CollectMatches(const std::string& pattern, std::vector<FileEntry>& list,
                   std::vector<WalkProblem>* problems) {
    // Callers pass absolute paths; a relative one is taken below the base
    // directory like every other relative name, never below the current one.
    std::string fullPattern = MakeFullPath(pattern);
#ifndef _WIN32
    // "dir/" as a shell completes it selects the folder dir.
    while (fullPattern.size() > 1 && fullPattern.back() == '/') fullPattern.pop_back();
#endif
    if (!FitsTheSystem(fullPattern, fullPattern, problems)) return 0;
    if (SelectsFolderContents(fullPattern)) return CollectFiles(fullPattern, std::string(), list, problems);
    DirectoryListing listing;
    listing.ReportSkippedTo(problems);
    FileEntry item;
    if (!listing.OpenMatches(fullPattern, &item)) {
        if (!listing.Failure().empty()) Report(problems, fullPattern, "it cannot be read: " + listing.Failure());
        return 0;
    }
    int count = 0;
    do {
        if (IsFolder(item)) {
            if (IsDotOrDotDot(item.name)) continue;
            count += CollectFiles(MatchFolder(fullPattern, item.name), item.name, list, problems);
        } else if (const std::string path = MatchFolder(fullPattern, item.name); !FitsTheSystem(path, path, problems)) {
            continue;
        } else if (!IsTemporary(item)) {
            list.push_back(item);
            ++count;
        }
    } while (listing.Next(&item));
    listing.Close();
    return count;
}

std::string ResolveLongPath(const std::string& path) {
    int separator = FindLastChar(path, kPathSeparator);
    if (separator < 0) return path;
    std::string parent = ResolveLongPath(path.substr(0, static_cast<size_t>(separator)));
    DirectoryListing listing;
    FileEntry found;
    if (!listing.OpenMatches(path, &found)) return path;
    listing.Close();
    return parent + kPathSeparator + found.name;
}

// "dir\" names the folder dir; a root ("C:\", "\", "/") keeps its separator.
static std::string WithoutTrailingSeparators(std::string path) {
    for (;;) {
        const int last = static_cast<int>(path.size()) - 1;
        if (last <= 0 || FindLastChar(path, kPathSeparator) != last) return path;
        if (kPathSeparator == '\\' && path[last - 1] == ':') return path;
        path.pop_back();
    }
}

int CreateDirectoryChain(const std::string& given) {
    const std::string path = WithoutTrailingSeparators(given);
    if (path.empty()) return 0;
    std::string full = MakeFullPath(path);
    uint32_t attributes = 0;
    if (LookUpPath(full, &attributes)) return IsFolderAttributes(attributes) ? 1 : 0;
    if (CreateSingleFolder(full)) return 1;
    int separator = FindLastChar(path, kPathSeparator);
    if (separator < 0) return 0;
    CreateDirectoryChain(path.substr(0, static_cast<size_t>(separator)));
    return CreateSingleFolder(full) ? 1 : 0;
}
