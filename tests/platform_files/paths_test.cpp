#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/file_info.h"
#include "platform/base_directory.h"
#include "platform/path_syntax.h"
#include "platform/paths.h"
#include "scratch_folder.h"
#include "system_files.h"

TEST(ShiftJisBytesTest, LeadBytesStopAt0xF5) {
    for (int byte = 0; byte < 256; ++byte) {
        bool expected = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xF5);
        EXPECT_EQ(IsLeadByte(static_cast<uint8_t>(byte)), expected) << byte;
    }
}

TEST(ShiftJisBytesTest, TrailBytes) {
    for (int byte = 0; byte < 256; ++byte) {
        bool expected = (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
        EXPECT_EQ(IsTrailByte(static_cast<uint8_t>(byte)), expected) << byte;
    }
}

struct FindCase {
    const char* text;
    char character;
    int index;
};

TEST(FindLastCharTest, SkipsTrailBytesOfDoubleByteCharacters) {
    const FindCase kCases[] = {
        {"", '\\', -1},
        {"abc", '\\', -1},
        {"a\\b\\c", '\\', 3},
        {"\\", '\\', 0},
        // 表 is 0x95 0x5C: its second byte is not a separator.
        {"\x95\x5C", '\\', -1},
        {"\x95\x5C\\x", '\\', 2},
        {"dir\\\x95\x5C", '\\', 3},
        {"\x95\x5C\x95\x5C", '\\', -1},
        // 0xF6..0xFC are single-byte characters: the byte after them counts.
        {"\xF6\\", '\\', 1},
        {"\xFA\\", '\\', 1},
        {"\xFC\\", '\\', 1},
        // A lead byte followed by a byte that cannot be a trail byte is alone.
        {"\x81 \\", '\\', 2},
        {"\x81\\", '\\', -1},  // 0x5C is a trail byte: taken by the lead
        // A lead byte just before the terminator does not run past it.
        {"a\\\x81", '\\', 1},
        {"name.ext", '.', 4},
        {"a.b\x95.c", '.', 4},  // 0x2E is no trail byte: 0x95 stands alone
        {"C:\\x", ':', 1},
    };
    for (const FindCase& c : kCases) {
        EXPECT_EQ(FindLastChar(c.text, c.character), c.index) << c.text;
        EXPECT_EQ(FindLastChar(std::string(c.text), c.character), c.index) << c.text;
    }
}

class BaseDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override { savedBase = GetBaseDirectory(); }
    void TearDown() override { SetBaseDirectoryForTesting(savedBase); }
    std::string savedBase;
};

TEST_F(BaseDirectoryTest, ModuleDirectoryIsTheTestProgramsFolder) {
    std::string folder = GetModuleDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(IsFolderOnDisk(folder)) << folder;
    EXPECT_NE(folder.back(), kPathSeparator);
    InitBaseDirectory();
    EXPECT_EQ(GetBaseDirectory(), folder);
}

TEST_F(BaseDirectoryTest, MakeFullPathUsesTheBaseDirectory) {
#ifdef _WIN32
    SetBaseDirectoryForTesting("C:\\prog");
    EXPECT_EQ(MakeFullPath("a\\b"), "C:\\prog\\a\\b");
    EXPECT_EQ(MakeFullPath("\\a"), "C:\\a");
    EXPECT_EQ(MakeFullPath("D:x"), "D:x");
    EXPECT_EQ(MakeFullPath("\\\\srv\\x"), "\\\\srv\\x");
    EXPECT_EQ(JoinPath("C:", "x"), "C:x");
#else
    SetBaseDirectoryForTesting("/opt/prog");
    EXPECT_EQ(MakeFullPath("a/b"), "/opt/prog/a/b");
    EXPECT_EQ(MakeFullPath("/a"), "/a");
    EXPECT_EQ(JoinPath("/opt/", "x"), "/opt/x");
#endif
}

TEST_F(BaseDirectoryTest, ReadersSeeWholeValuesWhileItIsSet) {
    const std::string kFirst(200, 'a');
    const std::string kSecond(300, 'b');
    SetBaseDirectoryForTesting(kFirst);
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) SetBaseDirectoryForTesting(i % 2 ? kFirst : kSecond);
    });
    for (int i = 0; i < 2000; ++i) {
        std::string seen = GetBaseDirectory();
        ASSERT_TRUE(seen == kFirst || seen == kSecond);
    }
    writer.join();
}

TEST(NativeSeparatorsTest, TurnsEntryNamesIntoNativePaths) {
#ifdef _WIN32
    EXPECT_EQ(NativeSeparators("docs\\\x95\x5C\\a.txt"), "docs\\\x95\x5C\\a.txt");
#else
    EXPECT_EQ(NativeSeparators("docs\\sub\\a.txt"), "docs/sub/a.txt");
    // UTF-8: 表 is E8 A1 A8; a backslash after a non-ASCII character is a
    // separator.
    EXPECT_EQ(NativeSeparators("\xE8\xA1\xA8\\a"), "\xE8\xA1\xA8/a");
    EXPECT_EQ(NativeSeparators("\xC4\x81\\a"), "\xC4\x81/a");
#endif
    EXPECT_EQ(NativeSeparators(""), "");
}
