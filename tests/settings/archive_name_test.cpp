/*
 * Checks how archive names are derived from source names and typed names: the folder and the last
 * extension are cut off, then .ZRK or .exe is added.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/archive_name.h"

namespace {

struct DisplayCase {
    const char* source;
    bool keepExtension;
    bool selfExtract;
    const char* shown;
};

TEST(ArchiveNameTest, DisplayNameFromSource) {
    // Without keepExtension just the last extension goes, so a.b.c becomes a.b.ZRK; selfExtract
    // chooses .exe in place of .ZRK, whether or not the extension was kept.
    const DisplayCase cases[] = {
        {"report.txt", false, false, "report.ZRK"},
        {"report.txt", true, false, "report.txt.ZRK"},
        {"report.txt", true, true, "report.txt.exe"},
        {"report.txt", false, true, "report.exe"},
        {"a.b.c", false, false, "a.b.ZRK"},
        {"folder", false, false, "folder.ZRK"},
        {"", false, false, ".ZRK"},
    };
    for (const DisplayCase& c : cases) {
        EXPECT_EQ(BuildArchiveDisplayName(c.source, c.keepExtension, c.selfExtract), c.shown) << c.source;
    }
}

TEST(ArchiveNameTest, StripFolderAndExtension) {
    EXPECT_EQ(StripFolderAndExtension("C:\\x\\y.z.ZRK"), "y.z");
    EXPECT_EQ(StripFolderAndExtension("name"), "name");
    // The dot belongs to the folder, so the extension must be looked for in the last path part
    // alone.
    EXPECT_EQ(StripFolderAndExtension("C:\\dir.d\\name"), "name");
    EXPECT_EQ(StripFolderAndExtension(""), "");
}

// 表 is 0x95 0x5C in Shift-JIS: its trail byte is not a folder separator.
TEST(ArchiveNameTest, DoubleByteTrailIsNoSeparator) {
    const std::string name = "\x95\x5C.txt";
    // A search byte by byte would cut behind the 0x5C and leave just .txt.
    EXPECT_EQ(StripFolderAndExtension(name), "\x95\x5C");
    EXPECT_EQ(BuildArchiveDisplayName(name, false, false), "\x95\x5C.ZRK");
}

TEST(ArchiveNameTest, FormatChangeReplacesTheTypedExtension) {
    EXPECT_EQ(ReplaceArchiveExtension("report.txt.ZRK", true), "report.txt.exe");
    // The folder is dropped together with the old extension.
    EXPECT_EQ(ReplaceArchiveExtension("C:\\x\\mine.exe", false), "mine.ZRK");
    EXPECT_EQ(ReplaceArchiveExtension("plain", true), "plain.exe");
}

}  // namespace
