// One run of zrk: the options, what the engine reported, and the answers to
// its events and questions in plain words.
#pragma once

#include <cstdio>
#include <string>

#include "archive/archive_engine.h"
#include "archive/entry_patterns.h"
#include "cli/command_line.h"
#include "cli/progress_bar.h"

struct ZrkSession {
    explicit ZrkSession(const CliOptions& o) : options(o), progress(false) {}

    CliOptions options;
    std::string archivePath;      // absolute
    ExistingFilePolicy existing = kExistingAsk;
    ProgressBar progress;
    std::string currentPath;      // the file being packed or unpacked
    // Paths in messages: below `entryFolder` (the output folder, or the
    // current folder when packing) they are shown relative to it, behind
    // `shownFolder` (the folder as the user named it; empty for zrk t, which
    // writes nothing, so a file is named by its stored path).
    std::string entryFolder;
    std::string shownFolder;
    std::FILE* namesOut = stdout;
    PatternList excludes;          // -x and the patterns of -x@LISTFILE
    uint64_t archiveFileSize = 0;  // x, l, t: the size of the archive's file  // -v names the files here (stderr with -so)
    // For the closing line: files packed; files written; folders packed or
    // written; existing files skipped.
    size_t filesPacked = 0;
    size_t filesDone = 0;
    size_t foldersDone = 0;
    size_t filesSkipped = 0;
    int warnings = 0;
    int errors = 0;
    bool errorReported = false;   // an event already told the user why it failed
};

// Both callbacks find the session through the engine's context.
int ZrkEventCallback(uint32_t code, std::string text, ArchiveEngine* engine);
int ZrkProgressCallback(uint32_t doneLow, uint32_t doneHigh, uint32_t totalLow, uint32_t totalHigh,
                        ArchiveEngine* engine);

// The key text of a typed password (the archive's code page). False, with
// the error reported, when the password has no exact form there.
bool KeyTextOfPassword(ZrkSession& session, const std::string& password, std::string* keyText);

// The file entries (not folders) the command handles: all, or those the
// names chose.
size_t ChosenFileCount(const ArchiveEngine& engine);

// Names every entry the last ExtractAll found damaged, and how, then
// "N of M files damaged"; nothing when none was.
void ReportDamage(ZrkSession& session, const ArchiveEngine& engine);

// A path the engine reported, as the user should read it (see entryFolder),
// control characters escaped.
std::string ShownPath(const ZrkSession& session, const std::string& path);

// The archive as the user named it, quoted and escaped, for messages.
std::string ArchiveName(const ZrkSession& session);

// The closing line of a command that went well, "ARCHIVE: <what was
// done>", where -v names files (standard output, or standard error with
// -so); nothing with -q.
void PrintSummary(ZrkSession& session, const std::string& whatWasDone);

// Prints "zrk: error: <message>" on standard error (clearing the progress bar).
void ReportError(ZrkSession& session, const std::string& message);
void ReportWarning(ZrkSession& session, const std::string& message);
// "zrk: note: <message>": something the user should know that changes
// neither the result nor the exit status.
void ReportNote(ZrkSession& session, const std::string& message);
