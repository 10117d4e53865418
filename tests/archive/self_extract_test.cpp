// The self-extracting container: the marker block and finding the archive
// behind it.
#include <gtest/gtest.h>

#include <cstring>

#include "archive/archive_format.h"
#include "archive/self_extract_format.h"
#include "archive_test_support.h"
#include "crypto/crc32.h"

// Checks the marker block byte by byte, reads its entries back, and looks for it behind a stub. A
// block is the tag ZRKS, its total length, an entry count, the entries (16-bit id, 16-bit text
// length, text) and a CRC-32 over all bytes before it. With 0 as the first argument of
// BuildSelfExtractMarker, even seven set flags give no entry. FindSelfExtractArchive returns the
// offset just behind the block, where the archive starts, or 0 when it finds none.
TEST(SelfExtractMarker, WithoutOptionsIsSixteenBytes) {
    int flags[7] = {1, 1, 1, 1, 1, 1, 1};
    std::string texts[7];
    std::vector<uint8_t> marker;
    ASSERT_TRUE(BuildSelfExtractMarker(0, flags, texts, &marker));
    ASSERT_EQ(marker.size(), 16u);
    EXPECT_EQ(std::memcmp(marker.data(), "ZRKS\x10\0\0\0\0\0\0\0", 12), 0);
    EXPECT_EQ(GetU32(marker.data() + 12), Crc32().Compute(marker.data(), 12));
}

TEST(SelfExtractMarker, EntriesForFlagsExactlyOne) {
    int flags[7] = {0, 1, 2, 0, 0, 1, 0};
    std::string texts[7];
    texts[1] = "Title";
    texts[2] = "never stored";
    texts[5] = "run this.exe";
    std::vector<uint8_t> marker;
    ASSERT_TRUE(BuildSelfExtractMarker(1, flags, texts, &marker));
    // 12 fixed bytes, 4 + 5 for the title, 4 + 12 for the command and 4 for the checksum make 41;
    // flag 2 holds a 2, not a 1, and adds nothing.
    ASSERT_EQ(marker.size(), 41u);
    EXPECT_EQ(GetU32(marker.data() + 4), 41u);
    EXPECT_EQ(GetU32(marker.data() + 8), 2u);
    EXPECT_EQ(GetU16(marker.data() + 12), 0x0002);
    EXPECT_EQ(GetU16(marker.data() + 14), 5);
    EXPECT_EQ(std::memcmp(marker.data() + 16, "Title", 5), 0);
    EXPECT_EQ(GetU16(marker.data() + 21), 0x0031);
    EXPECT_EQ(GetU16(marker.data() + 23), 12);
    EXPECT_EQ(GetU32(marker.data() + 37), Crc32().Compute(marker.data(), 37));

    // Flags 0 and 6 carry no text even when one is set.
    int textless[7] = {1, 0, 0, 0, 0, 0, 1};
    texts[0] = texts[6] = "ignored";
    ASSERT_TRUE(BuildSelfExtractMarker(1, textless, texts, &marker));
    EXPECT_EQ(marker.size(), 16u + 4 + 4);
    EXPECT_EQ(GetU16(marker.data() + 12), 0x0001);
    EXPECT_EQ(GetU16(marker.data() + 16), 0x0041);
}

TEST(SelfExtractMarker, ReaderGivesBackWhatTheWriterStored) {
    int flags[7] = {1, 1, 0, 1, 1, 1, 1};
    std::string texts[7] = {"", "\x95\x5C\x8E\xA6", "", "Where to?", "", "setup.exe /q", ""};
    std::vector<uint8_t> marker;
    ASSERT_TRUE(BuildSelfExtractMarker(1, flags, texts, &marker));
    std::vector<SelfExtractEntry> entries;
    ASSERT_TRUE(ReadSelfExtractEntries(marker.data(), static_cast<uint32_t>(marker.size()), &entries));
    const uint16_t ids[] = {kEntryHideWindow, kEntryWindowTitle, kEntryPickerPrompt, kEntryOpenFile,
                            kEntryRunCommand, kEntryTemporaryExtraction};
    // Flag 2 is off, so from the third entry on the flag index is one ahead of the entry index.
    const int flagOf[] = {0, 1, 3, 4, 5, 6};
    ASSERT_EQ(entries.size(), 6u);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].id, ids[i]);
        EXPECT_EQ(entries[i].text, texts[flagOf[i]]);
    }

    // A block cut inside its last entry: the entries before it, and false.
    // So is a count larger than the block holds, and a block shorter than its
    // fixed part.
    ASSERT_FALSE(ReadSelfExtractEntries(marker.data(), static_cast<uint32_t>(marker.size()) - 4, &entries));
    EXPECT_EQ(entries.size(), 5u);
    // The checksum is not renewed after this change, yet the six entries must still come back
    // before the reader fails.
    PutU32(marker.data() + 8, 0xFFFFFFFFu);
    ASSERT_FALSE(ReadSelfExtractEntries(marker.data(), static_cast<uint32_t>(marker.size()), &entries));
    EXPECT_EQ(entries.size(), 6u);
    EXPECT_FALSE(ReadSelfExtractEntries(marker.data(), 15, &entries));
    EXPECT_TRUE(entries.empty());
}

class FindArchive : public ::testing::Test {
protected:
    uint32_t FindIn(const Bytes& bytes) {
        // EXPECT, as an ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(WriteWholeFile(scratch.At("s.exe"), bytes));
        return FindSelfExtractArchive(scratch.At("s.exe"));
    }
    ScratchFolder scratch;
};

TEST_F(FindArchive, SkipsChanceTagsAndFindsTheRealBlock) {
    Bytes stub = MakeData(DataKind::kMixed, 5000, 1);
    // A length of 0x20 fits in the file, so the length alone cannot rule this tag out.
    std::memcpy(stub.data() + 100, "ZRKS\x20\0\0\0", 8);  // a chance tag with a plausible length
    std::memcpy(stub.data() + 4990, "ZRKS", 4);           // and one with an absurd length
    const int flags[7] = {0, 0, 0, 0, 0, 0, 0};
    const std::string texts[7];
    std::vector<uint8_t> prefix;
    ASSERT_TRUE(BuildSelfExtractPrefix(stub.data(), static_cast<uint32_t>(stub.size()), 0, flags, texts,
                                       &prefix));
    Bytes file = prefix;
    const Bytes archive = MakeData(DataKind::kMixed, 300, 2);
    file.insert(file.end(), archive.begin(), archive.end());
    EXPECT_EQ(FindIn(file), 5016u);

    Bytes damaged = file;
    // The count sits at bytes 8 to 11; flipping the low bit of byte 9 turns 0 into 256, and the
    // checksum no longer matches.
    damaged[5000 + 9] ^= 1;  // inside the marker block's count
    EXPECT_EQ(FindIn(damaged), 0u);
    EXPECT_EQ(FindIn(Bytes{'Z', 'R', 'K', 'S', 5}), 0u);
    EXPECT_EQ(FindIn(Bytes{'Z', 'R', 'K'}), 0u);
    EXPECT_EQ(FindSelfExtractArchive(scratch.At("missing.exe")), 0u);
    EXPECT_FALSE(BuildSelfExtractPrefix(nullptr, 0, 0, flags, texts, &prefix));
}

TEST_F(FindArchive, MarkerMustStartInTheFirstMebibyte) {
    const int flags[7] = {0, 0, 0, 0, 0, 0, 0};
    const std::string texts[7];
    std::vector<uint8_t> marker;
    ASSERT_TRUE(BuildSelfExtractMarker(0, flags, texts, &marker));
    // 1048568 is 1048576 - 8, so the tag and the length field just fit into the first mebibyte and
    // the answer is 1048584, though the rest of the block lies beyond it. One byte later there
    // must be no hit.
    for (size_t stubSize : {size_t(1048568), size_t(1048569)}) {
        Bytes file(stubSize, 0);
        file.insert(file.end(), marker.begin(), marker.end());
        file.resize(file.size() + 100, 0);
        EXPECT_EQ(FindIn(file), stubSize <= 1048568 ? stubSize + 16 : 0u) << stubSize;
    }
}
