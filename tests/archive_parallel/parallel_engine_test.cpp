// The engine on a pool of workers writes the same archive bytes, makes the
// same callback calls in the same order and meets failures at the same
// place as the engine with one codec.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "archive/archive_engine.h"
#include "archive/block_pool.h"
#include "codec/block_head.h"
#include "parallel_test_support.h"

namespace {

enum class Layout { kManySmall, kSeveralMiB, kMixed };

struct Case {
    const char* name;
    bool solid;
    bool encrypted;
    Layout layout;
    uint32_t workers;
};

void MakeSources(const ScratchFolder& dir, Layout layout) {
    uint32_t seed = 1;
    if (layout != Layout::kSeveralMiB) {
        for (int i = 0; i < 120; ++i) {
            const size_t size = (i * 7919u) % 9000u;
            char name[64];
            std::snprintf(name, sizeof(name), "src/d%d/f%03d.%s", i % 5, i, i % 3 ? "txt" : "bin");
            WriteWholeFileMakingFolders(dir.At(name), MakeData(DataKind::kMixedWithRepeats, size, seed++));
        }
        std::filesystem::create_directories(dir.At("src/empty"));
    }
    if (layout != Layout::kManySmall) {
        const struct {
            const char* name;
            size_t size;
        } big[] = {{"src/big/a.dat", 3 * 1048576 + 1000}, {"src/big/b.dat", 1048576}, {"src/big/c.dat", 2 * 1048576 + 1}};
        for (const auto& file : big) {
            WriteWholeFileMakingFolders(dir.At(file.name), MakeData(DataKind::kMixedWithRepeats, file.size, seed++));
        }
    }
    // One fixed time for everything, so that trees made apart give the same archive.
    const auto fixed = std::filesystem::file_time_type() + std::chrono::hours(24 * 365 * 40);
    for (const auto& item : std::filesystem::recursive_directory_iterator(dir.At("src"))) {
        // Folders keep theirs: not every system lets a folder's time be set.
        if (item.is_regular_file()) std::filesystem::last_write_time(item.path(), fixed);
    }
}

const char kCaseKey[] = "parallel secret";

// The options of packing dir's src into `archive` as the case asks, on
// `workers` codec workers.
EngineOptions CasePackOptions(const ScratchFolder& dir, const Case& c, uint32_t workers, const std::string& archive) {
    EngineOptions options = PackOptions(dir.At(archive), {dir.At("src")}, c.solid ? 2 : 1);
    SetEngineKeyText(options, c.encrypted ? kCryptoPassword : kCryptoNone, kCaseKey);
    options.workerCount = workers;
    return options;
}

// The options of extracting `archive` below `out` with `key` (empty:
// none), on `workers` codec workers.
EngineOptions CaseUnpackOptions(const ScratchFolder& dir, const std::string& archive, const std::string& key,
                                uint32_t workers, const std::string& out) {
    EngineOptions options = UnpackOptions(dir.At(archive), dir.At(out));
    SetEngineKeyText(options, key.empty() ? kCryptoNone : kCryptoPassword, key);
    options.workerCount = workers;
    return options;
}

struct BuildResult {
    bool ok = false;
    uint32_t workersUsed = 0;
    Bytes archive;
    CallLog log;
};

BuildResult BuildWith(const ScratchFolder& dir, const Case& c, uint32_t workers, const std::string& name) {
    ArchiveEngine engine;
    EngineCallbacks callbacks;
    BuildResult result;
    RecordCalls(callbacks, result.log);
    EXPECT_TRUE(ReadyEngine(engine, CasePackOptions(dir, c, workers, name), callbacks));
    result.ok = engine.Build();
    result.workersUsed = engine.ActiveWorkerCount();
    result.archive = ReadWholeFile(dir.At(name));
    return result;
}

struct ExtractResult {
    bool ok = false;
    uint32_t workersUsed = 0;
    CallLog log;
    std::vector<std::pair<std::string, Bytes>> tree;
};

ExtractResult ExtractWith(const ScratchFolder& dir, const std::string& archive, const std::string& key,
                          uint32_t workers, const std::string& out, bool verifyOnly) {
    ArchiveEngine engine;
    EngineCallbacks callbacks;
    ExtractResult result;
    RecordCalls(callbacks, result.log);
    EngineOptions options = CaseUnpackOptions(dir, archive, key, workers, out);
    options.verifyOnly = verifyOnly;
    EXPECT_TRUE(ReadyEngine(engine, options, callbacks));
    result.ok = engine.ExtractAll();
    result.workersUsed = engine.ActiveWorkerCount();
    result.tree = ReadTree(dir.At(out));
    return result;
}

// The many small files make less than one block when packed solid: such a
// job codes on the engine's own thread and starts no workers.
uint32_t WorkersExpected(const Case& c) {
    if (c.solid && c.layout == Layout::kManySmall) return 1;
    return BlockPool::WorkersThatFit(c.workers);
}

class ParallelEngineTest : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(ParallelEngineTest, SameArchiveSameCallsSameFiles) {
    const Case& c = GetParam();
    ScratchFolder dir;
    MakeSources(dir, c.layout);

    const BuildResult one = BuildWith(dir, c, 1, "one.zrk");
    const BuildResult many = BuildWith(dir, c, c.workers, "many.zrk");
    EXPECT_EQ(one.workersUsed, 1u);
    EXPECT_EQ(many.workersUsed, WorkersExpected(c));
    ASSERT_TRUE(one.ok);
    ASSERT_TRUE(many.ok);
    EXPECT_TRUE(one.archive == many.archive) << "archives differ";
    EXPECT_EQ(one.log.lines, many.log.lines);

    const std::string key = c.encrypted ? kCaseKey : "";
    const ExtractResult outOne = ExtractWith(dir, "one.zrk", key, 1, "out1", false);
    const ExtractResult outMany = ExtractWith(dir, "one.zrk", key, c.workers, "outN", false);
    ASSERT_TRUE(outOne.ok);
    ASSERT_TRUE(outMany.ok);
    EXPECT_EQ(outMany.workersUsed, WorkersExpected(c));
    EXPECT_TRUE(outOne.tree == outMany.tree);
    // Relative names differ only by the log's output folder.
    ASSERT_EQ(outOne.log.lines.size(), outMany.log.lines.size());
    for (size_t i = 0; i < outOne.log.lines.size(); ++i) {
        std::string expected = outOne.log.lines[i];
        const size_t at = expected.find("out1");
        if (at != std::string::npos) expected.replace(at, 4, "outN");
        EXPECT_EQ(expected, outMany.log.lines[i]) << "call " << i;
    }

    const ExtractResult testOne = ExtractWith(dir, "one.zrk", key, 1, "t", true);
    const ExtractResult testMany = ExtractWith(dir, "one.zrk", key, c.workers, "t", true);
    EXPECT_TRUE(testOne.ok);
    EXPECT_TRUE(testMany.ok);
    EXPECT_EQ(testOne.log.lines, testMany.log.lines);
}

// The extracted tree holds exactly the sources.
TEST(ParallelEngineContentTest, ExtractedFilesAreTheSources) {
    ScratchFolder dir;
    MakeSources(dir, Layout::kMixed);
    const Case c{"solid", true, false, Layout::kMixed, 4};
    ASSERT_TRUE(BuildWith(dir, c, 4, "a.zrk").ok);
    const ExtractResult out = ExtractWith(dir, "a.zrk", "", 4, "out", false);
    ASSERT_TRUE(out.ok);
    const auto sources = ReadTree(dir.At("src"));
    ASSERT_EQ(out.tree.size(), sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(out.tree[i].first, "src/" + sources[i].first);
        EXPECT_TRUE(out.tree[i].second == sources[i].second) << sources[i].first;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ParallelEngineTest,
    ::testing::Values(Case{"PerFileManySmall", false, false, Layout::kManySmall, 4},
                      Case{"PerFileSeveralMiB", false, false, Layout::kSeveralMiB, 3},
                      Case{"SolidMixed", true, false, Layout::kMixed, 4},
                      Case{"SolidManySmall", true, false, Layout::kManySmall, 2},
                      Case{"PerFileEncrypted", false, true, Layout::kMixed, 4},
                      Case{"SolidEncrypted", true, true, Layout::kMixed, 3},
                      Case{"SolidOneBlockWithoutWorkers", true, false, Layout::kManySmall, 16},
                      Case{"MoreWorkersThanBlocks", true, false, Layout::kMixed, 16},
                      Case{"PerFileMoreWorkersThanBlocks", false, true, Layout::kSeveralMiB, 16}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

namespace {

// Offsets of the block containers of a data area that starts behind the
// 16-byte lead record, for `count` blocks.
std::vector<size_t> BlockOffsets(const Bytes& archive, size_t count) {
    std::vector<size_t> offsets;
    size_t at = 16;
    while (offsets.size() < count) {
        offsets.push_back(at);
        BlockHead head = ReadHeadStart(&archive[at]);
        if (head.form != BlockForm::kStored) ReadCodedHeadFields(&archive[at], &head);
        at += static_cast<size_t>(head.ContainerLength());
    }
    return offsets;
}

enum class Damage { kTag, kPrimaryIndex, kPayload, kLengthPastEntry };

struct DamageCase {
    const char* name;
    bool solid;
    Damage damage;
};

class ParallelDamageTest : public ::testing::TestWithParam<DamageCase> {};

}  // namespace

TEST_P(ParallelDamageTest, ADamagedBlockInTheMiddleGivesTheSameEventsAndResult) {
    const DamageCase& d = GetParam();
    ScratchFolder dir;
    MakeSources(dir, Layout::kSeveralMiB);
    const Case c{"", d.solid, false, Layout::kSeveralMiB, 1};
    BuildResult built = BuildWith(dir, c, 1, "good.zrk");
    ASSERT_TRUE(built.ok);
    // Block 2 lies in the middle of the first big file in both layouts
    // (a.dat comes first and has four blocks).
    Bytes& bytes = built.archive;
    const size_t block = BlockOffsets(bytes, 3)[1];
    ASSERT_NE(FormOfTag(&bytes[block]), BlockForm::kStored);
    switch (d.damage) {
        case Damage::kTag:
            std::memcpy(&bytes[block], "QQQQ", 4);
            break;
        case Damage::kPrimaryIndex:
            PutU32(&bytes[block + 12], 0x7FFFFFFF);
            break;
        case Damage::kPayload:
            for (size_t i = 40; i < 400; ++i) bytes[block + i] ^= 0x5A;
            break;
        case Damage::kLengthPastEntry:
            // A smaller unpacked length: the entry then needs one more block
            // than it has, and takes the first block of the next entry.
            PutU32(&bytes[block + 4], GetU32(&bytes[block + 4]) - 1);
            break;
    }
    ASSERT_TRUE(WriteWholeFileMakingFolders(dir.At("bad.zrk"), bytes));

    for (bool verifyOnly : {false, true}) {
        SCOPED_TRACE(verifyOnly ? "test" : "extract");
        const ExtractResult one = ExtractWith(dir, "bad.zrk", "", 1, "out", verifyOnly);
        // Sixteen workers have every block read ahead at once: the pool
        // is retired before the damage is met, and started again behind it.
        for (uint32_t workers : {2u, 5u, 16u}) {
            SCOPED_TRACE(workers);
            std::filesystem::remove_all(dir.At("out"));
            const ExtractResult many = ExtractWith(dir, "bad.zrk", "", workers, "out", verifyOnly);
            EXPECT_EQ(one.ok, many.ok);
            EXPECT_EQ(one.log.lines, many.log.lines);
            EXPECT_TRUE(one.tree == many.tree);
        }
        std::filesystem::remove_all(dir.At("out"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Damages, ParallelDamageTest,
    ::testing::Values(DamageCase{"SolidTag", true, Damage::kTag},
                      DamageCase{"SolidPrimaryIndex", true, Damage::kPrimaryIndex},
                      DamageCase{"SolidPayload", true, Damage::kPayload},
                      DamageCase{"SolidLength", true, Damage::kLengthPastEntry},
                      DamageCase{"PerFileTag", false, Damage::kTag},
                      DamageCase{"PerFilePrimaryIndex", false, Damage::kPrimaryIndex},
                      DamageCase{"PerFilePayload", false, Damage::kPayload},
                      DamageCase{"PerFileLength", false, Damage::kLengthPastEntry}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// The workers take the CRCs of the entries' pieces of each block: a wrong
// byte in a stored block, which decodes without complaint, must still be
// reported for exactly the entry it belongs to, whichever piece of a block
// that entry is, and the same way for every worker count.
TEST(ParallelCrcTest, WrongBytesInAStoredBlockAreReportedForTheirEntriesOnly) {
    for (bool solid : {true, false}) {
        SCOPED_TRACE(solid ? "solid" : "per-file");
        ScratchFolder dir;
        // Noise only, so every block is stored; small files around a big
        // one, so that in the solid stream the first block holds many whole
        // entries and the start of the big one.
        uint32_t x = 7;
        auto noise = [&x](size_t size) {
            Bytes bytes(size);
            for (uint8_t& b : bytes) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
            return bytes;
        };
        for (int i = 0; i < 40; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "src/a%02d.bin", i);
            WriteWholeFileMakingFolders(dir.At(name), noise(3000 + i * 100));
            std::snprintf(name, sizeof(name), "src/c%02d.bin", i);
            WriteWholeFileMakingFolders(dir.At(name), noise(2000 + i * 50));
        }
        WriteWholeFileMakingFolders(dir.At("src/b.bin"), noise(1048576 + 300000));
        const Case c{"", solid, false, Layout::kSeveralMiB, 1};
        BuildResult built = BuildWith(dir, c, 1, "good.zrk");
        ASSERT_TRUE(built.ok);
        // In the first stored block of 1 MiB flip a byte near its start
        // (solid: in a small file; per-file: in b.bin) and one near its end
        // (in b.bin either way).
        Bytes& bytes = built.archive;
        size_t at = 16;
        size_t payload = 0;
        while (at + 8 < bytes.size() && payload == 0) {
            BlockHead head = ReadHeadStart(&bytes[at]);
            if (head.form == BlockForm::kUnknown) break;
            if (head.form != BlockForm::kStored) ReadCodedHeadFields(&bytes[at], &head);
            if (head.form == BlockForm::kStored && head.length == 1048576) payload = at + 8;
            at += static_cast<size_t>(head.ContainerLength());
        }
        ASSERT_NE(payload, 0u);
        bytes[payload + 10000] ^= 0x01;
        bytes[payload + 1048000] ^= 0x01;
        ASSERT_TRUE(WriteWholeFileMakingFolders(dir.At("bad.zrk"), bytes));

        for (bool verifyOnly : {false, true}) {
            SCOPED_TRACE(verifyOnly ? "test" : "extract");
            const ExtractResult one = ExtractWith(dir, "bad.zrk", "", 1, "out", verifyOnly);
            char mismatch[32];
            std::snprintf(mismatch, sizeof(mismatch), "event %08X ", kEventFileCrcMismatch);
            size_t mismatches = 0;
            for (const std::string& line : one.log.lines) {
                if (line.rfind(mismatch, 0) == 0) ++mismatches;
            }
            EXPECT_EQ(mismatches, solid ? 2u : 1u);
            for (uint32_t workers : {2u, 5u}) {
                SCOPED_TRACE(workers);
                std::filesystem::remove_all(dir.At("out"));
                const ExtractResult many = ExtractWith(dir, "bad.zrk", "", workers, "out", verifyOnly);
                EXPECT_EQ(many.workersUsed, BlockPool::WorkersThatFit(workers));
                EXPECT_EQ(one.ok, many.ok);
                EXPECT_EQ(one.log.lines, many.log.lines);
                EXPECT_TRUE(one.tree == many.tree);
            }
            std::filesystem::remove_all(dir.At("out"));
        }
    }
}

// Deletes one source file when the engine announces the first one, so that
// it cannot be opened when its turn comes, with blocks still in flight.
static std::string gFileToDelete;
static int DeleteOnFirstAnnounce(uint32_t code, std::string text, ArchiveEngine* engine) {
    CallLog& log = *static_cast<CallLog*>(engine->Context());
    log.lines.push_back(std::to_string(code) + " " + text);
    if (code == kEventCompressingFile && !gFileToDelete.empty()) {
        std::filesystem::remove(gFileToDelete);
        gFileToDelete.clear();
    }
    return code == kEventSourceOpenFailed ? log.openFailedAnswer : 0;
}

TEST(ParallelBuildFailureTest, ASourceThatVanishesIsAskedAboutInTurn) {
    for (bool solid : {false, true}) {
        for (int answer : {0, 1}) {
            SCOPED_TRACE(std::string(solid ? "solid " : "per-file ") + std::to_string(answer));
            std::vector<CallLog> logs;
            std::vector<Bytes> archives;
            std::vector<bool> results;
            for (uint32_t workers : {1u, 4u}) {
                ScratchFolder dir;
                MakeSources(dir, Layout::kSeveralMiB);
                ArchiveEngine engine;
                EngineCallbacks callbacks;
                CallLog log;
                log.openFailedAnswer = answer;
                RecordCalls(callbacks, log);
                callbacks.eventCallback = &DeleteOnFirstAnnounce;
                const Case c{"", solid, false, Layout::kSeveralMiB, workers};
                ASSERT_TRUE(ReadyEngine(engine, CasePackOptions(dir, c, workers, "a.zrk"), callbacks));
                gFileToDelete = dir.At("src/big/c.dat");
                results.push_back(engine.Build());
                // Paths differ by scratch folder; keep what follows it.
                for (std::string& line : log.lines) {
                    const size_t at = line.find(dir.Path());
                    if (at != std::string::npos) line.erase(at, dir.Path().size());
                }
                logs.push_back(log);
                archives.push_back(ReadWholeFile(dir.At("a.zrk")));
            }
            EXPECT_EQ(results[0], answer == 0);
            EXPECT_EQ(results[0], results[1]);
            EXPECT_EQ(logs[0].lines, logs[1].lines);
            EXPECT_TRUE(archives[0] == archives[1]);
        }
    }
}

// Answers "skip" to every other existing file and "overwrite" to the rest,
// so that the reader ahead has to drop the blocks of skipped entries.
static int SkipEveryOther(uint32_t code, std::string text, ArchiveEngine* engine) {
    CallLog& log = *static_cast<CallLog*>(engine->Context());
    log.lines.push_back(std::to_string(code) + " " + text);
    if (code != kEventOutputExists) return 0;
    return (log.openFailedAnswer++ % 2) == 0 ? kAnswerSkip : kAnswerOverwrite;
}

TEST(ParallelExtractTest, SkippedEntriesLeaveTheOthersInStep) {
    for (bool solid : {false, true}) {
        for (bool encrypted : {false, true}) {
            SCOPED_TRACE(std::string(solid ? "solid" : "per-file") + (encrypted ? " encrypted" : ""));
            ScratchFolder dir;
            MakeSources(dir, Layout::kMixed);
            const Case c{"", solid, encrypted, Layout::kMixed, 1};
            ASSERT_TRUE(BuildWith(dir, c, 1, "a.zrk").ok);
            const std::string key = encrypted ? kCaseKey : "";
            std::vector<CallLog> logs;
            std::vector<std::vector<std::pair<std::string, Bytes>>> trees;
            for (uint32_t workers : {1u, 4u}) {
                // Every file exists already, with other content.
                std::filesystem::remove_all(dir.At("out"));
                for (const auto& item : ReadTree(dir.At("src"))) {
                    WriteWholeFileMakingFolders(dir.At("out/src/" + item.first), Bytes{'o', 'l', 'd'});
                }
                ArchiveEngine engine;
                EngineCallbacks callbacks;
                CallLog log;
                RecordCalls(callbacks, log);
                callbacks.eventCallback = &SkipEveryOther;
                ASSERT_TRUE(ReadyEngine(engine, CaseUnpackOptions(dir, "a.zrk", key, workers, "out"), callbacks));
                EXPECT_TRUE(engine.ExtractAll());
                logs.push_back(log);
                trees.push_back(ReadTree(dir.At("out")));
            }
            EXPECT_EQ(logs[0].lines, logs[1].lines);
            EXPECT_TRUE(trees[0] == trees[1]);
            EXPECT_EQ(logs[0].openFailedAnswer, 123);  // every file was asked about
        }
    }
}
