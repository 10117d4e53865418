// zrk l: one line per entry (time, attributes, size, packed size, name) in
// stored-path order and a line of totals; zrk l -slt: the archive's own
// block of "Key = value" lines, then one block per entry.
#pragma once

#include <cstdio>
#include <string>

#include "archive/archive_engine.h"

// Control characters (bytes below 0x20 and 0x7F, and in UTF-8 the C1
// controls) spelled \xNN, so that a name cannot move the cursor or end a
// line of the listing.
std::string EscapeControlCharacters(const std::string& text);
// The stored name as the file system would write it, control characters
// escaped, or with its bytes spelled out (\xNN) when it has no form there.
std::string DisplayName(const std::string& stored);
// "2026-12-18 12:34:56" in local time.
std::string FormatFileTime(uint64_t fileTime);
// "2026-12-18T12:34:56Z": ISO 8601 in UTC.
std::string FormatFileTimeUtc(uint64_t fileTime);
// "RHSDA" letters, "." for each one not set.
std::string FormatAttributes(uint32_t attributes);
// "stored", "per-file", "solid".
const char* LevelName(int level);

// What the listing says about the archive file itself.
struct ArchiveFileFacts {
    std::string path;           // as the user named it
    uint64_t physicalSize = 0;  // bytes of the archive (without a self-extractor's front)
};

void PrintListing(const ArchiveEngine& engine, const ArchiveFileFacts& facts, std::FILE* out);
void PrintTechnicalListing(const ArchiveEngine& engine, const ArchiveFileFacts& facts, std::FILE* out);
