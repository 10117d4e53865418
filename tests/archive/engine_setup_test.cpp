// The setup every client shares: level, key, prefix, and the reading of a
// failed Open.
#include <gtest/gtest.h>

#include "archive_test_support.h"
#include "crypto/key_file.h"
#include "crypto/key_kind.h"

// Exercises the option helpers by reading back the fields they set in EngineOptions, and checks
// with written archives that a prefix comes first in the file and how a failed open is classed.
// The open tests share one archive path and one event log through their fixture: an archive is
// built or a file written there, its bytes may then be changed on disk, and a new engine opens it.
// The outcome is compared first, then the log shows which event led to it.
static const uint64_t kTime = 132000000000000000ull;

TEST(EngineSetup, LevelsChooseCompressionAndSolid) {
    struct Case {
        int level;
        bool compressFiles, compressHeader, solid;
    } cases[] = {
        {0, false, false, false},
        {1, true, true, false},
        {2, true, true, true},
        {3, true, true, false},   // outside 0..2: the engine's defaults stay
        {-1, true, true, false},
    };
    for (const Case& c : cases) {
        // Fresh options for each case, so the out-of-range rows see the untouched defaults and not
        // what the row before left behind.
        EngineOptions options;
        SetEngineLevel(options, c.level);
        EXPECT_EQ(options.compressFiles, c.compressFiles) << c.level;
        EXPECT_EQ(options.compressHeader, c.compressHeader) << c.level;
        EXPECT_EQ(options.solid, c.solid) << c.level;
    }
}

TEST(EngineSetup, KeyFromPasswordKeyFileOrNone) {
    ScratchFolder scratch;
    ASSERT_TRUE(WriteWholeFile(scratch.At("key.bin"), MakeData(DataKind::kMixed, 70000, 3)));
    std::string digest;
    ASSERT_EQ(kKeyFileRead, ReadKeyFile(scratch.At("key.bin"), &digest));

    EngineOptions options;
    // Password and key file path are both passed; the kind alone decides which one becomes the
    // key.
    EXPECT_TRUE(SetEngineKey(options, kCryptoPassword, "secret", scratch.At("key.bin")));
    EXPECT_EQ(options.key, "secret");
    EXPECT_EQ(options.encryptFiles, kCryptoPassword);
    EXPECT_EQ(options.encryptHeader, kCryptoPassword);

    // The same options are used again, so this also shows that the digest replaces the earlier
    // password.
    EXPECT_TRUE(SetEngineKey(options, kCryptoKeyFile, "secret", scratch.At("key.bin")));
    EXPECT_EQ(options.key, digest);
    EXPECT_EQ(options.encryptFiles, kCryptoKeyFile);

    EXPECT_TRUE(SetEngineKey(options, kCryptoNone, "secret", scratch.At("key.bin")));
    EXPECT_EQ(options.key, "");
    EXPECT_EQ(options.encryptFiles, kCryptoNone);
    EXPECT_EQ(options.encryptHeader, kCryptoNone);

    // A key file that cannot be read leaves no key behind.
    SetEngineKey(options, kCryptoPassword, "secret", "");
    // The password set just before makes this a real check: the empty key below can only come from
    // the failed call clearing it.
    EXPECT_FALSE(SetEngineKey(options, kCryptoKeyFile, "", scratch.At("missing.bin")));
    EXPECT_EQ(options.key, "");
    EXPECT_EQ(options.encryptFiles, kCryptoNone);
    EXPECT_EQ(options.encryptHeader, kCryptoNone);
}

TEST(EngineSetup, PrefixIsWrittenBeforeTheArchive) {
    ScratchFolder scratch;
    MakeFile(scratch.At("src\\f.txt"), MakeData(DataKind::kMixed, 3000, 1), kTime);
    const Bytes prefix = MakeData(DataKind::kMixed, 777, 9);
    EngineOptions writerOptions = PackOptions(scratch.At("a.exe"), {scratch.At("src")});
    SetEnginePrefix(writerOptions, prefix);
    EXPECT_TRUE(writerOptions.hasPrefix);
    EXPECT_EQ(writerOptions.prefixLength, 777u);
    ASSERT_TRUE(BuildArchiveWith(writerOptions));
    const Bytes written = ReadWholeFile(scratch.At("a.exe"));
    // Must stop the test when it fails: the three-iterator std::equal below reads prefix.size()
    // bytes from written without checking its end.
    ASSERT_GT(written.size(), prefix.size());
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), written.begin()));

    // An empty prefix takes back the earlier one entirely: flag, pointer and length.
    SetEnginePrefix(writerOptions, Bytes());
    EXPECT_FALSE(writerOptions.hasPrefix);
    EXPECT_EQ(writerOptions.prefix, nullptr);
    EXPECT_EQ(writerOptions.prefixLength, 0u);
}

class OpenOutcomes : public ::testing::Test {
protected:
    void Build(int level, int cryptoType, const std::string& password) {
        MakeFile(scratch.At("src\\s.txt"), MakeData(DataKind::kMixed, 2000, 1), kTime);
        EngineOptions writerOptions = PackOptions(scratch.At("a.zrk"), {scratch.At("src")}, level);
        ASSERT_TRUE(SetEngineKey(writerOptions, cryptoType, password, ""));
        ASSERT_TRUE(BuildArchiveWith(writerOptions));
    }
    // The engine is local, so no state passes from one open to the next; the log belongs to the
    // fixture and can still be inspected after the return.
    OpenOutcome Open(int cryptoType, const std::string& password) {
        EngineOptions readerOptions = UnpackOptions(scratch.At("a.zrk"));
        SetEngineKey(readerOptions, cryptoType, password, "");
        log.fallback = 1;  // every question fails the open, as the programs answer
        ArchiveEngine reader;
        EXPECT_TRUE(ReadyEngine(reader, readerOptions, log));
        return OpenEngineArchive(reader);
    }
    ScratchFolder scratch;
    EventLog log;
};

TEST_F(OpenOutcomes, RightKeyOpens) {
    Build(1, kCryptoPassword, "right");
    EXPECT_EQ(Open(kCryptoPassword, "right"), kOpenDone);
}

TEST_F(OpenOutcomes, MissingOrWrongKeyAsksAgain) {
    Build(1, kCryptoPassword, "right");
    // A missing and a wrong key give the same outcome; only the logged event tells them apart.
    EXPECT_EQ(Open(kCryptoNone, ""), kOpenKeyError);
    EXPECT_TRUE(log.Saw(kEventKeyMissing));
    EXPECT_EQ(Open(kCryptoPassword, "wrong"), kOpenKeyError);
    EXPECT_TRUE(log.Saw(kEventWrongKey));
}

TEST_F(OpenOutcomes, DirectoryCrcMismatchHasBeenReported) {
    // Level 0 without a key leaves the directory neither compressed nor encrypted, so the flipped
    // bit changes one letter of the name, 't' (0x74) to 'u' (0x75), and the checksum is what
    // notices.
    Build(0, kCryptoNone, "");
    Bytes bytes = ReadWholeFile(scratch.At("a.zrk"));
    bytes[bytes.size() - 1] ^= 0x01;  // the last byte of the stored name
    ASSERT_TRUE(WriteWholeFile(scratch.At("a.zrk"), bytes));
    EXPECT_EQ(Open(kCryptoNone, ""), kOpenCrcReported);
    EXPECT_TRUE(log.Saw(kEventHeaderCrcMismatch));
}

TEST_F(OpenOutcomes, NoArchiveOrACutOneFails) {
    ASSERT_TRUE(WriteWholeFile(scratch.At("a.zrk"), std::string("not an archive at all")));
    EXPECT_EQ(Open(kCryptoNone, ""), kOpenFailed);
    Build(1, kCryptoNone, "");
    Bytes bytes = ReadWholeFile(scratch.At("a.zrk"));
    // The directory lies at the end of the file, so cutting off the second half takes its end
    // away.
    bytes.resize(bytes.size() / 2);
    ASSERT_TRUE(WriteWholeFile(scratch.At("a.zrk"), bytes));
    EXPECT_EQ(Open(kCryptoNone, ""), kOpenFailed);
}
