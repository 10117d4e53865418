// The bytes the writer puts on disk: lead record, header flags, entry order,
// block layout of per-file and solid data, the directory's form, and what
// the cipher covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "archive/archive_format.h"
#include "archive_test_support.h"
#include "crypto/crc32.h"
#include "platform/file_attributes.h"
#include "platform/paths.h"

// MakeFile stamps this one time on every source file here, so names and contents are what tell the
// files of a test apart.
static const uint64_t kTime = 131000000000000000ull;

// The unpacked lengths of the blocks of a block sequence at data[begin..end).
static std::vector<uint32_t> BlockLengths(const Bytes& data, size_t begin, size_t end) {
    std::vector<uint32_t> lengths;
    // Each pass needs the tag and the length word, eight bytes in all, before it may read a head.
    size_t at = begin;
    while (at + 8 <= end) {
        const uint8_t* head = data.data() + at;
        const uint32_t length = GetU32(head + 4);
        lengths.push_back(length);
        // A ZRB0 block is an 8-byte head followed by its content as it is, so a block of one byte
        // takes 9 bytes and the unpacked length is also the step.
        if (std::memcmp(head, "ZRB0", 4) == 0) {
            at += 8 + length;
        } else if (std::memcmp(head, "ZRB1", 4) == 0) {
            // ZRB1 and ZRB2 blocks hold packed data, so the step comes from the two stored lengths
            // at head bytes 16 and 20. Their heads differ in size: 24 bytes here, 28 for ZRB2.
            at += 24 + GetU32(head + 16) + GetU32(head + 20);
        } else if (std::memcmp(head, "ZRB2", 4) == 0) {
            at += 28 + GetU32(head + 16) + GetU32(head + 20);
        } else {
            // Without a known tag there is no way to tell where the next block starts, so the walk
            // stops. The length read from this place is already in the list.
            ADD_FAILURE() << "no block tag at " << at;
            break;
        }
    }
    // Fails when the last block runs past the end of the range, or when one to seven bytes are
    // left over that cannot hold a block head.
    EXPECT_EQ(at, end);
    return lengths;
}

// One archive as read back from disk. lead and header are parsed from bytes, and headerAt is an
// index into bytes; it equals the lead record's header offset because BuildFrom writes no prefix.
struct Written {
    Bytes bytes;
    LeadRecord lead;
    HeaderBlock header;
    size_t headerAt = 0;
};

class Layout : public ::testing::Test {
protected:
    // Packs sources, given relative to the scratch folder, and parses the result from its raw
    // bytes without going through the engine's reader. Each call writes the same l.zrk, so a
    // reader still open on it must be closed first. The checks are EXPECT ones because ASSERT
    // macros cannot be used in a function that returns a value. With keyMode 0 the archive is not
    // encrypted; 1 and 2 both encrypt it.
    Written BuildFrom(const std::vector<std::string>& sources, int level, int keyMode = 0) {
        std::vector<std::string> paths;
        for (const std::string& s : sources) paths.push_back(scratch.At(s));
        EngineOptions writerOptions = PackOptions(scratch.At("l.zrk"), paths, level);
        SetEngineKeyText(writerOptions, keyMode, "k");
        EXPECT_TRUE(BuildArchiveWith(writerOptions));
        Written w;
        w.bytes = ReadWholeFile(scratch.At("l.zrk"));
        EXPECT_GE(w.bytes.size(), kLeadRecordSize + kHeaderFixedSize);
        EXPECT_EQ(std::memcmp(w.bytes.data(), "ZRKX", 4), 0);
        w.lead = ReadLeadRecord(w.bytes.data());
        w.headerAt = static_cast<size_t>(w.lead.headerOffset);
        EXPECT_EQ(std::memcmp(w.bytes.data() + w.headerAt, "ZRK3", 4), 0);
        w.header = ReadHeaderFixed(w.bytes.data() + w.headerAt);
        return w;
    }
    // Opens the archive BuildFrom wrote.
    void OpenWritten(ArchiveEngine& reader) { reader.SetOptions(UnpackOptions(scratch.At("l.zrk"))); }
    // Returns the names in directory order, which is the order the writer chose, so tests can
    // compare position by position.
    std::vector<std::string> Names() {
        ArchiveEngine reader;
        OpenWritten(reader);
        EXPECT_TRUE(reader.Open());
        return reader.Results().entryNames;
    }
    // googletest makes a new fixture object for each test, so l.zrk and the source files are never
    // shared between tests.
    ScratchFolder scratch;
};

// The expected list shows each sort key. The dot in setup.old belongs to a folder, so readme
// counts as having no extension and sorts with a at the front. TXT comes before c and txt because
// capitals sort before small letters. Among the txt files b precedes c whatever the folder, and
// the two b.txt are then ordered by folder, src before src\x.
TEST_F(Layout, WriterOrdersNamesByExtensionThenFileThenFolder) {
    for (const char* name : {"c.txt", "x\\b.txt", "a.c", "b.txt", "a", "setup.old\\readme", "D.TXT"}) {
        MakeFile(scratch.At(std::string("src\\") + name), MakeData(DataKind::kMixed, 10, 1), kTime);
    }
    BuildFrom({"src"}, 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"src\\a", "src\\setup.old\\readme", "src\\D.TXT",
                                                   "src\\a.c", "src\\b.txt", "src\\x\\b.txt",
                                                   "src\\c.txt"}));
}

TEST_F(Layout, HeaderFlagsFollowLevelAndKey) {
    MakeFile(scratch.At("f.txt"), MakeData(DataKind::kMixed, 3000, 1), kTime);
    struct Case {
        int level, keyMode;
        uint32_t dataFlags;  // flags apart from the directory's form
    } cases[] = {
        {0, 0, 0},
        {1, 0, kHeaderFilesCompressed},
        {2, 0, kHeaderFilesCompressed | kHeaderSolid},
        {1, 1, kHeaderFilesCompressed | kHeaderEncrypted | kHeaderFilesEncrypted},
        {2, 2, kHeaderFilesCompressed | kHeaderSolid | kHeaderEncrypted | kHeaderFilesEncrypted},
    };
    for (const Case& c : cases) {
        Written w = BuildFrom({"f.txt"}, c.level, c.keyMode);
        // The directory's own compression depends on whether it saves space, so its bit is masked
        // out before the comparison.
        EXPECT_EQ(w.header.flags & ~kHeaderBodyCompressed, c.dataFlags) << c.level << "/" << c.keyMode;
        EXPECT_EQ(w.lead.reserved, 0u);
        // The header is the last thing in the file: its length reaches from headerAt to the end.
        EXPECT_EQ(w.header.length, w.bytes.size() - w.headerAt);
        // With a key, the fields behind the first 16 header bytes are read as ciphertext, so the
        // count and the CRC can be compared only without one.
        if (c.keyMode == 0) {
            // Plaintext: check word 0 and the CRC over the block with its field 0.
            EXPECT_EQ(w.header.checkWord, 0u);
            EXPECT_EQ(w.header.entryCount, 1u);
            Bytes block(w.bytes.begin() + w.headerAt, w.bytes.end());
            // The CRC field sits at byte 20 of the header. It is cleared in a copy, so w.bytes
            // stays as written.
            PutU32(block.data() + 20, 0);
            EXPECT_EQ(Crc32().Compute(block.data(), block.size()), w.header.crc);
        }
    }
}

TEST_F(Layout, PerFileBlocksAndRawData) {
    MakeFile(scratch.At("d\\a.bin"), MakeData(DataKind::kMixed, 1048577, 1), kTime);
    MakeFile(scratch.At("d\\b.bin"), MakeData(DataKind::kMixed, 1048576, 2), kTime);
    MakeFile(scratch.At("d\\c.bin"), Bytes(), kTime);
    Written w = BuildFrom({"d"}, 1);
    ArchiveEngine reader;
    OpenWritten(reader);
    ASSERT_TRUE(reader.Open());
    ASSERT_EQ(reader.Results().entries.size(), 3u);
    // Per-file data follows the lead record without gaps, in directory order. Adding up the stored
    // sizes must therefore land exactly on the header.
    size_t at = kLeadRecordSize;
    // One byte over the piece size makes a second block of one byte.
    const std::vector<std::vector<uint32_t>> expected = {{1048576, 1}, {1048576}, {}};
    for (size_t i = 0; i < 3; ++i) {
        const size_t end = at + static_cast<size_t>(reader.Results().entries[i].storedSize);
        EXPECT_EQ(BlockLengths(w.bytes, at, end), expected[i]) << reader.Results().entryNames[i];
        at = end;
    }
    EXPECT_EQ(at, w.headerAt);
    // An empty file has no block at all, so its stored size and its CRC are both 0.
    EXPECT_EQ(reader.Results().entries[2].crc, 0u);
    EXPECT_EQ(reader.Results().entries[2].storedSize, 0u);
    reader.Close();  // Windows replaces no file that is open

    // Level 0: raw content, stored size = unpacked size.
    Written raw = BuildFrom({"d"}, 0);
    // Without blocks the data area is the sum of the contents, 1048577 + 1048576 = 2097153 bytes,
    // and the header follows at once.
    ASSERT_EQ(raw.headerAt, kLeadRecordSize + 1048577 + 1048576);
    EXPECT_TRUE(Bytes(raw.bytes.begin() + 16, raw.bytes.begin() + 16 + 1048577) ==
                MakeData(DataKind::kMixed, 1048577, 1));
}

// In a solid archive the files form one stream that is cut every 1048576 bytes. In the first case
// 700 KiB + 600 KiB = 1300 KiB gives one full block and one of 276 KiB, although the first file
// ends inside the first block. An empty file adds nothing to the stream.
TEST_F(Layout, SolidBlocksIgnoreFileBoundaries) {
    struct Case {
        std::vector<size_t> sizes;
        std::vector<uint32_t> blocks;
    } cases[] = {
        {{700 * 1024, 600 * 1024}, {1048576, 276 * 1024}},
        {{3 * 1048576, 10}, {1048576, 1048576, 1048576, 10}},
        {{0, 5}, {5}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own folder, so files of an earlier case do not end up in the next
        // archive.
        const std::string folder = "s" + std::to_string(n++);
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            // Names without extension keep the order a, b.
            MakeFile(scratch.At(folder + "\\" + std::string(1, static_cast<char>('a' + i))),
                     MakeData(DataKind::kMixed, c.sizes[i], static_cast<uint32_t>(i)), kTime);
        }
        Written w = BuildFrom({folder}, 2);
        EXPECT_EQ(BlockLengths(w.bytes, kLeadRecordSize, w.headerAt), c.blocks) << folder;
        ArchiveEngine reader;
        OpenWritten(reader);
        ASSERT_TRUE(reader.Open());
        // The blocks are shared, so no entry has a stored size of its own.
        for (const EntryRecord& r : reader.Results().entries) EXPECT_EQ(r.storedSize, 0u);
    }
}

TEST_F(Layout, FoldersTakeNoDataAndEmptyFoldersBecomeEntries) {
    CreateDirectoryChain(scratch.At("t\\nothing"));
    MakeFile(scratch.At("t\\x.txt"), MakeData(DataKind::kMixed, 50, 3), kTime);
    BuildFrom({"t"}, 1);
    ArchiveEngine reader;
    OpenWritten(reader);
    ASSERT_TRUE(reader.Open());
    // Two entries, not three: folder t has content and is implied by the names below it. The empty
    // folder has no extension and so comes before x.txt.
    ASSERT_EQ(reader.Results().entries.size(), 2u);
    EXPECT_EQ(reader.Results().entryNames[0], "t\\nothing");
    EXPECT_NE(reader.Results().entries[0].attributes & kAttributeDirectory, 0u);
    EXPECT_EQ(reader.Results().entries[0].unpackedSize, 0u);
    EXPECT_EQ(reader.Results().entries[0].storedSize, 0u);
    EXPECT_EQ(reader.Results().entries[0].crc, 0u);
}

TEST_F(Layout, DirectoryIsCompressedOnlyWhenThatPays) {
    MakeFile(scratch.At("one\\q"), MakeData(DataKind::kMixed, 10, 1), kTime);
    Written single = BuildFrom({"one"}, 1);
    EXPECT_EQ(single.header.flags & kHeaderBodyCompressed, 0u);
    // A plain directory entry is a fixed record, a two-byte name length and the name; one\q has 5
    // bytes.
    EXPECT_EQ(single.header.length, kHeaderFixedSize + kEntryRecordSize + 2 + 5);

    size_t nameBytes = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string name = "a-rather-long-common-name-" + std::to_string(i) + ".txt";
        MakeFile(scratch.At("many\\" + name), Bytes(), kTime);
        nameBytes += 2 + std::string("many\\").size() + name.size();
    }
    Written many = BuildFrom({"many"}, 1);
    EXPECT_NE(many.header.flags & kHeaderBodyCompressed, 0u);
    // A compressed body begins with the plain directory's length as a 64-bit number, and the
    // packed data follows it.
    const uint8_t* body = many.bytes.data() + many.headerAt + kHeaderFixedSize;
    const uint64_t plainLength = GetU64(body);
    EXPECT_EQ(plainLength, 400u * kEntryRecordSize + nameBytes);
    // The 8 bytes of that length count as a cost too: the whole stored body has to be smaller than
    // the plain directory.
    EXPECT_LT(8 + (many.header.length - kHeaderFixedSize - 8), plainLength);
    // Opening the archive again shows that the reader can unpack the compressed directory.
    EXPECT_EQ(Names().size(), 400u);

    // Level 0 never tries.
    Written level0 = BuildFrom({"many"}, 0);
    EXPECT_EQ(level0.header.flags & kHeaderBodyCompressed, 0u);
}

TEST_F(Layout, CipherCoversDataAndHeaderTailOnly) {
    // A content of one repeated letter makes the later search meaningful: stored in clear at level
    // 0, it would be one long run of A.
    MakeFile(scratch.At("e\\plain.txt"), Bytes(5000, 'A'), kTime);
    for (int level = 0; level < 3; ++level) {
        Written w = BuildFrom({"e"}, level, 1);
        // The lead record and header bytes 0 to 15 are in clear.
        EXPECT_EQ(w.lead.reserved, 0u);
        EXPECT_EQ(w.header.length, w.bytes.size() - w.headerAt);
        EXPECT_EQ(w.header.flags & (kHeaderEncrypted | kHeaderFilesEncrypted),
                  kHeaderEncrypted | kHeaderFilesEncrypted);
        // The data area is not: no block tag and no run of the content.
        const Bytes data(w.bytes.begin() + kLeadRecordSize, w.bytes.begin() + w.headerAt);
        const Bytes tag = {'Z', 'R', 'B'};
        EXPECT_TRUE(std::search(data.begin(), data.end(), tag.begin(), tag.end()) == data.end());
        const Bytes run(16, 'A');
        EXPECT_TRUE(std::search(data.begin(), data.end(), run.begin(), run.end()) == data.end());
    }
}

TEST_F(Layout, PrefixComesBeforeTheArchiveStart) {
    MakeFile(scratch.At("p.txt"), MakeData(DataKind::kMixed, 100, 4), kTime);
    const Bytes prefix = MakeData(DataKind::kMixed, 777, 5);
    EngineOptions writerOptions = PackOptions(scratch.At("p.exe"), {scratch.At("p.txt")});
    writerOptions.hasPrefix = true;
    // The options hold only a pointer into prefix, so that buffer has to live until the archive is
    // built.
    writerOptions.prefix = prefix.data();
    writerOptions.prefixLength = static_cast<uint32_t>(prefix.size());
    ASSERT_TRUE(BuildArchiveWith(writerOptions));
    const Bytes bytes = ReadWholeFile(scratch.At("p.exe"));
    ASSERT_GT(bytes.size(), prefix.size() + 16);
    EXPECT_TRUE(Bytes(bytes.begin(), bytes.begin() + 777) == prefix);
    EXPECT_EQ(std::memcmp(bytes.data() + 777, "ZRKX", 4), 0);
    // Offsets count from the archive start.
    EXPECT_EQ(std::memcmp(bytes.data() + 777 + GetU64(bytes.data() + 777 + 8), "ZRK3", 4), 0);

    ArchiveEngine reader;
    EngineOptions readerOptions = UnpackOptions(scratch.At("p.exe"), scratch.At("out"));
    // The reader is told where the archive begins, since the offsets in the file do not include
    // the 777 bytes in front.
    readerOptions.archiveStart = 777;
    ASSERT_TRUE(ReadyEngine(reader, readerOptions));
    ASSERT_TRUE(reader.ExtractAll());
    EXPECT_TRUE(ReadWholeFile(scratch.At("out\\p.txt")) == MakeData(DataKind::kMixed, 100, 4));
}
