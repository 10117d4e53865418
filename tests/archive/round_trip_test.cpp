// What is packed comes back byte for byte, with its folders, times and
// attributes, at every level and with every kind of key.
#include <gtest/gtest.h>

#include <tuple>

#include "archive_test_support.h"
#include "crypto/key_file.h"
#include "platform/file_info.h"
#include "platform/file_attributes.h"
#include "platform/paths.h"

// Real files are packed by one engine and unpacked by a second, so nothing but the archive and the
// options carries data between them. The parameterized test builds a tree, derives an engine mode
// and key from its key kind, gives both to writer and reader, checks the facts read from the
// archive and then compares snapshots of the two trees. The other two tests look at the stored
// entry names, one of them after every level. Each test works in a scratch folder of its own.
enum KeyMode { kNoKey, kPassword, kKeyFile, kEmptyPassword };

static const uint64_t kSomeTime = 130000000000000000ull;  // 2012

// The tree every round trip packs: nested and empty folders, empty files,
// sizes around the piece size, several pieces, many small files.
static void MakeTree(const ScratchFolder& scratch) {
    // The time moves on by one second before each file is made, so no two files share one and
    // times swapped between files would fail the comparison.
    uint64_t time = kSomeTime;
    MakeFile(scratch.At("data\\empty.txt"), Bytes(), time += 10000000);
    MakeFile(scratch.At("data\\sub\\piece-minus.bin"), MakeData(DataKind::kMixed, 1048575, 1), time += 10000000);
    MakeFile(scratch.At("data\\sub\\piece.bin"), MakeData(DataKind::kMixed, 1048576, 2), time += 10000000);
    MakeFile(scratch.At("data\\sub\\deeper\\piece-plus.bin"), MakeData(DataKind::kMixed, 1048577, 3), time += 10000000);
    // Three full pieces and a rest of 12345 bytes, so the last piece is a partial one.
    MakeFile(scratch.At("data\\several.dat"), MakeData(DataKind::kMixed, 3 * 1048576 + 12345, 4), time += 10000000);
    MakeFile(scratch.At("data\\one.c"), MakeData(DataKind::kMixed, 1, 5), time += 10000000);
    // Sizes run from 0 (f0.txt is empty as well) to 149 * 37 = 5513 bytes, 413475 in all, which is
    // less than one piece.
    for (int i = 0; i < 150; ++i) {
        MakeFile(scratch.At("data\\many\\f" + std::to_string(i) + ".txt"),
                 MakeData(DataKind::kMixed, static_cast<size_t>(i * 37), 100 + i), time += 10000000);
    }
    // No file lies below these folders, so no file's path can bring them back on extraction.
    CreateDirectoryChain(scratch.At("data\\hollow\\inner"));
    CreateDirectoryChain(scratch.At("data\\vacant"));
    // Set only after the content is written, because a read-only file could refuse the write.
    SetPathAttributes(scratch.At("data\\one.c"), kAttributeReadOnly | kAttributeArchive);
}

static void ExpectSameTrees(const std::string& expectedFolder, const std::string& actualFolder) {
    const auto expected = SnapshotTree(expectedFolder);
    const auto actual = SnapshotTree(actualFolder);
    // Equal counts, together with every expected name being found below, also rule out extra items
    // in the unpacked tree. A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(expected.size(), actual.size());
    for (const auto& item : expected) {
        auto found = actual.find(item.first);
        ASSERT_NE(found, actual.end()) << item.first;
        EXPECT_EQ(item.second.folder, found->second.folder) << item.first;
        EXPECT_EQ(item.second.attributes, found->second.attributes) << item.first;
        EXPECT_EQ(item.second.size, found->second.size) << item.first;
        EXPECT_EQ(item.second.lastWriteTime, found->second.lastWriteTime) << item.first;
        if (!item.second.folder) {
            const std::string relative = NativeSeparators(item.first);
            // Compared inside EXPECT_TRUE so that a mismatch prints the name and not megabytes of
            // content.
            EXPECT_TRUE(ReadWholeFile(JoinPath(expectedFolder, relative)) ==
                        ReadWholeFile(JoinPath(actualFolder, relative)))
                << item.first;
        }
    }
}

class RoundTrip : public ::testing::TestWithParam<std::tuple<int, KeyMode>> {};

TEST_P(RoundTrip, TreeComesBackUnchanged) {
    const int level = std::get<0>(GetParam());
    const KeyMode keyMode = std::get<1>(GetParam());
    ScratchFolder scratch;
    MakeTree(scratch);
    std::string key;
    int mode = 0;
    if (keyMode == kPassword) {
        key = "secret pass";
        mode = 1;
    } else if (keyMode == kEmptyPassword) {
        // The key stays empty and only the mode differs from kNoKey; the archive must still report
        // its files as encrypted.
        mode = 1;
    } else if (keyMode == kKeyFile) {
        WriteWholeFile(scratch.At("key.bin"), MakeData(DataKind::kMixed, 5000, 77));
        ASSERT_EQ(kKeyFileRead, ReadKeyFile(scratch.At("key.bin"), &key));
        mode = 2;
    }

    EventLog log;
    EngineOptions writerOptions = PackOptions(scratch.At("out.zrk"), {scratch.At("data")}, level);
    SetEngineKeyText(writerOptions, mode, key);
    ASSERT_TRUE(BuildArchiveWith(writerOptions, log));

    ArchiveEngine reader;
    EngineOptions readerOptions = UnpackOptions(scratch.At("out.zrk"), scratch.At("unpacked"));
    // The reader needs the same mode and key as the writer.
    readerOptions.encryptHeader = mode;
    readerOptions.key = key;
    ASSERT_TRUE(ReadyEngine(reader, readerOptions, log));
    ASSERT_TRUE(reader.ExtractAll());
    EXPECT_FALSE(log.Saw(kEventFileCrcMismatch));
    // A matching tree alone would not show that the options took effect. Level 0 must be neither
    // compressed nor solid, level 1 compressed only, level 2 both.
    EXPECT_EQ(reader.Facts().solid, level == 2);
    EXPECT_EQ(reader.Facts().filesCompressed, level != 0);
    EXPECT_EQ(reader.Facts().filesEncrypted, mode != 0);
    ExpectSameTrees(scratch.At("data"), scratch.At("unpacked\\data"));
}

INSTANTIATE_TEST_SUITE_P(LevelsAndKeys, RoundTrip,
                         ::testing::Combine(::testing::Values(0, 1, 2),
                                            ::testing::Values(kNoKey, kPassword, kKeyFile,
                                                              kEmptyPassword)));

// Names with double-byte characters, one of them with a trail byte equal to
// the separator (0x95 0x5C), are stored in code page 932 and come back.
TEST(RoundTripNames, DoubleByteNamesComeBack) {
#ifdef _WIN32
    const std::string folder = "\x95\x5C";          // the folder name, native = stored
    const std::string file = "\x8E\xA6.txt";
#else
    const std::string folder = "\xE8\xA1\xA8";      // the same characters in UTF-8
    const std::string file = "\xE7\xA4\xBA.txt";
#endif
    ScratchFolder scratch;
    MakeFile(scratch.At("data\\" + folder + "\\" + file), MakeData(DataKind::kMixed, 5000, 9), kSomeTime);
    for (int level = 0; level < 3; ++level) {
        ASSERT_TRUE(BuildArchiveWith(PackOptions(scratch.At("names.zrk"), {scratch.At("data")}, level)));

        ArchiveEngine reader;
        EngineOptions readerOptions = UnpackOptions(scratch.At("names.zrk"));
        ASSERT_TRUE(ReadyEngine(reader, readerOptions));
        ASSERT_TRUE(reader.Open());
        // Only the file has an entry; the two folders above it are implied by its name.
        ASSERT_EQ(reader.Results().entryNames.size(), 1u);
        // Two 0x5C bytes follow 0x95: the first is the trail byte of the folder's name, the second
        // the separator. Splitting byte by byte would cut the name after 0x95.
        EXPECT_EQ(reader.Results().entryNames[0], std::string("data\\\x95\x5C\\\x8E\xA6.txt"));
        // A fresh folder for each level, so a file left by an earlier level cannot satisfy the
        // check.
        readerOptions.outputFolder = scratch.At("out" + std::to_string(level));
        reader.SetOptions(readerOptions);
        ASSERT_TRUE(reader.ExtractAll());
        EXPECT_TRUE(ReadWholeFile(scratch.At("out" + std::to_string(level) + "\\data\\" + folder +
                                             "\\" + file)) == MakeData(DataKind::kMixed, 5000, 9));
    }
}

// A single file as the source stores its bare name; two sources keep their
// order.
TEST(RoundTripSources, SingleFilesAndSourceOrder) {
    ScratchFolder scratch;
    MakeFile(scratch.At("z.txt"), MakeData(DataKind::kMixed, 100, 1), kSomeTime);
    MakeFile(scratch.At("dir\\a.txt"), MakeData(DataKind::kMixed, 200, 2), kSomeTime);
    ArchiveEngine writer;
    // The file is given first although "dir" sorts before "z.txt", so a writer that sorted its
    // sources would fail the last check.
    ASSERT_TRUE(ReadyEngine(writer, PackOptions(scratch.At("two.zrk"), {scratch.At("z.txt"), scratch.At("dir")})));
    ASSERT_TRUE(writer.Build());
    EXPECT_EQ(writer.Results().sourceCount, 2);
    ArchiveEngine reader;
    reader.SetOptions(UnpackOptions(scratch.At("two.zrk")));
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.Results().entryNames, (std::vector<std::string>{"z.txt", "dir\\a.txt"}));
}
