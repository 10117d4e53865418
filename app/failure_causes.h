// Why something failed, in the user's words: the last line of a failure
// message, below the file it names. Empty when the cause is not known (the
// message then names only the file).
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_failure.h"

extern const wchar_t kCauseNotFound[];
extern const wchar_t kCauseDamaged[];
extern const wchar_t kCauseNotArchive[];
extern const wchar_t kCauseReadOnlyFile[];
extern const wchar_t kCauseIsFolder[];

// What the system said about a failed file operation.
std::wstring FileFailureText(FileFailure failure);
// Why the archive at archivePath could not be written: a read-only file is
// never replaced; otherwise what the system said about the last failure.
std::wstring ArchiveWriteCause(const std::string& archivePath);
// Why the walk left out the source at `path`, looked at after the fact (the
// walk notes no cause of its own): what the system says when the file is
// opened again; empty for a folder or a path that cannot be looked at.
std::wstring SourceLeftOutCause(const std::string& path);
// Why the archive at archivePath (starting at archiveStart) did not open,
// looked at after the fact: missing, a folder, unreadable, not an archive of
// this format, or damaged (cut short, its directory unreadable).
std::wstring ArchiveOpenCause(const std::string& archivePath, uint32_t archiveStart);

// text, the file on a line of its own and the cause (when known) below it.
std::wstring MessageNamingFile(const std::wstring& text, const std::wstring& file, const std::wstring& cause);
