// A new archive is written under a temporary name in its target's folder
// and put in place only when it is complete, so a failed build keeps what
// was there and leaves nothing that looks like an archive.
//
// The temporary names are the target's name followed by ".<process id>-<n>
// .partial": a run that was killed leaves such a file behind, and a later
// run that writes the same archive can tell from the id whether its writer
// still exists.
#pragma once

#include <set>
#include <string>
#include <vector>

// A name in the same folder as `target` that does not exist yet, carrying
// this process's id.
std::string TemporaryNameFor(const std::string& target);
// True when `path` is named as a temporary file of `target` (any process).
bool IsTemporaryNameOf(const std::string& path, const std::string& target);
// Moves the finished `temporary` over `target`, replacing it.
bool ReplaceWithFinished(const std::string& temporary, const std::string& target);
// Deletes the unfinished `temporary`.
void DiscardUnfinished(const std::string& temporary);

// The temporary files of `target` that other runs left: those whose process
// no longer exists are deleted and named in `removed`; those of a process
// that still runs, and those that cannot be deleted, are left and named in
// `kept`. This process's own are never touched.
void SweepStaleTemporaries(const std::string& target, std::vector<std::string>* removed,
                           std::vector<std::string>* kept);

// The same for a whole folder at once: the temporary files there of any of
// `targetNames` (names without folder) that other runs left.
void SweepStaleTemporariesIn(const std::string& folder, const std::set<std::string>& targetNames,
                             std::vector<std::string>* removed, std::vector<std::string>* kept);
