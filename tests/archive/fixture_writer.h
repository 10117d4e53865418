// Archives written by hand for the reader's tests: the legacy layouts the
// engine never writes, and current archives with whatever names, records
// and data a hostile or damaged archive could carry.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_format.h"
#include "archive_test_support.h"
#include "platform/file_attributes.h"

struct FixtureEntry {
    std::string name;
    Bytes content;
    uint32_t attributes = kAttributeArchive;
    uint64_t lastWriteTime = 125000000000000000ull;
};

struct FixtureOptions {
    bool solid = false;
    bool compressData = true;   // block sequences; false: raw
    bool compressBody = false;  // the directory body as blocks
    bool encrypt = false;
    bool crc = true;            // legacy: the body ends with its CRC
    bool afterLead = false;     // legacy: a "ZRKX" lead record points at the header
    std::string key;
};

// A "ZRK0" (per-file) or "ZRK1" (solid) archive.
Bytes BuildLegacyArchive(const std::vector<FixtureEntry>& entries, const FixtureOptions& options);
// A "ZRKX"/"ZRK3" archive with a plain directory; the records are filled from
// the contents unless `records` gives them (same order, all fields used).
Bytes BuildCurrentArchive(const std::vector<FixtureEntry>& entries, const FixtureOptions& options,
                          const std::vector<EntryRecord>* records = nullptr);

// One file entry for each name and size, in order, with mixed contents of
// the seeds firstSeed, firstSeed + 1, ...
std::vector<FixtureEntry> MixedEntries(const std::vector<std::pair<std::string, size_t>>& namesAndSizes,
                                       uint32_t firstSeed = 1);

// The entries of a refusal test: one of `badSize` bytes for each of
// `badNames`, then one good entry `goodName` of `goodSize` bytes (last,
// with contents of its own), which must come out whatever is refused.
std::vector<FixtureEntry> BadNamesAndOneGoodEntry(const std::vector<std::string>& badNames, size_t badSize,
                                                  const std::string& goodName, size_t goodSize);
