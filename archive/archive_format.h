// The archive layout: the lead record at the archive start, the data area,
// and the header block (the directory) that ends the archive; plus the two
// older layouts whose directory comes first, which are only ever read.
// Every integer is little-endian; times are FILETIME values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/little_endian.h"

const uint32_t kLeadRecordSize = 16;
const uint32_t kHeaderFixedSize = 32;
const uint32_t kEntryRecordSize = 32;
const uint32_t kLegacyHeaderFixedSize = 16;
const uint32_t kLegacyRecordSize = 32;
const uint32_t kMaxStoredNameLength = 65535;

// Flags of the current header block.
const uint32_t kHeaderBodyCompressed = 0x001;
const uint32_t kHeaderEncrypted = 0x002;    // bytes 16 to the end
const uint32_t kHeaderFilesCompressed = 0x010;
const uint32_t kHeaderFilesEncrypted = 0x020;
const uint32_t kHeaderSolid = 0x100;

// Flags of a legacy header and of a legacy entry record.
const uint32_t kLegacyCompressed = 0x1;
const uint32_t kLegacyCrc = 0x2;
const uint32_t kLegacyEncrypted = 0x4;

struct EntryRecord {
    uint32_t crc = 0;
    uint32_t attributes = 0;
    uint64_t lastWriteTime = 0;
    uint64_t unpackedSize = 0;
    uint64_t storedSize = 0;
};

struct LeadRecord {
    uint32_t reserved = 0;
    uint64_t headerOffset = 0;
};

// The fixed 32-byte part of the current header block.
struct HeaderBlock {
    uint32_t flags = 0;
    uint64_t length = 0;
    uint32_t checkWord = 0;
    uint32_t crc = 0;
    uint64_t entryCount = 0;
};

// What the 16 bytes at a directory position are.
enum DirectoryMagic {
    kMagicNone,       // does not begin with "ZRK": no archive
    kMagicLead,       // "ZRKX"
    kMagicCurrent,    // "ZRK3"
    kMagicLegacyPerFile,  // "ZRK0"
    kMagicLegacySolid,    // "ZRK1"
    kMagicUnknown,    // "ZRK" and any other fourth byte
};

DirectoryMagic ClassifyMagic(const uint8_t* bytes4);

void WriteLeadRecord(const LeadRecord& lead, uint8_t* out16);
LeadRecord ReadLeadRecord(const uint8_t* in16);

void WriteHeaderFixed(const HeaderBlock& header, uint8_t* out32);
HeaderBlock ReadHeaderFixed(const uint8_t* in32);

void WriteEntryRecord(const EntryRecord& record, uint8_t* out32);
EntryRecord ReadEntryRecord(const uint8_t* in32);

// A legacy record as an EntryRecord; its entry flags go to *flags.
EntryRecord ReadLegacyRecord(const uint8_t* in32, uint32_t* flags);
void WriteLegacyRecord(const EntryRecord& record, uint32_t flags, uint8_t* out32);

// Name table of the current layout: u16 length, then the bytes.
void AppendStoredName(std::vector<uint8_t>& table, const std::string& name);
// Reads the name at *position of data[0..size); false when it does not fit.
bool ReadStoredName(const uint8_t* data, size_t size, size_t* position, std::string* name);

// Legacy names: one length byte, or two (low first) when the byte after the
// first is below 0x20.
void AppendLegacyName(std::vector<uint8_t>& table, const std::string& name);
bool ReadLegacyName(const uint8_t* data, size_t size, size_t* position, std::string* name);
