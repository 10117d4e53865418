#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/file_info.h"
#include "platform/file_stream.h"
#include "platform/paths.h"
#include "scratch_folder.h"

const uint64_t kUnixEpochFileTime = 116444736000000000ull;

TEST(FileTimeTest, ConvertsAroundTheUnixEpoch) {
    struct Case {
        int64_t unixNanos;
        uint64_t fileTime;
    };
    const Case kCases[] = {
        {0, kUnixEpochFileTime},
        {100, kUnixEpochFileTime + 1},
        {1000000000, kUnixEpochFileTime + 10000000},
        {-1000000000, kUnixEpochFileTime - 10000000},
        {1234567890LL * 1000000000LL, 1234567890ull * 10000000ull + kUnixEpochFileTime},
        {-11644473600LL / 2 * 1000000000LL, kUnixEpochFileTime / 2},  // 1785
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(UnixNanosToFileTime(c.unixNanos), c.fileTime) << c.unixNanos;
        EXPECT_EQ(FileTimeToUnixNanos(c.fileTime), c.unixNanos) << c.fileTime;
    }
}

TEST(FileTimeTest, SubTickNanosRoundDown) {
    EXPECT_EQ(UnixNanosToFileTime(99), kUnixEpochFileTime);
    EXPECT_EQ(UnixNanosToFileTime(-1), kUnixEpochFileTime - 1);
    EXPECT_EQ(UnixNanosToFileTime(-100), kUnixEpochFileTime - 1);
    EXPECT_EQ(UnixNanosToFileTime(-101), kUnixEpochFileTime - 2);
}

// Nanoseconds since 1970 span 1677 to 2262; FILETIME values outside are
// clamped instead of overflowing (UBSan would report an overflow).
TEST(FileTimeTest, ExtremesAreClampedNotOverflowed) {
    EXPECT_EQ(FileTimeToUnixNanos(~0ull), INT64_MAX / 100 * 100);
    EXPECT_EQ(FileTimeToUnixNanos(0), INT64_MIN / 100 * 100);
    EXPECT_EQ(UnixNanosToFileTime(INT64_MIN), kUnixEpochFileTime + INT64_MIN / 100 - 1);
    EXPECT_EQ(UnixNanosToFileTime(INT64_MAX), kUnixEpochFileTime + INT64_MAX / 100);
}

class FileInfoTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(scratch.Path().empty()); }
    ScratchFolder scratch;
};

TEST_F(FileInfoTest, LastWriteTimeIsSetOnTheOpenFile) {
    ASSERT_TRUE(WriteWholeFile(scratch.At("t"), "x"));
    const uint64_t kTime = kUnixEpochFileTime + 987654321ull * 10000000ull + 1234500;
    {
        FileStream stream;
        ASSERT_EQ(stream.Open(scratch.At("t"), ModeWrite), 1);
        EXPECT_TRUE(SetFileLastWriteTime(stream, kTime));
    }
    std::vector<FileEntry> list;
    ASSERT_EQ(CollectMatches(scratch.At("t"), list), 1);
    EXPECT_EQ(list[0].lastWriteTime, kTime);
    FileStream closed;
    EXPECT_FALSE(SetFileLastWriteTime(closed, kTime));
}

TEST_F(FileInfoTest, ReadOnlyAttributeOfAFile) {
    ASSERT_TRUE(WriteWholeFile(scratch.At("f"), "x"));
    uint32_t attributes = 0;
    ASSERT_TRUE(GetPathAttributes(scratch.At("f"), &attributes));
    EXPECT_FALSE(attributes & kAttributeReadOnly);
    EXPECT_FALSE(attributes & kAttributeDirectory);

    ASSERT_TRUE(SetPathAttributes(scratch.At("f"), kAttributeReadOnly | kAttributeArchive));
    ASSERT_TRUE(GetPathAttributes(scratch.At("f"), &attributes));
    EXPECT_TRUE(attributes & kAttributeReadOnly);
#ifndef _WIN32
    struct stat facts;
    ASSERT_EQ(stat(scratch.At("f").c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0222, 0u);
#endif

    ASSERT_TRUE(SetPathAttributes(scratch.At("f"), kAttributeArchive));
    ASSERT_TRUE(GetPathAttributes(scratch.At("f"), &attributes));
    EXPECT_FALSE(attributes & kAttributeReadOnly);
    FileStream writable;
    EXPECT_EQ(writable.Open(scratch.At("f"), ModeWrite), 1);
}

// A read-only folder must still take new files: the extractor sets a
// folder's attributes before it fills it.
TEST_F(FileInfoTest, ReadOnlyFolderStaysWritable) {
    ASSERT_TRUE(MakeFolder(scratch.At("d")));
    EXPECT_TRUE(SetPathAttributes(scratch.At("d"), kAttributeDirectory | kAttributeReadOnly));
    uint32_t attributes = 0;
    ASSERT_TRUE(GetPathAttributes(scratch.At("d"), &attributes));
    EXPECT_TRUE(attributes & kAttributeDirectory);
    FileStream inside;
    EXPECT_EQ(inside.Open(scratch.At("d") + kPathSeparator + "new", ModeCreate), 1);
    inside.Release();
    SetPathAttributes(scratch.At("d"), kAttributeDirectory);
}

TEST_F(FileInfoTest, MissingPathsFail) {
    uint32_t attributes = 0x1234;
    EXPECT_FALSE(GetPathAttributes(scratch.At("missing"), &attributes));
    EXPECT_EQ(attributes, 0x1234u);
    EXPECT_FALSE(SetPathAttributes(scratch.At("missing"), kAttributeReadOnly));
}

TEST_F(FileInfoTest, RelativePathsResolveAgainstTheBaseDirectory) {
    std::string savedBase = GetBaseDirectory();
    SetBaseDirectoryForTesting(scratch.Path());
    ASSERT_TRUE(WriteWholeFile(scratch.At("rel"), "x"));
    uint32_t attributes = 0;
    bool found = GetPathAttributes("rel", &attributes);
    bool set = SetPathAttributes("rel", kAttributeReadOnly);
    SetPathAttributes("rel", kAttributeArchive);
    SetBaseDirectoryForTesting(savedBase);
    EXPECT_TRUE(found);
    EXPECT_TRUE(set);
}
