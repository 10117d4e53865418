#include "archive/archive_output.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "archive/engine_core.h"
#include "archive/engine_events.h"
#include "archive/self_extract_format.h"
#include "crypto/crc32.h"
#include "platform/create_failure.h"
#include "platform/directory_listing.h"
#include "platform/file_stream.h"
#include "platform/file_info.h"
#include "platform/file_lock.h"
#include "platform/file_replace.h"
#include "platform/base_directory.h"
#include "platform/directory_walk.h"
#include "platform/file_attributes.h"
#include "platform/path_syntax.h"
#include "platform/paths.h"
#include "platform/process_id.h"

static const char kTemporarySuffix[] = ".partial";

// Where Windows 95, 98 and Me keep the old archive for the moment of the
// replacement.
// Not a temporary name: should the run die just then, this file is the only
// copy of the old archive; no run deletes it, the next one puts it back.
static const char kAsideSuffix[] = ".old";

static const char kLockSuffix[] = ".lock";

// The longest suffix behind the stem: "." + 10 digits + "-" + 10 digits +
// ".partial".
static const size_t kLongestSuffix = 30;
// How many names a run tries before it gives up looking for a free one.
static const unsigned kNameTries = 1000;

// `path` split into its folder, separator included (empty: none), and its
// last component.
static void SplitPath(const std::string& path, std::string* folder, std::string* name) {
    const int separator = FindLastChar(path, kPathSeparator);
    *folder = path.substr(0, static_cast<size_t>(separator + 1));
    *name = path.substr(static_cast<size_t>(separator + 1));
}

// The longest start of `name` of at most `length` bytes that ends between
// two characters (double-byte on Windows, UTF-8 elsewhere).
static size_t CharacterBoundaryBefore(const std::string& name, size_t length) {
    if (length >= name.size()) return name.size();
    if (kPathSeparator == '\\') {
        size_t at = 0;
        while (at < length) {
            const size_t step = IsLeadByte(static_cast<uint8_t>(name[at])) && at + 1 < name.size() ? 2 : 1;
            if (at + step > length) break;
            at += step;
        }
        return at;
    }
    while (length > 0 && (static_cast<uint8_t>(name[length]) & 0xC0) == 0x80) --length;
    return length;
}

// The stem of the work files of the target `name` in `folder`.
static std::string StemOf(const std::string& folder, const std::string& name) {
    size_t room = LongestNameIn(folder);
    const size_t longestPath = LongestSystemPath();
    const size_t pathRoom = folder.size() < longestPath ? longestPath - folder.size() : 0;
    if (pathRoom < room) room = pathRoom;
    if (name.size() + kLongestSuffix <= room) return name;
    static const size_t kMarkLength = 9;  // "~" and eight hexadecimal digits
    const size_t keep = room > kLongestSuffix + kMarkLength ? room - kLongestSuffix - kMarkLength : 0;
    char mark[16];
    Crc32 crc;
    std::snprintf(mark, sizeof mark, "~%08X", static_cast<unsigned>(crc.Compute(name.data(), name.size())));
    return name.substr(0, CharacterBoundaryBefore(name, keep)) + mark;
}

// The folder (separator included) and stem of `target`'s work files.
static void WorkFilePlace(const std::string& target, std::string* folder, std::string* stem) {
    std::string name;
    SplitPath(MakeFullPath(target), folder, &name);
    *stem = StemOf(*folder, name);
}

// "<folder><stem>.<process id>-": where this run's numbered names of
// `target` begin.
static std::string NumberedNameStart(const std::string& target) {
    std::string folder, stem;
    WorkFilePlace(target, &folder, &stem);
    return folder + stem + "." + std::to_string(CurrentProcessId()) + "-";
}

static std::string NumberedName(const std::string& start, unsigned n, const char* suffix) {
    return start + std::to_string(n) + suffix;
}

// "<folder><stem>.<process id>-<n><suffix>" with the first n that is free.
static std::string UnusedNameFor(const std::string& target, const char* suffix) {
    const std::string start = NumberedNameStart(target);
    for (unsigned n = 0; n < kNameTries; ++n) {
        std::string name = NumberedName(start, n, suffix);
        if (!PathExists(name)) return name;
    }
    return std::string();
}

std::string TemporaryNameFor(const std::string& target) { return UnusedNameFor(target, kTemporarySuffix); }

// The create itself tells whether a name is free: nothing is looked up
// first, and nothing found at a name (a link there included) is opened.
bool CreateTemporaryFor(const std::string& target, FileStream* output, std::string* temporary) {
    const std::string start = NumberedNameStart(target);
    temporary->clear();
    for (unsigned n = 0; n < kNameTries; ++n) {
        *temporary = NumberedName(start, n, kTemporarySuffix);
        if (output->Open(*temporary, ModeCreateNew)) return true;
        unsigned long systemError = 0;
        if (LastCreateFailure(*temporary, &systemError) != kCreateNameTaken) return false;
    }
    return false;
}

std::string LockFileNameFor(const std::string& target) {
    std::string folder, stem;
    WorkFilePlace(target, &folder, &stem);
    return folder + stem + kLockSuffix;
}

static bool AllDigits(const std::string& text, size_t begin, size_t end) {
    if (begin >= end || end - begin > 10) return false;
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// True when `name` is "<stem>.<digits>-<digits><suffix>".
static bool IsNumberedName(const std::string& name, const std::string& stem, const char* suffix) {
    const std::string tail(suffix);
    const size_t stemLength = stem.size() + 1;
    if (name.size() <= stemLength + tail.size() || name.compare(0, stem.size(), stem) != 0 ||
        name[stem.size()] != '.' || name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
        return false;
    }
    const size_t end = name.size() - tail.size();
    const size_t dash = name.find('-', stemLength);
    return dash != std::string::npos && dash < end && AllDigits(name, stemLength, dash) &&
           AllDigits(name, dash + 1, end);
}

static bool EndsWith(const std::string& text, const char* tail) {
    const size_t length = std::strlen(tail);
    return text.size() >= length && text.compare(text.size() - length, length, tail) == 0;
}

// Every work file's name ends in one of the suffixes, so most paths are
// told apart by their end alone, before the target's stem is worked out
// (which asks the system for the folder's longest name).
bool IsWorkFileOf(const std::string& path, const std::string& target) {
    if (!EndsWith(path, kTemporarySuffix) && !EndsWith(path, kAsideSuffix) && !EndsWith(path, kLockSuffix)) {
        return false;
    }
    std::string pathFolder, pathName, folder, stem;
    SplitPath(MakeFullPath(path), &pathFolder, &pathName);
    WorkFilePlace(target, &folder, &stem);
    if (pathFolder != folder) return false;
    return IsNumberedName(pathName, stem, kTemporarySuffix) || IsNumberedName(pathName, stem, kAsideSuffix) ||
           pathName == stem + kLockSuffix;
}

bool EndsAsTemporaryName(const std::string& name) {
    return name.size() > sizeof kTemporarySuffix - 1 && EndsWith(name, kTemporarySuffix);
}

bool IsTemporaryOf(const std::string& path, const std::string& target) {
    if (!EndsWith(path, kTemporarySuffix)) return false;
    std::string pathFolder, pathName, folder, stem;
    SplitPath(MakeFullPath(path), &pathFolder, &pathName);
    WorkFilePlace(target, &folder, &stem);
    return pathFolder == folder && IsNumberedName(pathName, stem, kTemporarySuffix);
}

std::string WorkFileStartOf(const std::string& target) {
    std::string folder, stem;
    WorkFilePlace(target, &folder, &stem);
    return folder + stem + ".";
}

bool IsLockFileOf(const std::string& path, const std::string& target) {
    return EndsWith(path, kLockSuffix) && MakeFullPath(path) == LockFileNameFor(target);
}

bool ReplaceWithFinished(const std::string& temporary, const std::string& target) {
    // The aside name is needed, and looked for, only where the system
    // cannot replace a file in one step (Windows 95, 98 and Me).
    return MoveFileOver(temporary, target, [&target] { return UnusedNameFor(target, kAsideSuffix); });
}

void DiscardUnfinished(const std::string& temporary) { RemoveFile(temporary); }

// True when the locked file begins as a file this program writes begins:
// an archive's lead record, or a self-extractor with its marker block.
static bool BeginsAsOurs(FileLock& lock) {
    std::vector<uint8_t> head(kMarkerSearchWindow);
    head.resize(lock.ReadStart(head.data(), static_cast<uint32_t>(head.size())));
    return BeginsLikeArchive(head.data(), head.size());
}

// The files in the target's folder whose names end in `suffix` after the
// stem and a writer's numbers.
static std::vector<FileEntry> NumberedFilesOf(const std::string& target, const char* suffix, std::string* folder) {
    std::string stem;
    WorkFilePlace(target, folder, &stem);
    std::vector<FileEntry> found;
    DirectoryListing listing;
    FileEntry item;
    if (folder->empty() || !listing.OpenFolder(*folder, &item)) return found;
    do {
        if (!IsFolderAttributes(item.attributes) && IsNumberedName(item.name, stem, suffix)) {
            found.push_back(item);
        }
    } while (listing.Next(&item));
    listing.Close();
    return found;
}

void SweepStaleTemporaries(const std::string& target, std::vector<std::string>* removed,
                           std::vector<std::string>* kept) {
    std::string folder;
    for (const FileEntry& item : NumberedFilesOf(target, kTemporarySuffix, &folder)) {
        const std::string path = JoinPath(folder, item.name);
        FileLock lock;
        const LockOutcome outcome = lock.TryLock(path, false);
        if (outcome == kLockBusy) {
            kept->push_back(path);
        } else if (outcome == kLockTaken && BeginsAsOurs(lock)) {
            (lock.RemoveAndRelease() ? removed : kept)->push_back(path);
        }
    }
}

bool RestoreAsideCopy(const std::string& target, std::string* restoredFrom) {
    if (GetPathKind(target) != kPathMissing) return false;
    std::string folder;
    const FileEntry* newest = nullptr;
    const std::vector<FileEntry> asides = NumberedFilesOf(target, kAsideSuffix, &folder);
    for (const FileEntry& item : asides) {
        FileLock lock;
        if (lock.TryLock(JoinPath(folder, item.name), false) != kLockTaken || !BeginsAsOurs(lock)) continue;
        if (newest == nullptr || item.lastWriteTime > newest->lastWriteTime) newest = &item;
    }
    if (newest == nullptr) return false;
    const std::string from = JoinPath(folder, newest->name);
    // Nothing is at the target: nothing goes aside.
    if (!MoveFileOver(from, target, [] { return std::string(); })) return false;
    *restoredFrom = from;
    return true;
}

bool RestoreAsideArchive(EngineCore& core, const std::string& target) {
    std::string from;
    if (!RestoreAsideCopy(target, &from)) return false;
    core.RaiseEvent(kEventArchiveRestored, target, from);
    return true;
}
