#include "archive/left_temporaries.h"

#include <cstring>
#include <vector>

#include "archive/archive_output.h"
#include "platform/base_directory.h"
#include "platform/directory_listing.h"
#include "platform/file_attributes.h"
#include "platform/file_lock.h"
#include "platform/file_stream.h"
#include "platform/path_syntax.h"
#include "platform/paths.h"

std::vector<std::string>& LeftTemporaries::CandidatesIn(const std::string& folder) {
    auto known = candidatesByFolder_.find(folder);
    if (known != candidatesByFolder_.end()) return known->second;
    std::vector<std::string>& found = candidatesByFolder_[folder];
    DirectoryListing listing;
    FileEntry item;
    if (!listing.OpenFolder(folder, &item)) return found;
    do {
        if (!IsFolderAttributes(item.attributes) && EndsAsTemporaryName(item.name)) {
            found.push_back(JoinPath(folder, item.name));
        }
    } while (listing.Next(&item));
    listing.Close();
    return found;
}

// True when the locked file holds at least one byte and all of its bytes
// are the start of `finished`.
static bool IsStartOf(FileLock& lock, const std::string& finished) {
    FileStream original;
    if (!original.Open(finished, ModeRead)) return false;
    static const uint32_t kPiece = 65536;
    std::vector<char> left(kPiece), whole(kPiece);
    uint64_t offset = 0;
    for (;;) {
        const uint32_t count = lock.ReadAt(offset, left.data(), kPiece);
        if (count == 0) return offset > 0;
        uint32_t matched = 0;
        while (matched < count) {
            const uint32_t got = original.Read(whole.data() + matched, count - matched);
            if (got == 0) return false;
            matched += got;
        }
        if (std::memcmp(left.data(), whole.data(), count) != 0) return false;
        offset += count;
    }
}

std::vector<std::string> LeftTemporaries::RemoveUnfinishedCopiesOf(const std::string& finished) {
    const std::string full = MakeFullPath(finished);
    const int separator = FindLastChar(full, kPathSeparator);
    std::vector<std::string> removed;
    if (separator < 0) return removed;
    // The folder with its separator: a drive's or the system's root too.
    std::vector<std::string>& candidates = CandidatesIn(full.substr(0, static_cast<size_t>(separator + 1)));
    if (candidates.empty()) return removed;
    // Most names in a folder are not this file's: they are passed over by
    // their start alone.
    const std::string start = WorkFileStartOf(full);
    for (auto path = candidates.begin(); path != candidates.end();) {
        if (path->compare(0, start.size(), start) != 0 || !IsTemporaryOf(*path, full)) {
            ++path;
            continue;
        }
        FileLock lock;
        if (lock.TryLock(*path, false) == kLockTaken && IsStartOf(lock, full) && lock.RemoveAndRelease()) {
            removed.push_back(*path);
        }
        // Whether it went or not, it is not looked at again.
        path = candidates.erase(path);
    }
    return removed;
}
