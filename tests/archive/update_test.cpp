// Build on an existing archive updates it: old entries stay, a source of the
// same name replaces its entry, new names are added, and removeEntries
// takes entries out. Whatever the old and the new level and key, every
// entry comes back as it was packed; nothing damaged is passed on as sound.
#include <gtest/gtest.h>

#include <tuple>

#include "archive/engine_setup.h"
#include "archive/self_extract_format.h"
#include "archive_test_support.h"
#include "fixture_writer.h"
#include "platform/file_info.h"
#include "platform/paths.h"

static const uint64_t kTime = 132500000000000000ull;

struct Packing {
    int level = 1;
    std::string key;  // empty: no key
};

class Update : public ::testing::Test {
protected:
    bool Build(const Packing& packing, const std::vector<std::string>& sources,
               const std::vector<std::string>& remove = {}) {
        std::vector<std::string> paths;
        for (const std::string& source : sources) paths.push_back(scratch.At(source));
        EngineOptions writerOptions = PackOptions(scratch.At("a.zrk"), paths, packing.level);
        SetEngineKeyText(writerOptions, packing.key.empty() ? kCryptoNone : kCryptoPassword, packing.key);
        writerOptions.updateExisting = true;
        writerOptions.removeEntries = remove;
        writerOptions.workerCount = workers;
        ArchiveEngine writer;
        EXPECT_TRUE(ReadyEngine(writer, writerOptions, log));
        return writer.Build();
    }
    // The options of reading the archive with `key` (empty: none) and of
    // extracting it below `out` (none: Open alone).
    EngineOptions ReadOptions(const std::string& key, const std::string& out = std::string()) {
        EngineOptions options = UnpackOptions(scratch.At("a.zrk"), out.empty() ? out : scratch.At(out));
        options.key = key;
        options.encryptHeader = key.empty() ? 0 : 1;
        return options;
    }
    // The archive's names in order; its files are extracted below `out`.
    std::vector<std::string> Extract(const std::string& key, const std::string& out) {
        ArchiveEngine reader;
        EventLog readLog;
        EXPECT_TRUE(ReadyEngine(reader, ReadOptions(key, out), readLog));
        EXPECT_TRUE(reader.ExtractAll());
        EXPECT_FALSE(readLog.Saw(kEventFileCrcMismatch));
        return reader.Results().entryNames;
    }
    void ExpectFile(const std::string& path, const Bytes& content) {
        EXPECT_TRUE(ReadWholeFile(scratch.At(path)) == content) << path;
    }
    ScratchFolder scratch;
    EventLog log;
    uint32_t workers = 1;
};

// Old tree: keep.txt, big.bin (several pieces), swap.txt, hollow (an empty
// folder). New tree: a new swap.txt and add.c.
static void MakeTrees(const ScratchFolder& scratch) {
    MakeFile(scratch.At("one\\d\\keep.txt"), MakeData(DataKind::kMixed, 5000, 1), kTime);
    MakeFile(scratch.At("one\\d\\big.bin"), MakeData(DataKind::kMixed, 1048576 + 777, 2), kTime);
    MakeFile(scratch.At("one\\d\\swap.txt"), MakeData(DataKind::kMixed, 900, 3), kTime);
    CreateDirectoryChain(scratch.At("one\\d\\hollow"));
    MakeFile(scratch.At("two\\d\\swap.txt"), MakeData(DataKind::kMixed, 1200, 4), kTime + 10000000);
    MakeFile(scratch.At("two\\d\\add.c"), MakeData(DataKind::kMixed, 3000, 5), kTime);
}

class UpdateLevels : public Update, public ::testing::WithParamInterface<std::tuple<int, int, int, bool>> {};

// Every old level and key against every new level and key, on one codec
// thread and on a pool.
TEST_P(UpdateLevels, KeepsReplacesAndAdds) {
    Packing before, after;
    before.level = std::get<0>(GetParam());
    after.level = std::get<1>(GetParam());
    const int keys = std::get<2>(GetParam());  // 0 none, 1 both, 2 only the new archive
    if (keys == 1) before.key = "same key";
    if (keys != 0) after.key = "same key";
    workers = std::get<3>(GetParam()) ? 3 : 1;
    MakeTrees(scratch);
    ASSERT_TRUE(Build(before, {"one\\d"}));
    ASSERT_TRUE(Build(after, {"two\\d"}));
    EXPECT_FALSE(log.Saw(kEventArchiveReadFailed));
    EXPECT_EQ(LeftoversBelow(scratch.Path()), std::vector<std::string>());
    // The replaced entry keeps its place; the new name comes last.
    const std::vector<std::string> names = Extract(after.key, "out");
    EXPECT_EQ(names, (std::vector<std::string>{"d\\hollow", "d\\big.bin", "d\\keep.txt", "d\\swap.txt", "d\\add.c"}));
    ExpectFile("out\\d\\keep.txt", MakeData(DataKind::kMixed, 5000, 1));
    ExpectFile("out\\d\\big.bin", MakeData(DataKind::kMixed, 1048576 + 777, 2));
    ExpectFile("out\\d\\swap.txt", MakeData(DataKind::kMixed, 1200, 4));
    ExpectFile("out\\d\\add.c", MakeData(DataKind::kMixed, 3000, 5));
    EXPECT_EQ(GetPathKind(scratch.At("out\\d\\hollow")), kPathFolder);

    // The new archive has the new level and key.
    ArchiveEngine reader;
    reader.SetOptions(ReadOptions(after.key));
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.Facts().solid, after.level == 2);
    EXPECT_EQ(reader.Facts().filesCompressed, after.level != 0);
    EXPECT_EQ(reader.Facts().filesEncrypted, !after.key.empty());
}

INSTANTIATE_TEST_SUITE_P(AllLevels, UpdateLevels,
                         ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Values(0, 1, 2),
                                            ::testing::Values(0, 1, 2), ::testing::Bool()));

// Per-file entries of an unchanged level travel as stored: their bytes in
// the new archive are the old ones (with a key too: the keystream of an
// entry depends on its key and name alone).
TEST_F(Update, PerFileEntriesAreCopiedAsStored) {
    for (const char* key : {"", "k"}) {
        Packing packing;
        packing.key = key;
        MakeTrees(scratch);
        ASSERT_TRUE(Build(packing, {"one\\d"}));
        const Bytes before = ReadWholeFile(scratch.At("a.zrk"));
        ArchiveEngine old;
        old.SetOptions(ReadOptions(key));
        ASSERT_TRUE(old.Open());
        const std::vector<EntryRecord> oldRecords = old.Results().entries;
        old.Close();
        ASSERT_TRUE(Build(packing, {"two\\d"}));
        const Bytes after = ReadWholeFile(scratch.At("a.zrk"));
        // hollow, big.bin: the first entries, the same bytes at the same place.
        const size_t copied = static_cast<size_t>(oldRecords[1].storedSize);
        ASSERT_GE(after.size(), 16 + copied);
        EXPECT_TRUE(std::equal(before.begin() + 16, before.begin() + 16 + copied, after.begin() + 16)) << key;
        std::remove(scratch.At("a.zrk").c_str());
    }
}

TEST_F(Update, WrongOrMissingKeyFailsBeforeAnythingIsWritten) {
    MakeTrees(scratch);
    Packing locked;
    locked.key = "right";
    ASSERT_TRUE(Build(locked, {"one\\d"}));
    const Bytes before = ReadWholeFile(scratch.At("a.zrk"));
    Packing wrong;
    wrong.key = "wrong";
    log.Clear();
    EXPECT_FALSE(Build(wrong, {"two\\d"}));
    EXPECT_TRUE(log.Saw(kEventWrongKey));
    log.Clear();
    log.answers[kEventKeyMissing] = 1;
    EXPECT_FALSE(Build(Packing(), {"two\\d"}));
    EXPECT_TRUE(log.Saw(kEventKeyMissing));
    EXPECT_FALSE(log.Saw(kEventCompressingFile));
    EXPECT_EQ(ReadWholeFile(scratch.At("a.zrk")), before);
    EXPECT_EQ(LeftoversBelow(scratch.Path()), std::vector<std::string>());
}

// A damaged entry never reaches the new archive: neither coded again under
// a checksum of the damaged bytes nor copied as stored. The update names it
// and changes nothing, at every level.
TEST_F(Update, DamageIsNeverCarriedOver) {
    MakeFile(scratch.At("one\\d\\f.txt"), MakeData(DataKind::kMixed, 3000, 9), kTime);
    MakeFile(scratch.At("two\\d\\g.txt"), MakeData(DataKind::kMixed, 100, 10), kTime);
    struct Case {
        int oldLevel;
        int newLevel;
    } cases[] = {{0, 1}, {2, 1}, {0, 0}, {1, 1}};
    for (const Case& c : cases) {
        Packing old;
        old.level = c.oldLevel;
        ASSERT_TRUE(Build(old, {"one\\d"}));
        Bytes damaged = ReadWholeFile(scratch.At("a.zrk"));
        damaged[16 + 40] ^= 0x55;
        ASSERT_TRUE(WriteWholeFile(scratch.At("a.zrk"), damaged));
        log.Clear();
        Packing update;
        update.level = c.newLevel;
        EXPECT_FALSE(Build(update, {"two\\d"})) << c.oldLevel << c.newLevel;
        ASSERT_EQ(log.Count(kEventCarriedEntryDamaged), 1) << c.oldLevel << c.newLevel;
        EXPECT_EQ(log.TextOf(kEventCarriedEntryDamaged), "d\\f.txt");
        EXPECT_EQ(ReadWholeFile(scratch.At("a.zrk")), damaged);
        EXPECT_EQ(LeftoversBelow(scratch.Path()), std::vector<std::string>());
        std::remove(scratch.At("a.zrk").c_str());
    }
}

TEST_F(Update, RemovesEntries) {
    MakeTrees(scratch);
    for (int level : {0, 1, 2}) {
        Packing packing;
        packing.level = level;
        packing.key = level == 2 ? "solid key" : "";
        ASSERT_TRUE(Build(packing, {"one\\d"}));
        ASSERT_TRUE(Build(packing, {}, {"d\\big.bin", "d\\hollow"}));
        const std::string out = "out" + std::to_string(level);
        EXPECT_EQ(Extract(packing.key, out), (std::vector<std::string>{"d\\keep.txt", "d\\swap.txt"}));
        ExpectFile(out + "\\d\\keep.txt", MakeData(DataKind::kMixed, 5000, 1));
        ExpectFile(out + "\\d\\swap.txt", MakeData(DataKind::kMixed, 900, 3));
        // Taking out the rest leaves an archive without entries.
        ASSERT_TRUE(Build(packing, {}, {"d\\swap.txt", "d\\keep.txt"}));
        EXPECT_TRUE(Extract(packing.key, out + "-empty").empty());
        std::remove(scratch.At("a.zrk").c_str());
    }
    EXPECT_EQ(LeftoversBelow(scratch.Path()), std::vector<std::string>());
}

TEST_F(Update, NothingToChangeLeavesTheArchiveAlone) {
    MakeTrees(scratch);
    ASSERT_TRUE(Build(Packing(), {"one\\d"}));
    const Bytes before = ReadWholeFile(scratch.At("a.zrk"));
    CreateDirectoryChain(scratch.At("nothing"));
    ASSERT_TRUE(Build(Packing(), {"nothing\\*.none"}));
    ASSERT_TRUE(Build(Packing(), {}, {"no such entry"}));
    EXPECT_EQ(ReadWholeFile(scratch.At("a.zrk")), before);
}

// An empty folder that gets something inside it is no longer an entry of
// its own; an empty folder that the archive already fills is not added.
TEST_F(Update, FolderEntriesStayOnlyForEmptyFolders) {
    CreateDirectoryChain(scratch.At("one\\d\\box"));
    MakeFile(scratch.At("one\\d\\shelf\\book.txt"), MakeData(DataKind::kMixed, 10, 11), kTime);
    MakeFile(scratch.At("two\\d\\box\\toy.txt"), MakeData(DataKind::kMixed, 20, 12), kTime);
    CreateDirectoryChain(scratch.At("two\\d\\shelf"));
    ASSERT_TRUE(Build(Packing(), {"one\\d"}));
    ASSERT_TRUE(Build(Packing(), {"two\\d"}));
    EXPECT_EQ(Extract("", "out"), (std::vector<std::string>{"d\\shelf\\book.txt", "d\\box\\toy.txt"}));
}

// A source item takes the place of the old entry it would be unpacked over
// here: the same name, on Windows also one that differs only in case. On
// POSIX such names are two files, and both stay.
TEST_F(Update, ASourceReplacesTheEntryOfItsOutput) {
    MakeFile(scratch.At("one\\d\\Notes.txt"), MakeData(DataKind::kMixed, 10, 21), kTime);
    MakeFile(scratch.At("two\\d\\NOTES.txt"), MakeData(DataKind::kMixed, 20, 22), kTime);
    ASSERT_TRUE(Build(Packing(), {"one\\d"}));
    ASSERT_TRUE(Build(Packing(), {"two\\d"}));
#ifdef _WIN32
    EXPECT_EQ(Extract("", "out"), (std::vector<std::string>{"d\\NOTES.txt"}));
    EXPECT_FALSE(log.Saw(kEventNameNotPortable));
#else
    EXPECT_EQ(Extract("", "out"), (std::vector<std::string>{"d\\Notes.txt", "d\\NOTES.txt"}));
    ExpectFile("out\\d\\Notes.txt", MakeData(DataKind::kMixed, 10, 21));
    // Packing warns of such a pair: Windows unpacks the first alone.
    ASSERT_EQ(log.Count(kEventNameNotPortable), 1);
    EXPECT_EQ(log.TextOf(kEventNameNotPortable), scratch.At("two\\d\\NOTES.txt"));
    for (size_t i = 0; i < log.codes.size(); ++i) {
        if (log.codes[i] == kEventNameNotPortable) {
            EXPECT_NE(log.details[i].find("only '" + NativeSeparators("d\\Notes.txt") + "'"), std::string::npos)
                << log.details[i];
        }
    }
#endif
    ExpectFile("out\\d\\NOTES.txt", MakeData(DataKind::kMixed, 20, 22));
}

// A source that would be unpacked as a file where an old entry needs a
// folder, or the other way round, is left out and named with that entry,
// as packing leaves out the second of two such sources; the old entry and
// every other source are kept.
TEST_F(Update, ASourceThatMeetsAnOldEntryAsFileAndFolderIsLeftOut) {
    struct Case {
        const char* old;   // below one\d; ending in "\\": an empty folder
        const char* fresh;  // below two\d
        const char* named;  // the old entry the refusal names
    } cases[] = {
        {"x", "x\\y", "d\\x"},
        {"x\\y", "x", "d\\x\\y"},
        {"x\\", "x", "d\\x"},
        {"x", "x\\", "d\\x"},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.old) + " then " + c.fresh);
        const std::string one = "one" + std::to_string(run) + "\\d\\";
        const std::string two = "two" + std::to_string(run) + "\\d\\";
        ++run;
        std::string old = c.old;
        std::string fresh = c.fresh;
        for (std::string* item : {&old, &fresh}) {
            const std::string at = scratch.At((item == &old ? one : two) + *item);
            if (item->back() == '\\') {
                ASSERT_TRUE(CreateDirectoryChain(at.substr(0, at.size() - 1)));
                item->pop_back();
            } else {
                MakeFile(at, MakeData(DataKind::kMixed, 30, 31), kTime);
            }
        }
        MakeFile(scratch.At(two + "z.txt"), MakeData(DataKind::kMixed, 40, 32), kTime);
        RemoveFile(scratch.At("a.zrk"));
        ASSERT_TRUE(Build(Packing(), {one.substr(0, one.size() - 1)}));
        log.Clear();
        ASSERT_TRUE(Build(Packing(), {two.substr(0, two.size() - 1)}));
        ASSERT_EQ(log.Count(kEventSourceNameNotStorable), 1);
        EXPECT_EQ(log.TextOf(kEventSourceNameNotStorable), scratch.At(two + fresh));
        for (size_t i = 0; i < log.codes.size(); ++i) {
            if (log.codes[i] != kEventSourceNameNotStorable) continue;
            EXPECT_NE(log.details[i].find("'" + NativeSeparators(c.named) + "'"), std::string::npos) << log.details[i];
            EXPECT_EQ(log.clashing[i], NativeSeparators(c.named));
        }
        EXPECT_EQ(Extract("", "out" + std::to_string(run)),
                  (std::vector<std::string>{"d\\" + old, "d\\z.txt"}));
    }
}

// A self-extracting executable stays one.
TEST_F(Update, SelfExtractorIsKept) {
    MakeTrees(scratch);
    const Bytes stub = MakeData(DataKind::kMixed, 3000, 13);
    const int flags[kSelfExtractFlagCount] = {0, 0, 0, 0, 0, 0, 0};
    const std::string texts[kSelfExtractFlagCount];
    std::vector<uint8_t> prefix;
    ASSERT_TRUE(BuildSelfExtractPrefix(stub.data(), static_cast<uint32_t>(stub.size()), 0, flags, texts, &prefix));
    EngineOptions writerOptions = PackOptions(scratch.At("a.zrk"), {scratch.At("one\\d")});
    writerOptions.hasPrefix = true;
    writerOptions.prefix = prefix.data();
    writerOptions.prefixLength = static_cast<uint32_t>(prefix.size());
    ASSERT_TRUE(BuildArchiveWith(writerOptions));
    ASSERT_TRUE(Build(Packing(), {"two\\d"}));
    const Bytes after = ReadWholeFile(scratch.At("a.zrk"));
    ASSERT_GT(after.size(), prefix.size());
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), after.begin()));
    EXPECT_EQ(FindSelfExtractArchive(scratch.At("a.zrk")), prefix.size());
    ArchiveEngine reader;
    EngineOptions readerOptions = ReadOptions("");
    readerOptions.archiveStart = static_cast<uint32_t>(prefix.size());
    reader.SetOptions(readerOptions);
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.Results().entryNames.size(), 5u);
}

// The layouts that are only ever read are decoded and written anew.
TEST_F(Update, LegacyArchivesAreCarriedOver) {
    const std::vector<FixtureEntry> entries =
        MixedEntries({{"old\\a.txt", 4000}, {"old\\b.bin", 1048576 + 9}}, 14);
    for (bool solidLegacy : {false, true}) {
        FixtureOptions options;
        options.solid = solidLegacy;
        ASSERT_TRUE(WriteWholeFile(scratch.At("a.zrk"), BuildLegacyArchive(entries, options)));
        MakeFile(scratch.At("two\\d\\new.txt"), MakeData(DataKind::kMixed, 30, 16), kTime);
        ASSERT_TRUE(Build(Packing(), {"two\\d"}));
        const std::string out = solidLegacy ? "solid" : "perfile";
        EXPECT_EQ(Extract("", out).size(), 3u);
        ExpectFile(out + "\\old\\a.txt", entries[0].content);
        ExpectFile(out + "\\old\\b.bin", entries[1].content);
        ExpectFile(out + "\\d\\new.txt", MakeData(DataKind::kMixed, 30, 16));
    }
}
