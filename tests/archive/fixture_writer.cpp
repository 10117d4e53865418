/*
 * Builds archives in memory from a list of entries, so that tests can hold the reader against
 * layouts and names of their own choosing. Both archive builders first turn the contents into a
 * data area and one record per entry, then write the records followed by the names as the
 * directory. The legacy builder lays out its header, trailer, CRC and encryption itself, step by
 * step, while the current one leaves the framing to the shared assembly helpers. Names go in as
 * given, without any check here. The last two functions only prepare entry lists for the builders.
 */
#include "fixture_writer.h"

#include <cstring>

#include "archive/entry_keys.h"
#include "archive_assembly.h"
#include "crypto/crc32.h"

// The data area and the records (CRC, sizes) that describe it.
static Bytes BuildDataArea(const std::vector<FixtureEntry>& entries, const FixtureOptions& o,
                           std::vector<EntryRecord>* records) {
    Bytes data;
    Bytes solidContent;
    Crc32 crc;
    records->clear();
    for (const FixtureEntry& e : entries) {
        EntryRecord r;
        // The CRC is taken from the plain contents, before compression and encryption.
        r.crc = crc.Compute(e.content.data(), e.content.size());
        r.attributes = e.attributes;
        r.lastWriteTime = e.lastWriteTime;
        r.unpackedSize = e.content.size();
        // Solid contents are only collected here and compressed as one sequence after the loop,
        // whatever compressData says. The records keep their default storedSize, as no entry has a
        // stored piece of its own.
        if (o.solid) {
            solidContent.insert(solidContent.end(), e.content.begin(), e.content.end());
        } else {
            Bytes stored = o.compressData ? CompressToBlocks(e.content) : e.content;
            // Each entry has its own key, made from the archive's key and the name, so equal
            // contents under two names are encrypted under different keys. The solid stream has
            // one key for all.
            if (o.encrypt) EncryptFrom(stored, 0, EntryKey(o.key, e.name));
            r.storedSize = stored.size();
            data.insert(data.end(), stored.begin(), stored.end());
        }
        records->push_back(r);
    }
    if (o.solid) {
        data = CompressToBlocks(solidContent);
        if (o.encrypt) EncryptFrom(data, 0, StreamKey(o.key));
    }
    return data;
}

Bytes BuildLegacyArchive(const std::vector<FixtureEntry>& entries, const FixtureOptions& o) {
    std::vector<EntryRecord> records;
    const Bytes data = BuildDataArea(entries, o, &records);
    const uint32_t entryFlags = (o.compressData || o.solid ? kLegacyCompressed : 0) |
                                (o.crc ? kLegacyCrc : 0) | (o.encrypt ? kLegacyEncrypted : 0);
    Bytes plain(records.size() * kLegacyRecordSize);
    for (size_t i = 0; i < records.size(); ++i) {
        WriteLegacyRecord(records[i], entryFlags, plain.data() + i * kLegacyRecordSize);
    }
    for (const FixtureEntry& e : entries) AppendLegacyName(plain, e.name);
    Bytes body;
    if (o.compressBody) {
        // A compressed body starts with its plain size in four bytes, ahead of the blocks.
        body.resize(4);
        PutU32(body.data(), static_cast<uint32_t>(plain.size()));
        const Bytes blocks = CompressToBlocks(plain);
        body.insert(body.end(), blocks.begin(), blocks.end());
    } else {
        body = plain;
    }
    // Trailer: the check word (encrypted bodies) and the CRC.
    if (o.encrypt) body.resize(body.size() + 8, 0);
    else if (o.crc) body.resize(body.size() + 4, 0);
    Bytes header(kLegacyHeaderFixedSize);
    std::memcpy(header.data(), o.solid ? "ZRK1" : "ZRK0", 4);
    PutU32(header.data() + 4, (o.compressBody ? kLegacyCompressed : 0) | (o.crc ? kLegacyCrc : 0) |
                                  (o.encrypt ? kLegacyEncrypted : 0));
    PutU32(header.data() + 8, static_cast<uint32_t>(entries.size()));
    // This size includes the trailer, so the trailer must have been added to the body before this
    // point.
    PutU32(header.data() + 12, static_cast<uint32_t>(kLegacyHeaderFixedSize + body.size()));
    // The CRC runs over the finished header and goes on over the body up to its last four bytes,
    // where it is then stored. It must come after all header fields are set. In an encrypted body
    // the trailer is 8 bytes: the first four stay zero and are covered, the last four take the
    // CRC.
    if (o.crc) {
        Crc32 crc;
        const uint32_t value = crc.Update(body.data(), body.size() - 4,
                                          crc.Compute(header.data(), header.size()));
        PutU32(body.data() + body.size() - 4, value);
    }
    // Encryption comes last because the CRC is that of the plain body; the header itself stays
    // readable.
    if (o.encrypt) EncryptFrom(body, 0, DirectoryKey(o.key));
    header.insert(header.end(), body.begin(), body.end());

    // With a lead record the data comes before the header; without one the archive starts with the
    // header and the data follows directly.
    if (o.afterLead) return AssembleArchive(data, header);
    Bytes archive = header;
    archive.insert(archive.end(), data.begin(), data.end());
    return archive;
}

Bytes BuildCurrentArchive(const std::vector<FixtureEntry>& entries, const FixtureOptions& o,
                          const std::vector<EntryRecord>* given) {
    std::vector<EntryRecord> records;
    const Bytes data = BuildDataArea(entries, o, &records);
    // Given records replace the computed ones completely, while the data area is still made from
    // the contents, so the two can be made to disagree. The compressBody, crc and afterLead
    // options have no effect in this function.
    if (given) records = *given;
    Bytes body(records.size() * kEntryRecordSize);
    for (size_t i = 0; i < records.size(); ++i) {
        WriteEntryRecord(records[i], body.data() + i * kEntryRecordSize);
    }
    for (const FixtureEntry& e : entries) AppendStoredName(body, e.name);
    const uint32_t flags = (o.compressData || o.solid ? kHeaderFilesCompressed : 0) | (o.solid ? kHeaderSolid : 0) |
                           (o.encrypt ? kHeaderFilesEncrypted : 0);
    return AssembleArchive(data, HeaderBlockOf(flags, records.size(), body, o.encrypt, o.key));
}

std::vector<FixtureEntry> MixedEntries(const std::vector<std::pair<std::string, size_t>>& namesAndSizes,
                                       uint32_t firstSeed) {
    std::vector<FixtureEntry> entries;
    uint32_t seed = firstSeed;
    for (const auto& file : namesAndSizes) {
        FixtureEntry entry;
        entry.name = file.first;
        // The seed moves on with each file, so two entries of the same size still differ in
        // content.
        entry.content = MakeData(DataKind::kMixed, file.second, seed++);
        entries.push_back(entry);
    }
    return entries;
}

std::vector<FixtureEntry> BadNamesAndOneGoodEntry(const std::vector<std::string>& badNames, size_t badSize,
                                                  const std::string& goodName, size_t goodSize) {
    std::vector<FixtureEntry> entries;
    for (const std::string& name : badNames) {
        FixtureEntry entry;
        entry.name = name;
        // All bad entries share seed 1 and the good one has seed 2, so a refused entry's bytes
        // cannot pass for the good one's even at equal sizes.
        entry.content = MakeData(DataKind::kMixed, badSize, 1);
        entries.push_back(entry);
    }
    FixtureEntry good;
    good.name = goodName;
    good.content = MakeData(DataKind::kMixed, goodSize, 2);
    entries.push_back(good);
    return entries;
}
