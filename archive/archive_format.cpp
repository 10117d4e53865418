/*
 * Converts fixed-size records and name tables between structs and little-endian bytes. A reader
 * passes the four leading bytes to ClassifyMagic first, since ReadLeadRecord and ReadHeaderFixed
 * skip them unchecked. The record functions leave buffer size to the caller, whereas the name
 * readers check bounds and advance *position, so successive calls walk a table.
 */
#include "archive/archive_format.h"

#include <cstring>

DirectoryMagic ClassifyMagic(const uint8_t* b) {
    if (b[0] != 'Z' || b[1] != 'R' || b[2] != 'K') return kMagicNone;
    switch (b[3]) {
    case 'X': return kMagicLead;
    case '3': return kMagicCurrent;
    case '0': return kMagicLegacyPerFile;
    case '1': return kMagicLegacySolid;
    // "ZRK2" lands here rather than in kMagicNone, so a caller can tell an unknown layout from a
    // file that is no archive.
    default: return kMagicUnknown;
    }
}

void WriteLeadRecord(const LeadRecord& lead, uint8_t* out) {
    std::memcpy(out, "ZRKX", 4);
    PutU32(out + 4, lead.reserved);
    PutU64(out + 8, lead.headerOffset);
}

LeadRecord ReadLeadRecord(const uint8_t* in) {
    LeadRecord lead;
    lead.reserved = GetU32(in + 4);
    lead.headerOffset = GetU64(in + 8);
    return lead;
}

void WriteHeaderFixed(const HeaderBlock& h, uint8_t* out) {
    std::memcpy(out, "ZRK3", 4);
    // kHeaderEncrypted covers bytes 16 to the end, so flags and length stay readable before
    // decryption.
    PutU32(out + 4, h.flags);
    PutU64(out + 8, h.length);
    PutU32(out + 16, h.checkWord);
    PutU32(out + 20, h.crc);
    PutU64(out + 24, h.entryCount);
}

HeaderBlock ReadHeaderFixed(const uint8_t* in) {
    HeaderBlock h;
    h.flags = GetU32(in + 4);
    h.length = GetU64(in + 8);
    h.checkWord = GetU32(in + 16);
    h.crc = GetU32(in + 20);
    h.entryCount = GetU64(in + 24);
    return h;
}

void WriteEntryRecord(const EntryRecord& r, uint8_t* out) {
    PutU32(out, r.crc);
    PutU32(out + 4, r.attributes);
    PutU64(out + 8, r.lastWriteTime);
    PutU64(out + 16, r.unpackedSize);
    PutU64(out + 24, r.storedSize);
}

EntryRecord ReadEntryRecord(const uint8_t* in) {
    EntryRecord r;
    r.crc = GetU32(in);
    r.attributes = GetU32(in + 4);
    r.lastWriteTime = GetU64(in + 8);
    r.unpackedSize = GetU64(in + 16);
    r.storedSize = GetU64(in + 24);
    return r;
}

EntryRecord ReadLegacyRecord(const uint8_t* in, uint32_t* flags) {
    EntryRecord r;
    *flags = GetU32(in);
    // Sizes are 32-bit here and the stored size comes first, the reverse of EntryRecord; bytes 8
    // to 11 are skipped, and WriteLegacyRecord zeroes them.
    r.crc = GetU32(in + 4);
    r.storedSize = GetU32(in + 12);
    r.unpackedSize = GetU32(in + 16);
    r.attributes = GetU32(in + 20);
    r.lastWriteTime = GetU64(in + 24);
    return r;
}

void WriteLegacyRecord(const EntryRecord& r, uint32_t flags, uint8_t* out) {
    PutU32(out, flags);
    PutU32(out + 4, r.crc);
    PutU32(out + 8, 0);
    PutU32(out + 12, static_cast<uint32_t>(r.storedSize));
    PutU32(out + 16, static_cast<uint32_t>(r.unpackedSize));
    PutU32(out + 20, r.attributes);
    PutU64(out + 24, r.lastWriteTime);
}

void AppendStoredName(std::vector<uint8_t>& table, const std::string& name) {
    uint8_t length[2];
    PutU16(length, static_cast<uint16_t>(name.size()));
    table.insert(table.end(), length, length + 2);
    table.insert(table.end(), name.begin(), name.end());
}

bool ReadStoredName(const uint8_t* data, size_t size, size_t* position, std::string* name) {
    size_t pos = *position;
    // Testing pos first keeps the unsigned size - pos from wrapping. With size 10, position 4 and
    // length 5, pos becomes 6, only 4 bytes remain and the call fails, leaving *position and *name
    // unchanged.
    if (pos > size || size - pos < 2) return false;
    size_t length = GetU16(data + pos);
    pos += 2;
    if (size - pos < length) return false;
    name->assign(reinterpret_cast<const char*>(data + pos), length);
    *position = pos + length;
    return true;
}

void AppendLegacyName(std::vector<uint8_t>& table, const std::string& name) {
    // The one-byte form is ambiguous when the name's first byte is below 0x20
    // or the name is longer than 255 bytes; the two-byte form covers both.
    if (name.size() < 256 && !name.empty() && static_cast<uint8_t>(name[0]) >= 0x20) {
        table.push_back(static_cast<uint8_t>(name.size()));
    } else {
        // Low byte first: 300 bytes (0x012C) are stored as 2C 01, and ReadLegacyName sees 01 below
        // 0x20 and rebuilds 0x012C. An empty name becomes 00 00.
        table.push_back(static_cast<uint8_t>(name.size()));
        table.push_back(static_cast<uint8_t>(name.size() >> 8));
    }
    table.insert(table.end(), name.begin(), name.end());
}

bool ReadLegacyName(const uint8_t* data, size_t size, size_t* position, std::string* name) {
    size_t pos = *position;
    if (pos >= size) return false;
    size_t length = data[pos++];
    // The length may be the last byte of the data, so pos is tested before the peek; a lone 00
    // there yields an empty name.
    if (pos < size && data[pos] < 0x20) {
        length |= static_cast<size_t>(data[pos]) << 8;
        ++pos;
    }
    if (size - pos < length) return false;
    name->assign(reinterpret_cast<const char*>(data + pos), length);
    *position = pos + length;
    return true;
}
