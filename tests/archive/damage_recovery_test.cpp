// A damaged data area gives back every entry whose bytes are not damaged.
// A tree of a few dozen files is packed at each level, with and without a
// key; then one byte is flipped, or one block's head is cut, at positions
// across the data area. Every entry outside the damaged block must come back
// byte for byte with its time, every damaged entry must be named, no entry
// may be reported intact that is not, and one codec or a pool of them must
// give the same result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "archive/archive_format.h"
#include "archive/engine_setup.h"
#include "archive_test_support.h"
#include "codec/block_head.h"
#include "crypto/format_constants.h"
#include "crypto/keystream_cipher.h"
#include "platform/file_attributes.h"
#include "platform/path_syntax.h"
#include "platform/paths.h"

namespace {

const uint64_t kTime = 132100000000000000ull;
const char* const kKey = "damage key";

struct DamageCase {
    int level;
    bool key;
};

std::string CaseName(const ::testing::TestParamInfo<DamageCase>& info) {
    return "Level" + std::to_string(info.param.level) + (info.param.key ? "Key" : "Plain");
}

// One extraction of a damaged archive: what it returned, every event, the
// damage list, and the files it wrote.
struct Outcome {
    bool result = false;
    std::vector<uint32_t> codes;
    std::vector<std::string> texts;
    std::vector<EntryDamage> damaged;
    std::map<std::string, Bytes> files;
};

// Where each entry's bytes lie in the data area, and the damage to apply.
struct Damage {
    std::string label;
    std::vector<std::pair<size_t, uint8_t>> bytes;  // archive offset, new value
    std::set<size_t> inDamagedBlock;                // entries whose bytes lie there
};

struct Totals {
    int positions = 0;
    int recovered = 0;
    int lost = 0;
    int inDamagedBlocks = 0;
};

class DamageRecovery : public ::testing::TestWithParam<DamageCase> {
protected:
    void SetUp() override {
        // 40 files in nested folders: small text-like ones, a few of several
        // hundred KiB so that solid blocks hold several files and files
        // span blocks, an empty file and an empty folder.
        const size_t sizes[] = {
            1200,  45000, 300,   70000,  9000,   640000, 15,     22000, 5000,  130000,
            800,   60000, 33000, 2,      410000, 7000,   18000,  900,   52000, 3100,
            0,     27000, 9900,  760000, 4400,   1300,   88000,  600,   12000, 35000,
            250,   47000, 3900,  190000, 7700,   100,    540000, 2600,  14000, 66000,
        };
        for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
            const std::string name = "tree\\" + std::string(i % 3 == 0 ? "" : i % 3 == 1 ? "docs\\" : "src\\lib\\") +
                                     "file" + std::to_string(i) + ".dat";
            const Bytes content = MakeData(DataKind::kMixed, sizes[i], static_cast<uint32_t>(100 + i));
            MakeFile(scratch.At("in\\" + name), content, kTime + i * 10000000ull);
            originals[name] = content;
        }
        ASSERT_TRUE(CreateDirectoryChain(scratch.At("in\\tree\\empty folder")));

        EngineOptions writerOptions = PackOptions(scratch.At("a.zrk"), {scratch.At("in\\tree")}, GetParam().level);
        WithCaseKey(writerOptions);
        ASSERT_TRUE(BuildArchiveWith(writerOptions));
        archive = ReadWholeFile(scratch.At("a.zrk"));

        ArchiveEngine reader;
        ASSERT_TRUE(ReadyEngine(reader, ReaderOf(archive)));
        ASSERT_TRUE(reader.Open());
        names = reader.Results().entryNames;
        records = reader.Results().entries;
        dataEnd = static_cast<size_t>(GetU64(archive.data() + 8));
        MapBlocks();
    }

    // The case's password, when it has one.
    void WithCaseKey(EngineOptions& options) const {
        if (GetParam().key) SetEngineKeyText(options, kCryptoPassword, kKey);
    }
    // The options of reading `bytes`, written to d.zrk, with the case's key;
    // extraction writes below `folder` (none: Open alone).
    EngineOptions ReaderOf(const Bytes& bytes, const std::string& folder = std::string()) {
        EXPECT_TRUE(WriteWholeFile(scratch.At("d.zrk"), bytes));
        EngineOptions options = UnpackOptions(scratch.At("d.zrk"), folder.empty() ? folder : scratch.At(folder));
        WithCaseKey(options);
        return options;
    }

    bool IsFile(size_t i) const { return (records[i].attributes & kAttributeDirectory) == 0; }

    // Block boundaries of the data area and which entries each block holds:
    // per file, the blocks of one entry; solid, the entries whose unpacked
    // bytes overlap the block's 1 MiB.
    void MapBlocks() {
        Bytes plain(archive.begin(), archive.begin() + static_cast<long>(dataEnd));
        size_t offset = kLeadRecordSize;
        uint64_t unpacked = 0;
        KeystreamCipher cipher;
        if (GetParam().key && GetParam().level == 2) {
            // One keystream over the whole data area.
            cipher.SetKey(kKey);
            cipher.Decrypt(plain.data() + kLeadRecordSize, dataEnd - kLeadRecordSize);
        }
        for (size_t i = 0; i < records.size(); ++i) {
            entryStart.push_back(offset);
            entryUnpacked.push_back(unpacked);
            if (!IsFile(i)) continue;
            if (GetParam().key && GetParam().level != 2) {
                // A keystream of its own for each entry.
                cipher.SetKey(std::string(kKey) + names[i]);
                cipher.Decrypt(plain.data() + offset, static_cast<size_t>(records[i].storedSize));
            }
            offset += static_cast<size_t>(records[i].storedSize);
            unpacked += records[i].unpackedSize;
        }
        if (GetParam().level == 0) return;
        if (GetParam().level == 1) {
            for (size_t i = 0; i < records.size(); ++i) {
                size_t at = entryStart[i];
                const size_t end = at + static_cast<size_t>(records[i].storedSize);
                while (IsFile(i) && at < end) {
                    blocks.push_back(Block{at, 0, {i}});
                    at += ContainerLength(plain.data() + at);
                    blocks.back().end = at;
                }
            }
            return;
        }
        size_t at = kLeadRecordSize;
        for (uint64_t first = 0; at < dataEnd; first += kPieceSize) {
            Block block{at, at + ContainerLength(plain.data() + at), {}};
            for (size_t i = 0; i < records.size(); ++i) {
                const uint64_t from = entryUnpacked[i], to = from + records[i].unpackedSize;
                if (IsFile(i) && from < first + kPieceSize && to > first) block.entries.insert(i);
            }
            blocks.push_back(block);
            at = block.end;
        }
        ASSERT_EQ(at, dataEnd);
        ASSERT_GE(blocks.size(), 3u);
    }

    static size_t ContainerLength(const uint8_t* p) {
        BlockHead head = ReadHeadStart(p);
        if (head.form != BlockForm::kStored) ReadCodedHeadFields(p, &head);
        return static_cast<size_t>(head.ContainerLength());
    }

    // The entries whose bytes lie where the archive byte `at` is.
    std::set<size_t> EntriesAt(size_t at) const {
        for (const Block& block : blocks) {
            if (at >= block.start && at < block.end) return block.entries;
        }
        for (size_t i = 0; i < records.size(); ++i) {
            if (IsFile(i) && at >= entryStart[i] && at < entryStart[i] + records[i].storedSize) return {i};
        }
        return {};
    }

    std::vector<Damage> Damages() const {
        std::vector<Damage> list;
        const int kFlips = 14;
        for (int k = 0; k < kFlips; ++k) {
            const size_t at = kLeadRecordSize + (dataEnd - 1 - kLeadRecordSize) * k / (kFlips - 1);
            list.push_back(Damage{"flip at " + std::to_string(at),
                                  {{at, static_cast<uint8_t>(archive[at] ^ 0x5A)}},
                                  EntriesAt(at)});
        }
        // The head of every solid block; per file, a sample of the blocks.
        const size_t step = GetParam().level == 2 ? 1 : std::max<size_t>(1, blocks.size() / 8);
        for (size_t b = 0; b < blocks.size(); b += step) {
            Damage cut{"head cut at " + std::to_string(blocks[b].start), {}, blocks[b].entries};
            for (size_t j = 0; j < kWordHeadLength && blocks[b].start + j < dataEnd; ++j) {
                cut.bytes.push_back({blocks[b].start + j, static_cast<uint8_t>(0xC3 + j)});
            }
            list.push_back(cut);
        }
        return list;
    }

    Outcome Extract(const Bytes& bytes, uint32_t workers, const std::string& folder) {
        Outcome outcome;
        ArchiveEngine reader;
        EventLog log;
        EngineOptions readerOptions = ReaderOf(bytes, folder);
        readerOptions.workerCount = workers;
        EXPECT_TRUE(ReadyEngine(reader, readerOptions, log));
        outcome.result = reader.ExtractAll();
        outcome.codes = log.codes;
        outcome.texts = log.texts;
        outcome.damaged = reader.Results().damagedEntries;
        for (const auto& item : SnapshotTree(reader.Options().outputFolder)) {
            if (!item.second.folder) {
                outcome.files[item.first] = ReadWholeFile(scratch.At(folder + "\\" + item.first));
            }
        }
        return outcome;
    }

    // The checks of one damaged archive; adds to the figures.
    void Check(const Damage& damage, const Outcome& got, const std::string& folder, Totals* totals) {
        std::set<size_t> damaged;
        bool unreadable = false;
        for (const EntryDamage& d : got.damaged) {
            damaged.insert(d.index);
            unreadable = unreadable || d.kind == kDamageUnreadable;
            // Named, with its output path, in the way it was damaged.
            const uint32_t code = d.kind == kDamageUnreadable ? kEventArchiveReadFailed : kEventFileCrcMismatch;
            const std::string path = scratch.At(folder + "\\" + names[d.index]);
            bool named = false;
            for (size_t e = 0; e < got.codes.size(); ++e) named = named || (got.codes[e] == code && got.texts[e] == path);
            EXPECT_TRUE(named) << damage.label << ": " << names[d.index];
            // Only entries whose bytes lie in the damaged block.
            EXPECT_TRUE(damage.inDamagedBlock.count(d.index)) << damage.label << ": " << names[d.index];
        }
        EXPECT_EQ(got.result, !unreadable) << damage.label;
        const std::map<std::string, TreeItem> tree = SnapshotTree(scratch.At(folder));
        for (size_t i = 0; i < records.size(); ++i) {
            const std::string& native = names[i];  // the tree's keys are "\\"-separated
            if (!IsFile(i)) {
                EXPECT_TRUE(tree.count(native) && tree.at(native).folder) << damage.label << ": " << names[i];
                continue;
            }
            // Damaged entries still get their folder.
            const int separator = FindLastChar(native, '\\');
            if (separator > 0) {
                EXPECT_TRUE(PathExists(scratch.At(folder + "\\" + native.substr(0, separator)))) << names[i];
            }
            if (damaged.count(i)) {
                ++totals->lost;
                continue;
            }
            // Reported intact: byte for byte, with its time.
            ++totals->recovered;
            const auto file = got.files.find(native);
            ASSERT_TRUE(file != got.files.end()) << damage.label << ": " << names[i];
            EXPECT_TRUE(file->second == originals.at(names[i]))
                << damage.label << ": " << names[i];
            EXPECT_EQ(tree.at(native).lastWriteTime, records[i].lastWriteTime) << damage.label << ": " << names[i];
        }
        ++totals->positions;
        totals->inDamagedBlocks += static_cast<int>(damage.inDamagedBlock.size());
    }

    struct Block {
        size_t start;
        size_t end;
        std::set<size_t> entries;
    };

    ScratchFolder scratch;
    std::map<std::string, Bytes> originals;  // by stored name
    Bytes archive;
    std::vector<std::string> names;
    std::vector<EntryRecord> records;
    std::vector<size_t> entryStart;        // archive offset of each entry's data (per file)
    std::vector<uint64_t> entryUnpacked;   // unpacked offset in the solid stream
    std::vector<Block> blocks;
    size_t dataEnd = 0;
};

TEST_P(DamageRecovery, EverythingOutsideTheDamagedBlockComesBack) {
    ASSERT_GE(records.size(), 40u);
    Totals totals;
    int run = 0;
    for (const Damage& damage : Damages()) {
        Bytes bytes = archive;
        for (const auto& change : damage.bytes) bytes[change.first] = change.second;
        const std::string serial = "out" + std::to_string(run) + "s";
        const std::string pooled = "out" + std::to_string(run) + "p";
        ++run;
        const Outcome one = Extract(bytes, 1, serial);
        Check(damage, one, serial, &totals);
        // A pool of codecs reads ahead past the damage and must come to the
        // same: the same events (with their own output folder), damage and files.
        const Outcome pool = Extract(bytes, 3, pooled);
        EXPECT_EQ(pool.result, one.result) << damage.label;
        EXPECT_EQ(pool.codes, one.codes) << damage.label;
        ASSERT_EQ(pool.damaged.size(), one.damaged.size()) << damage.label;
        for (size_t d = 0; d < one.damaged.size(); ++d) {
            EXPECT_EQ(pool.damaged[d].index, one.damaged[d].index) << damage.label;
            EXPECT_EQ(pool.damaged[d].kind, one.damaged[d].kind) << damage.label;
        }
        EXPECT_TRUE(pool.files == one.files) << damage.label;
    }
    std::printf("damage figures, level %d%s: %d damaged archives, %d entries recovered, %d lost, "
                "%d entries in the damaged blocks\n",
                GetParam().level, GetParam().key ? " with key" : "", totals.positions, totals.recovered,
                totals.lost, totals.inDamagedBlocks);
}

INSTANTIATE_TEST_SUITE_P(Levels, DamageRecovery,
                         ::testing::Values(DamageCase{0, false}, DamageCase{0, true}, DamageCase{1, false},
                                           DamageCase{1, true}, DamageCase{2, false}, DamageCase{2, true}),
                         CaseName);

}  // namespace
