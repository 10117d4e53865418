// The records of the archive layout, their byte order and the two name
// forms; the writer's name order; the keys derived from the key text.
#include <gtest/gtest.h>

#include <cstring>

#include "archive/archive_format.h"
#include "archive/entry_keys.h"
#include "archive/entry_order.h"

TEST(ArchiveFormat, RecordsRoundTripLittleEndian) {
    EntryRecord r;
    r.crc = 0x11223344;
    r.attributes = 0x21;
    r.lastWriteTime = 0x0102030405060708ull;
    r.unpackedSize = 0x1122334455ull;
    r.storedSize = 0x99ull;
    uint8_t bytes[32];
    WriteEntryRecord(r, bytes);
    EXPECT_EQ(bytes[0], 0x44);
    EXPECT_EQ(bytes[8], 0x08);
    EXPECT_EQ(bytes[20], 0x11);
    const EntryRecord back = ReadEntryRecord(bytes);
    EXPECT_EQ(back.crc, r.crc);
    EXPECT_EQ(back.lastWriteTime, r.lastWriteTime);
    EXPECT_EQ(back.unpackedSize, r.unpackedSize);
    EXPECT_EQ(back.storedSize, r.storedSize);

    uint8_t lead[16];
    LeadRecord l;
    l.headerOffset = 0x123456789Aull;
    WriteLeadRecord(l, lead);
    EXPECT_EQ(std::memcmp(lead, "ZRKX\0\0\0\0", 8), 0);
    EXPECT_EQ(ReadLeadRecord(lead).headerOffset, l.headerOffset);
}

TEST(ArchiveFormat, MagicClassification) {
    struct Case {
        const char* bytes;
        DirectoryMagic magic;
    } cases[] = {{"ZRKX", kMagicLead},          {"ZRK3", kMagicCurrent}, {"ZRK0", kMagicLegacyPerFile},
                 {"ZRK1", kMagicLegacySolid},   {"ZRK2", kMagicUnknown}, {"ZRB0", kMagicNone},
                 {"zrk3", kMagicNone}};
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyMagic(reinterpret_cast<const uint8_t*>(c.bytes)), c.magic) << c.bytes;
    }
}

TEST(ArchiveFormat, LegacyNamesTakeTwoLengthBytesWhenNeeded) {
    std::vector<uint8_t> table;
    AppendLegacyName(table, std::string(300, 'n'));
    AppendLegacyName(table, "short");
    AppendLegacyName(table, "");
    ASSERT_EQ(table.size(), 2u + 300 + 1 + 5 + 2);
    EXPECT_EQ(table[0], 0x2C);
    EXPECT_EQ(table[1], 0x01);
    size_t at = 0;
    std::string name;
    ASSERT_TRUE(ReadLegacyName(table.data(), table.size(), &at, &name));
    EXPECT_EQ(name, std::string(300, 'n'));
    ASSERT_TRUE(ReadLegacyName(table.data(), table.size(), &at, &name));
    EXPECT_EQ(name, "short");
    ASSERT_TRUE(ReadLegacyName(table.data(), table.size(), &at, &name));
    EXPECT_EQ(name, "");
    EXPECT_EQ(at, table.size());
    EXPECT_FALSE(ReadLegacyName(table.data(), table.size(), &at, &name));
    // A length that runs past the table.
    const uint8_t cut[] = {10, 'a', 'b'};
    at = 0;
    EXPECT_FALSE(ReadLegacyName(cut, sizeof cut, &at, &name));
    const uint8_t cut2[] = {5, 0};
    at = 0;
    EXPECT_FALSE(ReadStoredName(cut2, sizeof cut2, &at, &name));
}

TEST(EntryOrder, ComparatorCases) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"a", "a.c", -1},                 // no extension first
        {"a.c", "b.txt", -1},             // by extension
        {"B.TXT", "a.txt", -1},           // extensions compare with case
        {"b.txt", "x\\b.txt", -1},        // same file part: shorter folder first
        {"x\\b.txt", "c.txt", -1},        // file part before folder
        {"setup.old\\readme", "a.txt", -1},  // a dot in the folder is no extension
        {"p\\q.txt", "r\\q.txt", -1},     // same file part and folder length: folder bytes
        {"same", "same", 0},
        {"\x95\x5C.txt", "\x95\x5D.txt", -1},  // a trail byte 0x5C is no separator
    };
    for (const Case& c : cases) {
        const int forward = CompareStoredNames(c.a, c.b);
        const int backward = CompareStoredNames(c.b, c.a);
        EXPECT_EQ((forward > 0) - (forward < 0), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ((backward > 0) - (backward < 0), -c.sign) << c.a << " / " << c.b;
    }
}

TEST(EntryOrder, StableSortOfTheExample) {
    std::vector<std::string> names = {"c.txt", "x\\b.txt", "a.c", "b.txt", "a", "k\\same", "j\\same"};
    std::vector<size_t> order = {0, 1, 2, 3, 4, 5, 6};
    SortByStoredName(names, order);
    std::vector<std::string> sorted;
    for (size_t i : order) sorted.push_back(names[i]);
    // k\same and j\same differ in the folder bytes: j first.
    EXPECT_EQ(sorted, (std::vector<std::string>{"a", "j\\same", "k\\same", "a.c", "b.txt", "x\\b.txt",
                                                "c.txt"}));
}

// The derived keys are part of the format: an archive written by any
// version opens only if they stay as they are.
TEST(ArchiveFormat, DerivedKeys) {
    EXPECT_EQ(StreamKey(""), "ZRK:check-text:01");
    EXPECT_EQ(StreamKey("pw"), "pw");
    EXPECT_EQ(EntryKey("", "d\\a.txt"), "ZRK:check-text:01d\\a.txt");
    EXPECT_EQ(EntryKey("pw", "d\\a.txt"), "pwd\\a.txt");
    EXPECT_EQ(DirectoryKey(""), "ZRK:check-text:01<HDR>?");
    EXPECT_EQ(DirectoryKey("pw"), "pw<HDR>?");
}
