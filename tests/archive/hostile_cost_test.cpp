// Hostile archives that used to cost far more than their size: a damaged
// solid archive whose data area is full of candidate block tags, and
// directories whose compressed body expands far beyond what its entries
// take. Each must be read in time and memory in proportion to what it
// really holds, with the same entries given back as from any other damage.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "archive/directory_parser.h"
#include "archive_test_support.h"
#include "codec/block_head.h"
#include "crypto/crc32.h"
#include "fixture_writer.h"
#include "hostile_archives.h"
#include "platform/vml_exception.h"

namespace {

// The options of checking the archive at `path` on `workers` codec workers:
// every entry is decoded and checked, nothing is written.
EngineOptions VerifyOptions(const std::string& path, uint32_t workers) {
    EngineOptions options = UnpackOptions(path);
    options.verifyOnly = true;
    options.workerCount = workers;
    return options;
}

// The entries the last ExtractAll found damaged.
std::set<size_t> DamagedIndexes(const ArchiveEngine& reader) {
    std::set<size_t> damaged;
    for (const EntryDamage& d : reader.Results().damagedEntries) damaged.insert(d.index);
    return damaged;
}

struct FloodCase {
    uint64_t candidateBytes;
    bool key;
    uint32_t workers;
};

std::string FloodName(const ::testing::TestParamInfo<FloodCase>& info) {
    return std::to_string(info.param.candidateBytes >> 10) + "KiB" + (info.param.key ? "Key" : "Plain") +
           std::to_string(info.param.workers) + "Workers";
}

class CandidateTagFlood : public ::testing::TestWithParam<FloodCase> {
protected:
    ScratchFolder scratch;
};

// The first block's tag is zeroed and candidate tags fill the bytes behind
// it: exactly the entries whose bytes lie in the blocks the damage touches
// are named, every other one is checked intact.
TEST_P(CandidateTagFlood, OnlyTheBlocksUnderTheTagsAreLost) {
    SolidArchiveShape shape;
    shape.codedBlocks = false;  // stored blocks: quick to build, and a tag every 8 bytes all the same
    shape.damageFirstTag = true;
    shape.candidateBytes = GetParam().candidateBytes;
    shape.encrypt = GetParam().key;
    shape.key = GetParam().key ? "flood key" : "";
    const HostileArchive archive = MakeSolidArchive(shape);
    const uint64_t damageEnd = kLeadRecordSize + 4 + shape.candidateBytes;
    std::set<size_t> expected;
    for (size_t b = 0; b + 1 < archive.blockStarts.size(); ++b) {
        if (archive.blockStarts[b] >= damageEnd) continue;
        for (uint32_t f = 0; f < shape.filesPerBlock; ++f) expected.insert(b * shape.filesPerBlock + f);
    }
    ASSERT_LT(expected.size(), archive.names.size());

    ASSERT_TRUE(WriteWholeFile(scratch.At("flood.zrk"), archive.bytes));
    ArchiveEngine reader;
    EventLog log;
    EngineOptions readerOptions = VerifyOptions(scratch.At("flood.zrk"), GetParam().workers);
    if (GetParam().key) {
        readerOptions.encryptHeader = 1;
        readerOptions.key = shape.key;
    }
    ASSERT_TRUE(ReadyEngine(reader, readerOptions, log));
    EXPECT_FALSE(reader.ExtractAll());
    for (const EntryDamage& d : reader.Results().damagedEntries) {
        EXPECT_EQ(d.kind, kDamageUnreadable) << reader.Results().entryNames[d.index];
    }
    EXPECT_EQ(DamagedIndexes(reader), expected);
    EXPECT_FALSE(log.Saw(kEventFileCrcMismatch));
}

INSTANTIATE_TEST_SUITE_P(Shapes, CandidateTagFlood,
                         ::testing::Values(FloodCase{32 << 10, false, 1}, FloodCase{512 << 10, false, 1},
                                           FloodCase{4 << 20, false, 1}, FloodCase{4 << 20, false, 3},
                                           FloodCase{32 << 10, true, 1}, FloodCase{512 << 10, true, 3},
                                           FloodCase{4 << 20, true, 1}),
                         FloodName);

// False heads in the damaged block, in front of the next real one: heads
// of 1 MiB stored blocks whose chain runs into the middle of the next
// block, and one whose block ends right at the next block but holds less
// than 1 MiB. None of them is taken; the stream goes on at the next block.
TEST(CandidateChains, FalseHeadsBeforeTheNextBlockAreRejected) {
    SolidArchiveShape shape;
    shape.codedBlocks = false;
    shape.blocks = 6;
    shape.damageFirstTag = true;
    HostileArchive archive = MakeSolidArchive(shape);
    const size_t first = static_cast<size_t>(archive.blockStarts[0]);
    const size_t second = static_cast<size_t>(archive.blockStarts[1]);
    for (size_t at = first + 8; at < first + 8192; at += 64) {
        std::memcpy(archive.bytes.data() + at, "ZRB0", 4);
        PutU32(archive.bytes.data() + at + 4, kPieceSize);
    }
    const size_t shortOne = first + 8192;
    std::memcpy(archive.bytes.data() + shortOne, "ZRB0", 4);
    PutU32(archive.bytes.data() + shortOne + 4, static_cast<uint32_t>(second - shortOne - 8));
    ScratchFolder scratch;
    ASSERT_TRUE(WriteWholeFile(scratch.At("chains.zrk"), archive.bytes));
    for (uint32_t workers : {1u, 3u}) {
        ArchiveEngine reader;
        EventLog log;
        ASSERT_TRUE(ReadyEngine(reader, VerifyOptions(scratch.At("chains.zrk"), workers), log));
        EXPECT_FALSE(reader.ExtractAll());
        EXPECT_EQ(DamagedIndexes(reader), (std::set<size_t>{0, 1})) << workers;
        EXPECT_FALSE(log.Saw(kEventFileCrcMismatch)) << workers;
    }
}

// A compressed body of blocks that each expand to 1 MiB of zeros.
class DirectoryBomb : public ::testing::Test {
protected:
    bool Open(const Bytes& archive) {
        EXPECT_TRUE(WriteWholeFile(scratch.At("bomb.zrk"), archive));
        reader.SetOptions(UnpackOptions(scratch.At("bomb.zrk")));
        return reader.Open();
    }
    ScratchFolder scratch;
    ArchiveEngine reader;
};

TEST_F(DirectoryBomb, APlainLengthOnlyLongNamesCouldFillIsRefused) {
    // The count passes a bound for names of up to 64 KiB, not for 4 KiB.
    EXPECT_FALSE(Open(MakeDirectoryBomb(DirectoryBombShape())));
}

TEST_F(DirectoryBomb, OnlyTheEntriesAreDecodedAndKept) {
    DirectoryBombShape shape;
    shape.longestName = kLongestEntryName;
    const Bytes archive = MakeDirectoryBomb(shape);
    ASSERT_TRUE(Open(archive));
    const uint64_t plainLength = static_cast<uint64_t>(shape.copies) * kPieceSize;
    const size_t count = reader.Results().entries.size();
    EXPECT_EQ(count, static_cast<size_t>(plainLength / (kEntryRecordSize + 2 + kLongestEntryName) + 1));
    // Zero records, names of no bytes: no name, so nothing extracts.
    EXPECT_TRUE(reader.Results().entryNames.back().empty());
    EXPECT_EQ(reader.Facts().totalUnpacked, 0u);
}

// Stored names at the edge of what a reader accepts, in plain and
// compressed directories of both layouts.
TEST(LongNames, OverFourKibibytesIsDamage) {
    struct Case {
        size_t length;
        bool opens;
    } cases[] = {{kLongestEntryName, true}, {kLongestEntryName + 1, false}, {20000, false}};
    ScratchFolder scratch;
    for (const Case& c : cases) {
        for (int layout = 0; layout < 3; ++layout) {
            const std::vector<FixtureEntry> entries =
                MixedEntries({{"short.txt", 100}, {std::string(c.length, 'n'), 100}});
            FixtureOptions options;
            options.compressBody = layout == 2;
            const Bytes bytes =
                layout == 0 ? BuildCurrentArchive(entries, options) : BuildLegacyArchive(entries, options);
            ASSERT_TRUE(WriteWholeFile(scratch.At("n.zrk"), bytes));
            ArchiveEngine reader;
            reader.SetOptions(UnpackOptions(scratch.At("n.zrk")));
            EXPECT_EQ(reader.Open(), c.opens) << c.length << " layout " << layout;
            if (c.opens) {
                EXPECT_EQ(reader.Results().entryNames[1].size(), c.length);
            }
        }
    }
}

// The plain form cut into blocks wherever it falls: records and names
// across block ends come out whole, and the parser takes any cut.
TEST(DirectoryPieces, RecordsAndNamesAcrossPieceEnds) {
    std::vector<std::string> names;
    Bytes plain;
    const uint32_t count = 700;
    for (uint32_t i = 0; i < count; ++i) {
        EntryRecord record;
        record.crc = i;
        record.unpackedSize = i * 3;
        plain.resize(plain.size() + kEntryRecordSize);
        WriteEntryRecord(record, plain.data() + plain.size() - kEntryRecordSize);
        names.push_back("folder\\" + std::string(i * 7 % 3000, static_cast<char>('a' + i % 26)) + ".txt");
    }
    for (const std::string& name : names) AppendStoredName(plain, name);
    plain.resize(plain.size() + 100, 0x55);  // behind the last name: not looked at
    for (bool legacy : {false, true}) {
        Bytes form = plain;
        if (legacy) {
            form.assign(count * kLegacyRecordSize, 0);
            for (uint32_t i = 0; i < count; ++i) {
                EntryRecord record;
                record.crc = i;
                record.unpackedSize = i * 3;
                WriteLegacyRecord(record, kLegacyCompressed, form.data() + i * kLegacyRecordSize);
            }
            for (const std::string& name : names) AppendLegacyName(form, name);
        }
        for (size_t piece : {size_t(1), size_t(31), size_t(4097), size_t(65536), form.size()}) {
            std::vector<std::string> gotNames;
            std::vector<EntryRecord> gotRecords;
            DirectoryParser parser(count, legacy, gotNames, gotRecords);
            bool fed = true;
            for (size_t at = 0; fed && at < form.size(); at += piece) {
                const size_t n = std::min(piece, form.size() - at);
                fed = parser.Feed(form.data() + at, n, at + n == form.size());
            }
            ASSERT_TRUE(fed && parser.Complete()) << legacy << " " << piece;
            EXPECT_EQ(gotNames, names) << legacy << " " << piece;
            ASSERT_EQ(gotRecords.size(), count);
            EXPECT_EQ(gotRecords[699].crc, 699u);
            EXPECT_EQ(gotRecords[699].unpackedSize, 699u * 3);
            if (legacy) {
                EXPECT_EQ(parser.LegacyFlags(), kLegacyCompressed);
            }
        }
        // Cut before the last name ends: damage.
        std::vector<std::string> gotNames;
        std::vector<EntryRecord> gotRecords;
        DirectoryParser parser(count, legacy, gotNames, gotRecords);
        EXPECT_FALSE(parser.Feed(form.data(), form.size() - 104, true)) << legacy;
    }
}

}  // namespace
