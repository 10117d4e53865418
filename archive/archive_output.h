// A new archive is written under a temporary name in its target's folder
// and put in place only when it is complete, so a failed build keeps what
// was there and leaves nothing that looks like an archive.
//
// Beside the target live, while it is written: the lock file "<name>.lock"
// (archive_lock.h), the temporary "<name>.<process id>-<n>.partial" and, on
// Windows 95, 98 and Me for the moment of the replacement, the old archive as
// "<name>.<process id>-<n>.old". When "<name>" and the longest of these
// suffixes would not fit in one name, a shorter stem is used instead: the
// start of the name, "~" and the CRC-32 of the whole name in hexadecimal,
// the same for every run.
#pragma once

#include <string>
#include <vector>

class EngineCore;
class FileStream;

// A name in the same folder as `target` that does not exist yet, carrying
// this process's id; empty when none of the first thousand is free.
std::string TemporaryNameFor(const std::string& target);
// Creates the first free one of those names as a new file, open in
// `output` for writing, and names it in `temporary`. False when none could
// be created; `temporary` then names the last one tried (empty when none
// was), and the system's error of that create is left for
// LastCreateFailure.
bool CreateTemporaryFor(const std::string& target, FileStream* output, std::string* temporary);
// The lock file of `target` (the same for every run).
std::string LockFileNameFor(const std::string& target);
// True when `path` is named as a temporary file or aside copy of `target`
// (any process), or as its lock file.
bool IsWorkFileOf(const std::string& path, const std::string& target);
bool IsLockFileOf(const std::string& path, const std::string& target);
// True when `path` is named as a temporary file of `target` (any process).
bool IsTemporaryOf(const std::string& path, const std::string& target);
// True when the file name `name` ends as every temporary's name ends.
bool EndsAsTemporaryName(const std::string& name);
// The full path every work file of `target` begins with ("<folder><stem>.").
std::string WorkFileStartOf(const std::string& target);
// Moves the finished `temporary` over `target`, replacing it.
bool ReplaceWithFinished(const std::string& temporary, const std::string& target);
// Deletes the unfinished `temporary`.
void DiscardUnfinished(const std::string& temporary);

// The following need the writer lock of `target` (archive_lock.h).

// The temporary files of `target` that other runs left. A file is taken
// for one only when its name fits, it begins as every temporary begins (an
// archive's lead record or a self-extractor), and its lock can be taken,
// which a writer holds for as long as it lives: such files are deleted and
// named in `removed`. One whose lock is held, or that cannot be deleted,
// is named in `kept`. Anything else is not ours and is not touched.
void SweepStaleTemporaries(const std::string& target, std::vector<std::string>* removed,
                           std::vector<std::string>* kept);
// When nothing is at `target` but a Windows replacement was cut off after
// moving the old archive aside: that copy (the newest, when there are
// several) is moved back to `target` and named in *restoredFrom.
bool RestoreAsideCopy(const std::string& target, std::string* restoredFrom);
// RestoreAsideCopy for the archive at `target`, raising kEventArchiveRestored
// through `core` (the archive and the copy's path) when it put one back.
bool RestoreAsideArchive(EngineCore& core, const std::string& target);
