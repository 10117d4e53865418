// Archives of the two older layouts ("ZRK0" per-file, "ZRK1" solid) are read
// and extracted like current ones, in both placements of their header.
#include <gtest/gtest.h>

#include "fixture_writer.h"
#include "platform/paths.h"

// longName: a 300-byte name, which needs the two-byte length; extraction
// tests on Windows keep below its 260-byte path limit.
static std::vector<FixtureEntry> LegacyEntries(bool longName) {
    // The long form is 5 + 150 + 1 + 144 = 300 bytes, more than one length byte can express; the
    // short form has 155.
    const std::string named = longName ? "docs\\" + std::string(150, 'n') + "\\" + std::string(144, 'm')
                                       : "docs\\" + std::string(150, 'n');
    // Tests refer to these entries by index: 1 is the large file, 300 bytes over 1 MiB, 2 is the
    // long name and 3 is the empty file. Keep the order when adding entries.
    std::vector<FixtureEntry> entries =
        MixedEntries({{"docs\\readme.txt", 4000}, {"docs\\big.bin", 1048576 + 300}, {named, 10}, {"empty.txt", 0}});
    entries[3].lastWriteTime = 126000000000000000ull;
    return entries;
}

// The label becomes the last part of the test's name, so it has to be unique and made of letters
// and digits only.
struct LegacyCase {
    const char* label;
    FixtureOptions options;
};

// Builds the options from six flags in a row. The compiler cannot notice two swapped arguments, so
// check the order against this line when adding a case. A key is set only together with encrypt.
static FixtureOptions Options(bool solid, bool afterLead, bool compressBody, bool encrypt, bool crc,
                              bool compressData) {
    FixtureOptions o;
    o.solid = solid;
    o.afterLead = afterLead;
    o.compressBody = compressBody;
    o.encrypt = encrypt;
    o.crc = crc;
    o.compressData = compressData;
    o.key = encrypt ? "old key" : "";
    return o;
}

class LegacyArchives : public ::testing::TestWithParam<LegacyCase> {};

// Writes an archive in an old layout, then checks in turn what Open reports, what the directory
// holds and what lands on disk. The same expectations serve every combination of flags.
TEST_P(LegacyArchives, OpenAndExtract) {
    const FixtureOptions& o = GetParam().options;
    const std::vector<FixtureEntry> entries = LegacyEntries(kPathSeparator != '\\');
    ScratchFolder scratch;
    ASSERT_TRUE(WriteWholeFile(scratch.At("old.zrk"), BuildLegacyArchive(entries, o)));

    EventLog log;
    ArchiveEngine reader;
    EngineOptions readerOptions = UnpackOptions(scratch.At("old.zrk"), scratch.At("out"));
    readerOptions.key = o.key;
    // The reader is told that the header is encrypted, in addition to getting the key.
    readerOptions.encryptHeader = o.encrypt ? 1 : 0;
    ASSERT_TRUE(ReadyEngine(reader, readerOptions, log));
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.Facts().solid, o.solid);
    // Only an archive whose header stands behind the data has a fixed data start, right after the
    // 16-byte lead. For the other placement this line demands nothing;
    // DataStartsBehindTheHeaderOrBehindTheLead checks that value.
    EXPECT_EQ(reader.Results().dataStart, o.afterLead ? 16u : reader.Results().dataStart);
    EXPECT_EQ(reader.Facts().fileCrcs, o.crc);
    EXPECT_EQ(reader.Facts().filesEncrypted, o.encrypt);
    // This has to be an ASSERT, because the loop below uses the indexes of entries on the reader's
    // lists.
    ASSERT_EQ(reader.Results().entryNames.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(reader.Results().entryNames[i], entries[i].name);
        EXPECT_EQ(reader.Results().entries[i].unpackedSize, entries[i].content.size());
        EXPECT_EQ(reader.Results().entries[i].lastWriteTime, entries[i].lastWriteTime);
    }
    const bool extracted = reader.ExtractAll();
    // When extraction fails, the logged event codes and the start of their texts go into the test
    // output. This comes before the ASSERT below, which would leave the test without them.
    for (size_t i = 0; !extracted && i < log.codes.size(); ++i) {
        ADD_FAILURE() << std::hex << log.codes[i] << " " << log.texts[i].substr(0, 60);
    }
    ASSERT_TRUE(extracted);
    EXPECT_FALSE(log.Saw(kEventFileCrcMismatch));
    for (const FixtureEntry& e : entries) {
        EXPECT_TRUE(ReadWholeFile(scratch.At("out\\" + e.name)) == e.content) << e.name.substr(0, 20);
    }
}

// The cases vary layout, header placement, directory compression, encryption, CRCs and data
// compression, but not in every combination. The function at the end replaces googletest's
// numbering with the labels.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LegacyArchives,
    ::testing::Values(LegacyCase{"PerFileFirst", Options(false, false, false, false, true, true)},
                      LegacyCase{"PerFileAfterLead", Options(false, true, false, false, true, true)},
                      LegacyCase{"PerFileRaw", Options(false, false, false, false, false, false)},
                      LegacyCase{"PerFileCompressedBody", Options(false, true, true, false, true, true)},
                      LegacyCase{"PerFileEncrypted", Options(false, false, true, true, true, true)},
                      LegacyCase{"SolidFirst", Options(true, false, false, false, true, true)},
                      LegacyCase{"SolidAfterLead", Options(true, true, true, false, true, true)},
                      LegacyCase{"SolidEncryptedNoCrc", Options(true, true, false, true, false, true)}),
    [](const ::testing::TestParamInfo<LegacyCase>& info) { return std::string(info.param.label); });

// The long name can be used on every system here, because the archives are only opened and nothing
// is extracted.
TEST(LegacyFormat, DataStartsBehindTheHeaderOrBehindTheLead) {
    const std::vector<FixtureEntry> entries = LegacyEntries(true);
    ScratchFolder scratch;
    const Bytes first = BuildLegacyArchive(entries, Options(false, false, false, false, true, true));
    ASSERT_TRUE(WriteWholeFile(scratch.At("a.zrk"), first));
    ArchiveEngine reader;
    EngineOptions readerOptions = UnpackOptions(scratch.At("a.zrk"));
    reader.SetOptions(readerOptions);
    ASSERT_TRUE(reader.Open());
    // With the header in front, the data start is the 32-bit number at byte 12 of the file.
    EXPECT_EQ(reader.Results().dataStart, GetU32(first.data() + 12));
    EXPECT_EQ(reader.Results().entryNames[2].size(), 300u);

    ASSERT_TRUE(WriteWholeFile(scratch.At("b.zrk"),
                               BuildLegacyArchive(entries, Options(false, true, false, false, true, true))));
    readerOptions.archivePath = scratch.At("b.zrk");
    reader.SetOptions(readerOptions);
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.Results().dataStart, 16u);
}

TEST(LegacyFormat, DamagedLegacyCrcAndWrongKeyAreReported) {
    const std::vector<FixtureEntry> entries = LegacyEntries(true);
    ScratchFolder scratch;
    Bytes damaged = BuildLegacyArchive(entries, Options(false, false, false, false, true, true));
    // The archive has its header in front and the directory uncompressed, so the first record
    // starts right behind the fixed part and this offset can count from the start of the file. One
    // flipped bit is enough to change the CRC.
    damaged[kLegacyHeaderFixedSize + 3] ^= 1;  // inside the first record
    ASSERT_TRUE(WriteWholeFile(scratch.At("d.zrk"), damaged));
    EventLog log;
    log.fallback = 1;
    ArchiveEngine reader;
    EngineOptions readerOptions = UnpackOptions(scratch.At("d.zrk"));
    reader.SetCallbacks(LoggingTo(log));
    reader.SetOptions(readerOptions);
    EXPECT_FALSE(reader.Open());
    // The error has to show in two places: as a flag in the results and as an event sent through
    // the callbacks.
    EXPECT_TRUE(reader.Results().headerCrcError);
    EXPECT_TRUE(log.Saw(kEventHeaderCrcMismatch));

    ASSERT_TRUE(WriteWholeFile(scratch.At("k.zrk"),
                               BuildLegacyArchive(entries, Options(false, false, false, true, true, true))));
    // Empties the log so that the wrong-key check below sees only events of the second archive.
    log.Clear();
    readerOptions.archivePath = scratch.At("k.zrk");
    readerOptions.encryptHeader = 1;
    readerOptions.key = "not the key";
    reader.SetOptions(readerOptions);
    EXPECT_FALSE(reader.Open());
    EXPECT_TRUE(reader.Results().keyError);
    EXPECT_TRUE(log.Saw(kEventWrongKey));
}

// zrk d rewrites an archive with the engine that opened it: the new archive
// stores the CRCs of the content, even when the old one had none.
TEST(LegacyRewrite, ArchiveWithoutCrcsGetsThemWhenRewritten) {
    const std::vector<FixtureEntry> entries = LegacyEntries(kPathSeparator != '\\');
    ScratchFolder scratch;
    for (bool solid : {false, true}) {
        const FixtureOptions o = Options(solid, true, false, false, false, true);
        ASSERT_TRUE(WriteWholeFile(scratch.At("old.zrk"), BuildLegacyArchive(entries, o)));
        ArchiveEngine engine;
        EngineOptions options = UnpackOptions(scratch.At("old.zrk"));
        ASSERT_TRUE(ReadyEngine(engine, options));
        ASSERT_TRUE(engine.Open());
        // Makes sure the old archive really lacks CRCs; otherwise finding them after the rewrite
        // would prove nothing.
        ASSERT_FALSE(engine.Facts().fileCrcs);
        // Takes the level from the opened archive, so a solid one is rewritten as solid. The facts
        // are read before Close.
        SetEngineLevel(options, engine.Facts().Level());
        options.updateExisting = true;
        // Removing one entry is the change asked for; the others have to survive the rewrite.
        options.removeEntries.push_back("empty.txt");
        // The build replaces the file that is open here, and Windows does not allow that, so it is
        // closed first.
        engine.Close();
        engine.SetOptions(options);
        ASSERT_TRUE(engine.Build());

        EventLog log;
        // A second engine reads the result, so the checks rest on what is on disk and not on what
        // the first engine remembers.
        ArchiveEngine reader;
        // Each layout unpacks to its own folder, so files from the first round cannot stand in for
        // missing ones in the second.
        const std::string out = scratch.At(solid ? "solid" : "perfile");
        ASSERT_TRUE(ReadyEngine(reader, UnpackOptions(scratch.At("old.zrk"), out), log));
        ASSERT_TRUE(reader.ExtractAll());
        EXPECT_TRUE(reader.Facts().fileCrcs);
        EXPECT_FALSE(log.Saw(kEventFileCrcMismatch)) << solid;
        EXPECT_TRUE(reader.Results().damagedEntries.empty()) << solid;
        // Compares big.bin, the entry larger than 1 MiB.
        EXPECT_TRUE(ReadWholeFile(scratch.At(std::string(solid ? "solid" : "perfile") + "\\" + entries[1].name)) ==
                    entries[1].content);
    }
}
