// The tables of names that land on one path, or that a system cannot
// create, shared by the engine's tests and those of zrk and zrk.exe. For
// unpacking, each case is a short archive whose entries are written,
// refused everywhere, or refused where Windows' rule applies; for packing,
// each case is a list of inputs that would meet when unpacked.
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

// Packing: the files the cases' inputs name, below one folder.
struct PackingNameFile {
    std::string path;  // '\\'-separated, below the folder (or stored)
    std::string content;
};

// Inputs (below that folder, given in this order) that would be unpacked to
// one path, and what this build does with them: a file and a folder of one
// path are packed nowhere, names that differ in case are two files on POSIX
// (packed with a warning that Windows unpacks only the first) and one on
// Windows (the second left out).
struct PackingNameCase {
    const char* title;
    std::vector<std::string> inputs;
    std::vector<PackingNameFile> stored;  // the archive's files here (stored name, content), by name
    const char* leftOut;              // the file left out here, or null
    const char* warned;               // the file packed with a warning here, or null
    const char* other;                // the earlier file it meets, named with it
    const char* reason;               // how the reason given for it begins
};

std::vector<PackingNameFile> PackingNameFiles();
std::vector<PackingNameCase> PackingNameCases();
// What unpacking a case's archive gives, in the form of ReadTree.
std::vector<std::pair<std::string, Bytes>> PackedTree(const PackingNameCase& c);
