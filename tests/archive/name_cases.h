// The table of names that land on one path, or that a system cannot
// create, shared by the engine's tests and those of zrk and zrk.exe: each
// case is a short archive whose entries are written, refused everywhere,
// or refused where Windows' rule applies.
#pragma once

#include <string>
#include <vector>

#include "archive/archive_engine.h"
#include "fixture_writer.h"

enum NameOutcome { kWritten, kRefused, kRefusedOnWindows };

struct NameCaseEntry {
    std::string name;  // stored, code page 932
    bool folder;
    NameOutcome outcome;
    EntryFailureKind kind;  // the cause, when refused
};

struct NameCase {
    const char* title;
    std::vector<NameCaseEntry> entries;
    std::vector<std::string> foldersBefore;  // stored names made in the output folder first
};

std::vector<NameCase> NameCases();
// Whether the entry is refused by the build these tests run in.
bool RefusedHere(NameOutcome outcome);
bool AnyRefusedHere(const NameCase& c);

// The three levels: stored, per file, solid.
struct NameCaseLevel {
    const char* name;
    bool compress;
    bool solid;
};
extern const NameCaseLevel kNameCaseLevels[3];

// The case's entries with distinct contents, and its archive at `level`.
std::vector<FixtureEntry> NameCaseEntries(const NameCase& c);
Bytes NameCaseArchive(const std::vector<FixtureEntry>& entries, const NameCaseLevel& level);
