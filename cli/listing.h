// zrk l: one line per entry (time, attributes, size, packed size, name)
// and a line of totals.
#pragma once

#include <cstdio>
#include <string>

#include "archive/archive_engine.h"

// The stored name as the file system would write it, or with its bytes
// spelled out (\xNN) when it has no form there.
std::string DisplayName(const std::string& stored);
// "2026-12-18 12:34:56" in local time.
std::string FormatFileTime(uint64_t fileTime);
// "RHSDA" letters, "." for each one not set.
std::string FormatAttributes(uint32_t attributes);
void PrintListing(const ArchiveEngine& engine, std::FILE* out);
