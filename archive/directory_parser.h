// The plain form of a directory body (the entry records, then the name
// table), parsed as it arrives, piece by piece: a compressed body is decoded
// one block at a time and each block handed over here, so what Open keeps
// is the entries it parsed, never the plain length the body announces.
//
// A name longer than kLongestEntryName bytes (longer than any file system
// lets a path be) is damage, as is a body that ends before its last name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_format.h"

// Longest stored name a reader accepts.
const uint32_t kLongestEntryName = 4096;

class DirectoryParser {
public:
    // `count` entries of the current layout, or of a legacy one (legacy
    // records and names), into `names` and `records` (emptied first).
    DirectoryParser(uint32_t count, bool legacy, std::vector<std::string>& names,
                    std::vector<EntryRecord>& records);

    // The next `size` bytes of the plain form; `last` when no more follow.
    // False when they cannot belong to a directory of `count` entries.
    // Bytes behind the last name are not looked at.
    bool Feed(const uint8_t* data, size_t size, bool last);
    // Every record and name has been parsed.
    bool Complete() const { return names_.size() == count_; }
    // Legacy layouts: the entry flags of all records, ORed together.
    uint32_t LegacyFlags() const { return legacyFlags_; }

private:
    uint32_t count_;
    bool legacy_;
    std::vector<std::string>& names_;
    std::vector<EntryRecord>& records_;
    uint32_t legacyFlags_ = 0;
    // The tail of the last piece not parsed yet (less than one record or
    // one longest name), which the next piece continues.
    std::vector<uint8_t> unparsed_;
};
