// Every way a build, an open or an extraction can fail, with the event the
// engine raises and what is left on disk.
#include <gtest/gtest.h>

#include <cstring>

#include "archive_test_support.h"
#include "fixture_writer.h"
#include "platform/file_info.h"
#include "platform/base_directory.h"
#include "platform/file_attributes.h"
#include "platform/paths.h"

#include <cstdio>

static const uint64_t kTime = 132000000000000000ull;

// GoogleTest makes a new object of this class for each test, so the scratch folder, log, limit and
// progress callback start afresh every time. Within one test they carry over from build to build:
// a test sets writeLimit or progress before calling BuildArchive, and clears the log when an
// earlier step could have left events in it.
class Failures : public ::testing::Test {
protected:
    // Packs one source below the scratch folder into a.zrk, with a new engine for each call, and
    // returns what Build returns. The limit and the callback are read at the time of the call, so
    // a change made between two calls affects only the second.
    bool BuildArchive(const std::string& source, int level = 1, int keyMode = 0,
                      const std::string& key = std::string()) {
        EngineOptions writerOptions = PackOptions(scratch.At("a.zrk"), {scratch.At(source)}, level);
        SetEngineKeyText(writerOptions, keyMode, key);
        writerOptions.writeLimitForTesting = writeLimit;
        EngineCallbacks writerCallbacks = LoggingTo(log);
        writerCallbacks.progressCallback = progress;
        ArchiveEngine writer;
        EXPECT_TRUE(ReadyEngine(writer, writerOptions, writerCallbacks));
        return writer.Build();
    }
    // ASSERT_TRUE can only be used in a function returning void, so the reader is handed in by
    // reference instead of being returned.
    void PrepareReader(ArchiveEngine& reader, const std::string& archive = "a.zrk") {
        ASSERT_TRUE(ReadyEngine(reader, UnpackOptions(scratch.At(archive), scratch.At("out")), log));
    }
    ScratchFolder scratch;
    EventLog log;
    // UINT64_MAX stands for no limit; FullDiskWhileBuildingKeepsTheOldArchive goes back to it to
    // get one complete build.
    uint64_t writeLimit = UINT64_MAX;
    ProgressCallback progress = nullptr;
};

// The progress callback deletes a file the walk has listed, before the
// build gets to it: the open then fails.
static std::string* g_deletePath = nullptr;
// The path comes through a static pointer because the callback's arguments carry no test data. It
// may run many times in a build: once the file is gone, remove simply fails. Returning 0 lets the
// build go on, as the round with answer 0 shows.
static int DeleteDuringBuild(uint32_t, uint32_t, uint32_t, uint32_t, ArchiveEngine*) {
    if (g_deletePath && !g_deletePath->empty()) {
        std::remove(MakeFullPath(*g_deletePath).c_str());
    }
    return 0;
}

// The answer 1 must come first: that round expects no a.zrk at all, and the round with answer 0
// leaves a finished one behind. Both files are made anew in each round because the callback
// deletes b.txt.
TEST_F(Failures, UnopenableSourceFailsOrBecomesEmptyEntry) {
    for (int answer : {1, 0}) {
        MakeFile(scratch.At("src\\a.txt"), MakeData(DataKind::kMixed, 500, 1), kTime);
        MakeFile(scratch.At("src\\b.txt"), MakeData(DataKind::kMixed, 500, 2), kTime);
        std::string path = scratch.At("src\\b.txt");
        g_deletePath = &path;
        progress = DeleteDuringBuild;
        log.Clear();
        log.answers[kEventSourceOpenFailed] = answer;
        EXPECT_EQ(BuildArchive("src"), answer == 0);
        // The path is local to this round, so the static pointer must not outlive it. The callback
        // stays installed but does nothing while the pointer is null.
        g_deletePath = nullptr;
        ASSERT_TRUE(log.Saw(kEventSourceOpenFailed));
        for (size_t i = 0; i < log.codes.size(); ++i) {
            if (log.codes[i] == kEventSourceOpenFailed) {
                EXPECT_EQ(log.texts[i], path);
            }
        }
        EXPECT_EQ(LeftoversBelow(scratch.Path()), std::vector<std::string>());
        if (answer != 0) {
            EXPECT_FALSE(PathExists(scratch.At("a.zrk")));
            continue;
        }
        ArchiveEngine reader;
        PrepareReader(reader);
        ASSERT_TRUE(reader.Open());
        // The lost file keeps its place in the directory, after a.txt, with sizes and CRC of 0, so
        // the count is 2 and not 1.
        ASSERT_EQ(reader.Results().entryNames.size(), 2u);
        EXPECT_EQ(reader.Results().entryNames[1], "src\\b.txt");
        EXPECT_EQ(reader.Results().entries[1].unpackedSize, 0u);
        EXPECT_EQ(reader.Results().entries[1].crc, 0u);
        EXPECT_EQ(reader.Results().entries[1].storedSize, 0u);
    }
}

// The progress callback cuts the file being read short after its first piece.
static std::string* g_shrinkPath = nullptr;
// Clearing the string makes this work only once per build; later calls see an empty path and leave
// the file alone. The string belongs to the test, which therefore asks the scratch folder for the
// path again when it checks the event's text.
static int ShrinkDuringBuild(uint32_t, uint32_t, uint32_t, uint32_t, ArchiveEngine*) {
    if (g_shrinkPath && !g_shrinkPath->empty()) {
        WriteWholeFile(*g_shrinkPath, Bytes(10, 'x'));
        g_shrinkPath->clear();
    }
    return 0;
}

TEST_F(Failures, ShrinkingSourceFailsTheBuildAndKeepsTheOldArchive) {
    if (kPathSeparator == '\\') {
        GTEST_SKIP() << "Windows lets nobody write a file the build has open for reading";
    }
    // This build has to succeed before the shrinking callback is installed. Its bytes are what
    // a.zrk must still hold after each of the three failed builds.
    MakeFile(scratch.At("old\\keep.txt"), MakeData(DataKind::kMixed, 100, 1), kTime);
    ASSERT_TRUE(BuildArchive("old"));
    const Bytes previous = ReadWholeFile(scratch.At("a.zrk"));

    for (int level = 0; level < 3; ++level) {
        // The source is written again for each level because the round before cut it to 10 bytes.
        // Its 3145728 bytes leave plenty still to be read when the callback first runs.
        MakeFile(scratch.At("src\\shrinks.bin"), MakeData(DataKind::kMixed, 3 * 1048576, 2), kTime);
        std::string path = scratch.At("src\\shrinks.bin");
        g_shrinkPath = &path;
        progress = ShrinkDuringBuild;
        log.Clear();
        EXPECT_FALSE(BuildArchive("src", level));
        g_shrinkPath = nullptr;
        ASSERT_TRUE(log.Saw(kEventSourceReadFailed)) << level;
        EXPECT_EQ(log.TextOf(kEventSourceReadFailed), scratch.At("src\\shrinks.bin")) << level;
        EXPECT_TRUE(ReadWholeFile(scratch.At("a.zrk")) == previous);
        EXPECT_EQ(LeftoversBelow(scratch.Path()), std::vector<std::string>());
    }
}

TEST_F(Failures, FullDiskWhileBuildingKeepsTheOldArchive) {
    MakeFile(scratch.At("old\\keep.txt"), MakeData(DataKind::kMixed, 100, 1), kTime);
    ASSERT_TRUE(BuildArchive("old"));
    const Bytes previous = ReadWholeFile(scratch.At("a.zrk"));
    MakeFile(scratch.At("src\\data.bin"), MakeData(DataKind::kMixed, 2 * 1048576, 3), kTime);
    // Stops in the lead record, the data, and the directory.
    for (uint64_t limit : {uint64_t(5), uint64_t(20000), uint64_t(0)}) {
        writeLimit = limit;
        log.Clear();
        // Here 0 is a marker, not a limit. This round must stay last: its complete build replaces
        // the old archive, and the other rounds compare a.zrk with the bytes in previous.
        if (limit == 0) {
            // Just short of the whole archive: the directory's last byte.
            writeLimit = UINT64_MAX;
            ASSERT_TRUE(BuildArchive("src", 0));
            // The same source at the same level gives an archive of the same size, so one byte
            // less lets everything through but the end. For a complete archive of N bytes the
            // limit is N - 1, and the second build must leave the first one's N bytes in place.
            writeLimit = ReadWholeFile(scratch.At("a.zrk")).size() - 1;
            const Bytes complete = ReadWholeFile(scratch.At("a.zrk"));
            EXPECT_FALSE(BuildArchive("src", 0));
            EXPECT_TRUE(ReadWholeFile(scratch.At("a.zrk")) == complete);
        } else {
            EXPECT_FALSE(BuildArchive("src"));
            EXPECT_TRUE(ReadWholeFile(scratch.At("a.zrk")) == previous);
        }
        EXPECT_TRUE(log.Saw(kEventArchiveWriteFailed)) << limit;
        EXPECT_EQ(LeftoversBelow(scratch.Path()), std::vector<std::string>());
    }
}

// Nothing to pack fails without an event; an archive that cannot even be
// created is said to be unwritable, so that the user learns why.
TEST_F(Failures, NoEntriesFailWithoutEventAndUncreatableArchiveIsSaid) {
    CreateDirectoryChain(scratch.At("nothing-here"));
    ArchiveEngine writer;
    EngineOptions writerOptions = PackOptions(scratch.At("a.zrk"), {scratch.At("does-not-exist")});
    ASSERT_TRUE(ReadyEngine(writer, writerOptions, log));
    EXPECT_FALSE(writer.Build());
    EXPECT_TRUE(log.codes.empty());
    writerOptions.archivePath = scratch.At("no\\such\\folder\\a.zrk");
    MakeFile(scratch.At("f.txt"), MakeData(DataKind::kMixed, 5, 1), kTime);
    writerOptions.sources = {scratch.At("f.txt")};
    writer.SetOptions(writerOptions);
    EXPECT_FALSE(writer.Build());
    // The log was not cleared between the two builds, so this exact list also shows that the
    // second one raised a single event.
    EXPECT_EQ(log.codes, (std::vector<uint32_t>{kEventArchiveWriteFailed}));
    EXPECT_FALSE(PathExists(scratch.At("a.zrk")));
    EXPECT_EQ(LeftoversBelow(scratch.Path()), std::vector<std::string>());
}

TEST_F(Failures, FullDiskWhileExtractingStops) {
    MakeFile(scratch.At("src\\a.bin"), MakeData(DataKind::kMixed, 300000, 1), kTime);
    MakeFile(scratch.At("src\\b.bin"), MakeData(DataKind::kMixed, 300000, 2), kTime);
    for (int level = 0; level < 3; ++level) {
        ASSERT_TRUE(BuildArchive("src", level));
        ArchiveEngine reader;
        PrepareReader(reader);
        EngineOptions readerOptions = reader.Options();
        // Each level gets an output folder of its own, so no file from the round before is in the
        // way and the write failure is not mixed up with the question about existing files.
        readerOptions.outputFolder = scratch.At("out" + std::to_string(level));
        // The limit counts over the whole extraction, not per file: a.bin takes 300000 of the
        // 400000 bytes, and the 100000 left are too few for the 300000 of b.bin. A limit per file
        // would stop neither.
        readerOptions.writeLimitForTesting = 400000;
        log.Clear();
        reader.SetOptions(readerOptions);
        EXPECT_FALSE(reader.ExtractAll());
        ASSERT_TRUE(log.Saw(kEventOutputWriteFailed));
        // The first file fits; the second is the one that could not be written.
        EXPECT_EQ(log.TextOf(kEventOutputWriteFailed),
                  JoinPath(reader.Options().outputFolder, NativeSeparators("src\\b.bin")));
    }
}

TEST_F(Failures, KeysMissingWrongAndRight) {
    MakeFile(scratch.At("src\\s.txt"), MakeData(DataKind::kMixed, 2000, 1), kTime);
    ASSERT_TRUE(BuildArchive("src", 1, 1, "right"));
    struct Case {
        int encryptHeader;
        const char* key;
        int answer;
        bool opens;
        uint32_t event;
    } cases[] = {
        {0, "", 1, false, kEventKeyMissing},       // no key: the job's default answer fails
        {0, "right", 0, true, kEventKeyMissing},   // answer 0 goes on with the current key
        {1, "wrong", 1, false, kEventWrongKey},
        {1, "", 1, false, kEventWrongKey},         // empty: the check text, not the password
        {1, "right", 1, true, 0},
    };
    // The archive is built once with the key "right", and each case opens it with a new reader.
    // With encryptHeader 0 the reader reports a missing key even when the right one is set, and
    // only the answer decides whether it tries that key. With encryptHeader 1 the key is tried at
    // once.
    for (const Case& c : cases) {
        ArchiveEngine reader;
        PrepareReader(reader);
        EngineOptions readerOptions = reader.Options();
        readerOptions.encryptHeader = c.encryptHeader;
        readerOptions.key = c.key;
        log.Clear();
        log.fallback = c.answer;
        reader.SetOptions(readerOptions);
        EXPECT_EQ(reader.Open(), c.opens) << c.key;
        if (c.event) {
            EXPECT_TRUE(log.Saw(c.event)) << c.key;
        }
        // The flag follows the event, not the outcome: in the second case the archive opens and
        // extracts correctly, yet keyError stays true because the question was raised.
        EXPECT_EQ(reader.Results().keyError, c.event != 0) << c.key;
        EXPECT_FALSE(reader.Results().headerCrcError);
        if (c.opens) {
            ASSERT_TRUE(reader.ExtractAll());
            EXPECT_TRUE(ReadWholeFile(scratch.At("out\\src\\s.txt")) == MakeData(DataKind::kMixed, 2000, 1));
        }
    }
}

TEST_F(Failures, DamagedDirectoryCrc) {
    MakeFile(scratch.At("src\\s.txt"), MakeData(DataKind::kMixed, 2000, 1), kTime);
    ASSERT_TRUE(BuildArchive("src", 0));
    Bytes bytes = ReadWholeFile(scratch.At("a.zrk"));
    // Flipping one bit keeps the length of the name and all sizes, so the directory can still be
    // read and only its CRC disagrees.
    bytes[bytes.size() - 1] ^= 0x01;  // the last byte of the name
    ASSERT_TRUE(WriteWholeFile(scratch.At("a.zrk"), bytes));
    {
        ArchiveEngine reader;  // no callback: -1 fails
        reader.SetOptions(UnpackOptions(scratch.At("a.zrk")));
        EXPECT_FALSE(reader.Open());
        EXPECT_TRUE(reader.Results().headerCrcError);
        EXPECT_FALSE(reader.Results().keyError);
    }
    ArchiveEngine reader;
    PrepareReader(reader);
    // The answer 0 accepts the directory in spite of the mismatch. Open then succeeds and lists
    // the one entry, but headerCrcError stays set, so a caller can still tell.
    log.fallback = 0;
    EXPECT_TRUE(reader.Open());
    EXPECT_TRUE(reader.Results().headerCrcError);
    EXPECT_TRUE(log.Saw(kEventHeaderCrcMismatch));
    EXPECT_EQ(reader.Results().entryNames.size(), 1u);
}

TEST_F(Failures, UnknownFormatsAndNonArchives) {
    MakeFile(scratch.At("src\\s.txt"), MakeData(DataKind::kMixed, 200, 1), kTime);
    ASSERT_TRUE(BuildArchive("src", 1));
    const Bytes good = ReadWholeFile(scratch.At("a.zrk"));
    struct Case {
        const char* label;
        size_t offset;  // SIZE_MAX: at the header block
        uint8_t value;
        int answer;
        bool event;
    } cases[] = {
        {"reserved word", 4, 1, 0, true},        // fails whatever the answer
        {"directory magic", SIZE_MAX, '9', 1, true},
        {"not an archive", 0, 'Q', 0, false},
        {"directory not ZRK", SIZE_MAX - 1, 'Q', 0, false},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        // The eight bytes at offset 8 of the lead record give the position of the header block.
        // From there, header + 3 is the last character of the magic, so "ZRK3" becomes "ZRK9", a
        // format of the family that is not known and raises the event. Changing the first
        // character gives "QRK3", which is no ZRK header at all and fails silently.
        const size_t header = static_cast<size_t>(GetU64(bytes.data() + 8));
        if (c.offset == SIZE_MAX) bytes[header + 3] = c.value;
        else if (c.offset == SIZE_MAX - 1) bytes[header] = c.value;
        else bytes[c.offset] = c.value;
        ASSERT_TRUE(WriteWholeFile(scratch.At("u.zrk"), bytes));
        ArchiveEngine reader;
        PrepareReader(reader, "u.zrk");
        log.Clear();
        log.fallback = c.answer;
        EXPECT_FALSE(reader.Open()) << c.label;
        EXPECT_EQ(log.Saw(kEventUnknownFormat), c.event) << c.label;
        EXPECT_FALSE(reader.Results().keyError || reader.Results().headerCrcError) << c.label;
    }
    ArchiveEngine reader;
    PrepareReader(reader, "missing.zrk");
    // A missing archive is also silent: both Open and ExtractAll return false and the log stays
    // empty.
    log.Clear();
    EXPECT_FALSE(reader.Open());
    EXPECT_FALSE(reader.ExtractAll());
    EXPECT_TRUE(log.codes.empty());
}

TEST_F(Failures, DamagedFileDataGivesCrcWarningAndGoesOn) {
    MakeFile(scratch.At("src\\a.txt"), MakeData(DataKind::kMixed, 3000, 1), kTime);
    MakeFile(scratch.At("src\\b.txt"), MakeData(DataKind::kMixed, 3000, 2), kTime);
    ASSERT_TRUE(BuildArchive("src", 0));
    Bytes bytes = ReadWholeFile(scratch.At("a.zrk"));
    // Level 0 stores contents raw and the lead record takes 16 bytes, so offset 116 is byte 100 of
    // a.txt, the first file. XOR with 0xFF changes the byte whatever its value, while every size
    // stays right; a.txt is therefore still written in full and b.txt is untouched.
    bytes[16 + 100] ^= 0xFF;  // inside a.txt's raw content
    ASSERT_TRUE(WriteWholeFile(scratch.At("a.zrk"), bytes));
    ArchiveEngine reader;
    PrepareReader(reader);
    EXPECT_TRUE(reader.ExtractAll());
    EXPECT_EQ(log.Count(kEventFileCrcMismatch), 1);
    EXPECT_EQ(ReadWholeFile(scratch.At("out\\src\\a.txt")).size(), 3000u);
    EXPECT_TRUE(ReadWholeFile(scratch.At("out\\src\\b.txt")) == MakeData(DataKind::kMixed, 3000, 2));
}

TEST_F(Failures, FolderThatCannotBeCreated) {
    MakeFile(scratch.At("src\\sub\\a.txt"), MakeData(DataKind::kMixed, 30, 1), kTime);
    ASSERT_TRUE(BuildArchive("src"));
    MakeFile(scratch.At("out\\src\\sub"), Bytes(3, 'f'), kTime);  // a file where the folder goes
    ArchiveEngine reader;
    PrepareReader(reader);
    EXPECT_FALSE(reader.ExtractAll());
    EXPECT_TRUE(log.Saw(kEventEntryNotWritten));
    // The list holds indexes into entryNames, not names. The file that stood in the way must keep
    // its own three bytes.
    ASSERT_EQ(reader.Results().unwrittenEntries.size(), 1u);
    EXPECT_EQ(reader.Results().entryNames[reader.Results().unwrittenEntries[0]], "src\\sub\\a.txt");
    EXPECT_TRUE(ReadWholeFile(scratch.At("out\\src\\sub")) == Bytes(3, 'f'));
}

// Answers to "the output file already exists", in per-file and solid archives.
struct ExistingCase {
    int answer;
    // What ExtractAll is expected to return.
    bool result;
    // Whether 1.txt in the output folder ends up with the archive's contents instead of the old
    // ones.
    bool firstReplaced;
};

// Takes over the fixture's helpers and adds a pair of level and case as the parameter.
class ExistingFiles : public Failures, public ::testing::WithParamInterface<std::tuple<int, ExistingCase>> {};

TEST_P(ExistingFiles, AnswerDecides) {
    const int level = std::get<0>(GetParam());
    const ExistingCase c = std::get<1>(GetParam());
    // In a solid archive the files share one stream, so keeping the old 1.txt still means getting
    // past its 716800 bytes to reach 2.txt. The checks on 2.txt and 3.txt would fail if the reader
    // lost its place there.
    MakeFile(scratch.At("src\\1.txt"), MakeData(DataKind::kMixed, 700 * 1024, 1), kTime);
    MakeFile(scratch.At("src\\2.txt"), MakeData(DataKind::kMixed, 600 * 1024, 2), kTime);
    MakeFile(scratch.At("src\\3.txt"), MakeData(DataKind::kMixed, 5000, 3), kTime);
    ASSERT_TRUE(BuildArchive("src", level));
    const Bytes old = MakeData(DataKind::kMixed, 10, 9);
    MakeFile(scratch.At("out\\src\\1.txt"), old, kTime);
    // Read-only makes the answer 0 prove more: it has to replace even a file that is protected
    // against writing.
    SetPathAttributes(scratch.At("out\\src\\1.txt"), kAttributeReadOnly);
    ArchiveEngine reader;
    PrepareReader(reader);
    log.answers[kEventOutputExists] = c.answer;
    EXPECT_EQ(reader.ExtractAll(), c.result);
    EXPECT_EQ(log.Count(kEventOutputExists), 1);
    // A kept file is still read-only here, which on Windows would prevent it from being deleted
    // later.
    SetPathAttributes(scratch.At("out\\src\\1.txt"), kAttributeNormal);
    EXPECT_EQ(ReadWholeFile(scratch.At("out\\src\\1.txt")) == MakeData(DataKind::kMixed, 700 * 1024, 1), c.firstReplaced);
    if (c.result) {
        EXPECT_TRUE(ReadWholeFile(scratch.At("out\\src\\2.txt")) == MakeData(DataKind::kMixed, 600 * 1024, 2));
        EXPECT_TRUE(ReadWholeFile(scratch.At("out\\src\\3.txt")) == MakeData(DataKind::kMixed, 5000, 3));
        EXPECT_FALSE(log.Saw(kEventFileCrcMismatch));
    } else {
        // The answer 3 stops at the question itself, so nothing after 1.txt is written.
        EXPECT_FALSE(PathExists(scratch.At("out\\src\\2.txt")));
    }
}

// Three levels with three answers give nine runs.
INSTANTIATE_TEST_SUITE_P(Answers, ExistingFiles,
                         ::testing::Combine(::testing::Values(0, 1, 2),
                                            ::testing::Values(ExistingCase{0, true, true},
                                                              ExistingCase{1, true, false},
                                                              ExistingCase{3, false, false})));

// Any other answer overwrites but leaves the existing file's attributes: a
// read-only file then cannot be replaced on Windows, so this runs on a
// writable one.
TEST_F(Failures, OtherAnswersOverwrite) {
    MakeFile(scratch.At("src\\1.txt"), MakeData(DataKind::kMixed, 5000, 1), kTime);
    ASSERT_TRUE(BuildArchive("src", 1));
    MakeFile(scratch.At("out\\src\\1.txt"), MakeData(DataKind::kMixed, 10, 9), kTime);
    // The answers 0, 1 and 3 have meanings of their own, tested in AnswerDecides; these stand for
    // all the others, a negative one included.
    for (int answer : {2, -1, 7}) {
        ArchiveEngine reader;
        PrepareReader(reader);
        log.answers[kEventOutputExists] = answer;
        EXPECT_TRUE(reader.ExtractAll());
        EXPECT_TRUE(ReadWholeFile(scratch.At("out\\src\\1.txt")) == MakeData(DataKind::kMixed, 5000, 1));
    }
}

TEST_F(Failures, AnyEntryExistsLooksBelowTheOutputFolder) {
    MakeFile(scratch.At("src\\1.txt"), MakeData(DataKind::kMixed, 50, 1), kTime);
    ASSERT_TRUE(BuildArchive("src", 1));
    ArchiveEngine reader;  // without buffers: looking needs none
    reader.SetCallbacks(LoggingTo(log));
    reader.SetOptions(UnpackOptions(scratch.At("a.zrk"), scratch.At("out")));
    // Open is not called first: AnyEntryExists reads the directory by itself. A file of one byte
    // is enough to turn the result to true below, as only existence counts and not size or
    // contents.
    EXPECT_FALSE(reader.AnyEntryExists());
    MakeFile(scratch.At("out\\src\\1.txt"), Bytes(1, 'x'), kTime);
    EXPECT_TRUE(reader.AnyEntryExists());
    EXPECT_FALSE(reader.BuffersReady());
}
