// The setup every client shares: level, key, prefix, and the reading of a
// failed Open.
#include <gtest/gtest.h>

#include "archive_test_support.h"
#include "crypto/key_file.h"
#include "crypto/key_kind.h"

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
        ArchiveEngine engine;
        SetEngineLevel(engine, c.level);
        EXPECT_EQ(engine.compressFiles, c.compressFiles) << c.level;
        EXPECT_EQ(engine.compressHeader, c.compressHeader) << c.level;
        EXPECT_EQ(engine.solid, c.solid) << c.level;
    }
}

TEST(EngineSetup, KeyFromPasswordKeyFileOrNone) {
    ScratchFolder scratch;
    ASSERT_TRUE(WriteWholeFile(scratch.At("key.bin"), MakeData(DataKind::kMixed, 70000, 3)));
    std::string digest;
    ASSERT_EQ(kKeyFileRead, ReadKeyFile(scratch.At("key.bin"), &digest));

    ArchiveEngine engine;
    EXPECT_TRUE(SetEngineKey(engine, kCryptoPassword, "secret", scratch.At("key.bin")));
    EXPECT_EQ(engine.key, "secret");
    EXPECT_EQ(engine.encryptFiles, kCryptoPassword);
    EXPECT_EQ(engine.encryptHeader, kCryptoPassword);

    EXPECT_TRUE(SetEngineKey(engine, kCryptoKeyFile, "secret", scratch.At("key.bin")));
    EXPECT_EQ(engine.key, digest);
    EXPECT_EQ(engine.encryptFiles, kCryptoKeyFile);

    EXPECT_TRUE(SetEngineKey(engine, kCryptoNone, "secret", scratch.At("key.bin")));
    EXPECT_EQ(engine.key, "");
    EXPECT_EQ(engine.encryptFiles, kCryptoNone);
    EXPECT_EQ(engine.encryptHeader, kCryptoNone);

    // A key file that cannot be read leaves no key behind.
    SetEngineKey(engine, kCryptoPassword, "secret", "");
    EXPECT_FALSE(SetEngineKey(engine, kCryptoKeyFile, "", scratch.At("missing.bin")));
    EXPECT_EQ(engine.key, "");
    EXPECT_EQ(engine.encryptFiles, kCryptoNone);
    EXPECT_EQ(engine.encryptHeader, kCryptoNone);
}

TEST(EngineSetup, PrefixIsWrittenBeforeTheArchive) {
    ScratchFolder scratch;
    MakeFile(scratch.At("src\\f.txt"), MakeData(DataKind::kMixed, 3000, 1), kTime);
    const Bytes prefix = MakeData(DataKind::kMixed, 777, 9);
    ArchiveEngine writer;
    ASSERT_TRUE(writer.AllocateBuffers());
    SetEnginePrefix(writer, prefix);
    EXPECT_TRUE(writer.hasPrefix);
    EXPECT_EQ(writer.prefixLength, 777u);
    writer.SetArchivePath(scratch.At("a.exe"));
    writer.sources.push_back(scratch.At("src"));
    ASSERT_TRUE(writer.Build());
    const Bytes written = ReadWholeFile(scratch.At("a.exe"));
    ASSERT_GT(written.size(), prefix.size());
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), written.begin()));

    SetEnginePrefix(writer, Bytes());
    EXPECT_FALSE(writer.hasPrefix);
    EXPECT_EQ(writer.prefix, nullptr);
    EXPECT_EQ(writer.prefixLength, 0u);
}

class OpenOutcomes : public ::testing::Test {
protected:
    void Build(int level, int cryptoType, const std::string& password) {
        MakeFile(scratch.At("src\\s.txt"), MakeData(DataKind::kMixed, 2000, 1), kTime);
        ArchiveEngine writer;
        ASSERT_TRUE(writer.AllocateBuffers());
        SetEngineLevel(writer, level);
        ASSERT_TRUE(SetEngineKey(writer, cryptoType, password, ""));
        writer.SetArchivePath(scratch.At("a.zrk"));
        writer.sources.push_back(scratch.At("src"));
        ASSERT_TRUE(writer.Build());
    }
    OpenOutcome Open(int cryptoType, const std::string& password) {
        ArchiveEngine reader;
        EXPECT_TRUE(reader.AllocateBuffers());
        AttachLog(reader, log);
        log.fallback = 1;  // every question fails the open, as the programs answer
        reader.SetArchivePath(scratch.At("a.zrk"));
        SetEngineKey(reader, cryptoType, password, "");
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
    EXPECT_EQ(Open(kCryptoNone, ""), kOpenKeyError);
    EXPECT_TRUE(log.Saw(kEventKeyMissing));
    EXPECT_EQ(Open(kCryptoPassword, "wrong"), kOpenKeyError);
    EXPECT_TRUE(log.Saw(kEventWrongKey));
}

TEST_F(OpenOutcomes, DirectoryCrcMismatchHasBeenReported) {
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
    bytes.resize(bytes.size() / 2);
    ASSERT_TRUE(WriteWholeFile(scratch.At("a.zrk"), bytes));
    EXPECT_EQ(Open(kCryptoNone, ""), kOpenFailed);
}
