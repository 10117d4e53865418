// What the engine's operations leave for their caller to read, beside the
// options it was handed (archive/engine_options.h): the directory Open
// loaded and how the opening went, what ExtractAll could not give back, and
// what Build gathered or could not create. Clients read them through
// ArchiveEngine::Results(), after the operation or while one of its events
// is raised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "platform/file_failure.h"

// How an entry that ExtractAll could not give back whole was damaged.
enum EntryDamageKind : int {
    kDamageUnreadable,   // some of its data could not be read or decoded
    kDamageCrcMismatch,  // all of it was decoded, but its CRC does not match
};

// Why an entry could not be written (kEventEntryNotWritten).
enum EntryFailureKind : int {
    kFailureSameOutput,     // an earlier entry of this run was written to the same file
    kFailureFolderInTheWay, // a folder of the file's name is there
    kFailureFileInTheWay,   // a file is where the entry needs a folder
    kFailureNameTooLong,    // longer than the system allows
    kFailureNameInvalid,    // not valid in the code page, or on this system
    kFailureRefused,        // the system refused it otherwise (no permission, ...)
};

struct EntryDamage {
    size_t index = 0;  // into entries and entryNames
    EntryDamageKind kind = kDamageUnreadable;
};

struct EngineResults {
    // Open: a key was needed but not given, or the key was wrong; the
    // directory's CRC did not match.
    bool keyError = false;
    bool headerCrcError = false;
    // Open: where the data area starts behind the archive start, and the
    // entries of the loaded directory (their stored names and records, in
    // directory order).
    uint32_t dataStart = 0;
    std::vector<std::string> entryNames;
    std::vector<EntryRecord> entries;

    // The entries the last ExtractAll found damaged, in directory order. An
    // entry is given back intact only when all its bytes were decoded and
    // its CRC matches; every other entry is listed here. ExtractAll goes on
    // past damaged entries and fails when some entry was unreadable.
    std::vector<EntryDamage> damagedEntries;
    // The entries the last ExtractAll could not write (kEventEntryNotWritten),
    // in directory order, and while that event is raised, its cause.
    std::vector<size_t> unwrittenEntries;
    EntryFailureKind entryFailure = kFailureRefused;
    // Read-failure events the last ExtractAll raised (one per unreadable
    // entry, or one for a failure that ended it).
    uint32_t readFailureCount = 0;

    // Build: the sources it was given, and how many items they gave to
    // store after what was left out; a build with none fails (without an
    // event) and writes nothing.
    int sourceCount = 0;
    size_t itemsGathered = 0;
    // While kEventArchiveWriteFailed is raised because a file beside the
    // archive (its temporary, its lock file) could not be created, and
    // after that Build: that file, and why as the system said it. Empty
    // (kFileFailureNone) otherwise.
    std::string workFilePath;
    FileFailure workFileFailure = kFileFailureNone;
};
