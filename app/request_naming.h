// The names and folders a request works with, derived from its paths and
// options. Paths are byte strings in the system code page; every search for
// a separator, colon or dot is the double-byte-aware FindLastChar.
#pragma once

#include <string>

#include "settings/job_request.h"

// What a request turns out to be once its paths are looked at.
enum RequestKind : int {
    kRequestCompression = 0,
    kRequestArchiveExtraction = 1,    // a plain archive (".zrk" in any case)
    kRequestSelfExtractCandidate = 2, // an executable picked for self-extraction
};

// The first path up to, not including, its last separator; empty without
// one. On Windows a bare drive ("C:") becomes "C:\" and the empty folder of
// a path that starts with "\" becomes "\".
std::string SourceFolderOf(const std::string& path);
// The text after the last separator (the whole path without one).
std::string FileNameOf(const std::string& path);
// The file name's text after its last dot; empty without a dot.
std::string ExtensionOf(const std::string& path);
RequestKind ClassifyRequest(const JobRequest& request);

// The archive's base name: the source name, cut before its last dot unless
// the extension is kept.
std::string ArchiveBaseNameFor(const std::string& sourceName, bool keepExtension);
// Where a compression writes: output folder joined with the base name and
// ".exe" (self-extracting) or ".ZRK".
std::string CompressionOutputFolder(const JobRequest& request);
std::string CompressionOutputPath(const JobRequest& request);
// Where an extraction writes: the chosen or the archive's folder, plus a
// folder named after the archive when makeFolder is set.
std::string ExtractionOutputFolder(const JobRequest& request);

// The operating system's thread priority for a job's priority setting:
// 0 normal, 1 below normal, 2 lowest; any other value runs at normal.
int ThreadPriorityForJob(int priority);

// The address the "WebPage" command opens: the stored one when it is a web
// address (http:// or https://), else the placeholder. The shell's default
// action would also start a program, so nothing else is handed to it.
extern const char kDefaultWebPage[];
std::string WebPageToOpen(const std::string& storedAddress);
