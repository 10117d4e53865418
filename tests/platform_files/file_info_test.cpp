/*
 * Checks the conversion between Unix and Windows file times, and the calls that read or change
 * facts about a path: attributes, kind, links on the way, identity and replacement by a move. The
 * time tests are pure arithmetic on fixed values, apart from one that fills a stat structure by
 * hand. The others work on real files in the fixture's scratch folder and usually confirm a change
 * through a second call, such as reading a time back through the directory walk. Several rules
 * differ by platform, so links, pipes and permission bits are tested on POSIX only, and the
 * refusal to replace a read-only file on Windows only.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/stat_translation.h"
#endif

#include "platform/file_info.h"
#include "platform/file_replace.h"
#include "platform/file_stream.h"
#include "platform/directory_walk.h"
#include "platform/no_follow.h"
#include "platform/file_attributes.h"
#include "platform/paths.h"
#include "base_directory_scope.h"
#include "file_contents.h"
#include "scratch_folder.h"
#include "system_files.h"

// The start of 1970 in Windows file time, which counts steps of 100 ns from the start of 1601. The
// years between are 11644473600 seconds, times 10000000 steps each.
const uint64_t kUnixEpochFileTime = 116444736000000000ull;

TEST(FileTimeTest, ConvertsAroundTheUnixEpoch) {
    struct Case {
        int64_t unixNanos;
        uint64_t fileTime;
    };
    // Every value is a whole multiple of 100 ns, so both directions are exact. For example,
    // 1000000000 ns is one second and moves the file time by 10000000 steps.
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
    // Plain integer division would turn -1 / 100 into 0 and round up towards 1970. Rounding down
    // puts -1 and -100 in the step just before the epoch and -101 in the one before that.
    EXPECT_EQ(UnixNanosToFileTime(-1), kUnixEpochFileTime - 1);
    EXPECT_EQ(UnixNanosToFileTime(-100), kUnixEpochFileTime - 1);
    EXPECT_EQ(UnixNanosToFileTime(-101), kUnixEpochFileTime - 2);
}

// Nanoseconds since 1970 span 1677 to 2262; FILETIME values outside are
// clamped instead of overflowing (UBSan would report an overflow).
TEST(FileTimeTest, ExtremesAreClampedNotOverflowed) {
    // Dividing by 100 and multiplying again cuts the limit to a whole step: 9223372036854775807
    // becomes 9223372036854775800.
    EXPECT_EQ(FileTimeToUnixNanos(~0ull), INT64_MAX / 100 * 100);
    EXPECT_EQ(FileTimeToUnixNanos(0), INT64_MIN / 100 * 100);
    // The division drops the remainder towards zero, so the extra - 1 gives the rounding down used
    // for negative times. The negative term wraps when added to an unsigned value, and the sum
    // still comes out right.
    EXPECT_EQ(UnixNanosToFileTime(INT64_MIN), kUnixEpochFileTime + INT64_MIN / 100 - 1);
    EXPECT_EQ(UnixNanosToFileTime(INT64_MAX), kUnixEpochFileTime + INT64_MAX / 100);
}

#ifndef _WIN32
// A file system may hold times beyond that span (an unpacked entry of a
// far-off time gets one): read back they are clamped to its ends.
TEST(FileTimeTest, StatTimesBeyondTheSpanAreClamped) {
    struct Case {
        int64_t seconds;
        long nanos;
        uint64_t fileTime;
    };
    // INT64_MIN nanoseconds are written as -9223372037 s plus 145224192 ns, because the nanosecond
    // part counts forwards from the second. At the other end, 9223372036 s plus 999999999 ns lies
    // just past INT64_MAX, and INT64_MAX seconds would overflow if multiplied out.
    const Case kCases[] = {
        {-9223372037LL, 145224192, UnixNanosToFileTime(INT64_MIN)},
        {-9223372036LL, 0, UnixNanosToFileTime(INT64_MIN)},
        {9223372036LL, 999999999, UnixNanosToFileTime(INT64_MAX)},
        {INT64_MAX, 0, UnixNanosToFileTime(INT64_MAX)},
        {1234567890LL, 100, 1234567890ull * 10000000ull + kUnixEpochFileTime + 1},
        {-1, 0, kUnixEpochFileTime - 10000000},
    };
    for (const Case& c : kCases) {
        // The structure starts zeroed and gets only its modification time, so no file with such a
        // time is needed.
        struct stat facts = {};
        facts.st_mtim.tv_sec = static_cast<time_t>(c.seconds);
        facts.st_mtim.tv_nsec = c.nanos;
        EXPECT_EQ(LastWriteTimeFromStat(facts), c.fileTime) << c.seconds;
    }
}
#endif

class FileInfoTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(scratch.Path().empty()); }
    ScratchFolder scratch;
};

TEST_F(FileInfoTest, LastWriteTimeIsSetOnTheOpenFile) {
    ASSERT_TRUE(WriteWholeFile(scratch.At("t"), "x"));
    // The last term adds 1234500 steps, or 0.12345 seconds, so a loss of the fraction of a second
    // would show.
    const uint64_t kTime = kUnixEpochFileTime + 987654321ull * 10000000ull + 1234500;
    {
        FileStream stream;
        ASSERT_EQ(stream.Open(scratch.At("t"), ModeWrite), 1);
        EXPECT_TRUE(SetFileLastWriteTime(stream, kTime));
    }
    std::vector<FileEntry> list;
    // Selecting the file by its path makes the walk return a single entry, which serves as an
    // independent reader of the time.
    ASSERT_EQ(CollectMatches(scratch.At("t"), list), 1);
    EXPECT_EQ(list[0].lastWriteTime, kTime);
    // A stream that was never opened has no file to stamp, so the call reports failure.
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
    // Read-only takes the write permission from owner, group and others alike, not from the owner
    // alone.
    EXPECT_EQ(facts.st_mode & 0222, 0u);
#endif

    // Setting attributes without the read-only bit makes the file writable again; the open at the
    // end of the test confirms it in practice.
    ASSERT_TRUE(SetPathAttributes(scratch.At("f"), kAttributeArchive));
    ASSERT_TRUE(GetPathAttributes(scratch.At("f"), &attributes));
    EXPECT_FALSE(attributes & kAttributeReadOnly);
    // What it has already it keeps, and setting it again succeeds.
    const uint32_t had = attributes;
    EXPECT_TRUE(SetPathAttributes(scratch.At("f"), had));
    ASSERT_TRUE(GetPathAttributes(scratch.At("f"), &attributes));
    EXPECT_EQ(attributes, had);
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
    // Drops read-only again so that it does not hinder the removal of the scratch folder.
    SetPathAttributes(scratch.At("d"), kAttributeDirectory);
}

TEST_F(FileInfoTest, MissingPathsFail) {
    // An arbitrary marker: a failed lookup must leave the caller's variable as it was.
    uint32_t attributes = 0x1234;
    EXPECT_FALSE(GetPathAttributes(scratch.At("missing"), &attributes));
    EXPECT_EQ(attributes, 0x1234u);
    EXPECT_FALSE(SetPathAttributes(scratch.At("missing"), kAttributeReadOnly));
}

TEST_F(FileInfoTest, RelativePathsResolveAgainstTheBaseDirectory) {
    BaseDirectoryScope base(scratch.Path());
    ASSERT_TRUE(WriteWholeFile(scratch.At("rel"), "x"));
    uint32_t attributes = 0;
    EXPECT_TRUE(GetPathAttributes("rel", &attributes));
    EXPECT_TRUE(SetPathAttributes("rel", kAttributeReadOnly));
    SetPathAttributes("rel", kAttributeArchive);
}

TEST_F(FileInfoTest, KindsOfPaths) {
    ASSERT_TRUE(WriteWholeFile(scratch.At("file"), "x"));
    ASSERT_TRUE(MakeFolder(scratch.At("folder")));
    EXPECT_EQ(GetPathKind(scratch.At("file")), kPathFile);
    EXPECT_EQ(GetPathKind(scratch.At("folder")), kPathFolder);
    EXPECT_EQ(GetPathKind(scratch.At("missing")), kPathMissing);
#ifndef _WIN32
    ASSERT_EQ(symlink(scratch.At("file").c_str(), scratch.At("link").c_str()), 0);
    ASSERT_EQ(symlink(scratch.At("folder").c_str(), scratch.At("folder-link").c_str()), 0);
    // The link itself is classified, not its target, so links to a file and to a folder give the
    // same kind.
    EXPECT_EQ(GetPathKind(scratch.At("link")), kPathLink);
    EXPECT_EQ(GetPathKind(scratch.At("folder-link")), kPathLink);
    EXPECT_EQ(GetPathKind("/dev/null"), kPathDevice);
#else
    // Windows reserves the name NUL for its null device in every folder, so no file has to be
    // created.
    EXPECT_EQ(GetPathKind(scratch.At("NUL")), kPathDevice);
#endif
}

// The look for links also answers what the extractor used to ask of the
// path itself: it must agree with those lookups on every kind, at every
// depth, and see a link at any level.
TEST_F(FileInfoTest, LookBelowAgreesWithTheLookupsItStandsFor) {
    ASSERT_TRUE(MakeFolder(scratch.At("a")));
    ASSERT_TRUE(MakeFolder(scratch.At("a\\b")));
    ASSERT_TRUE(WriteWholeFile(scratch.At("a\\b\\file"), "x"));
    ASSERT_TRUE(MakeFolder(scratch.At("a\\b\\folder")));
    ASSERT_TRUE(WriteWholeFile(scratch.At("top"), "x"));
    // The value folderSeen says whether everything before the last part was found as real folders.
    // For a\b\missing it is true although the last part is absent; for a\missing\x it is false.
    struct Case {
        const char* relative;  // "\\"-separated
        bool crossesLink;
        bool folderSeen;
    } cases[] = {
        {"top", false, false},  // no folder part: nothing said of the folder
        {"missing", false, false},
        {"a", false, false},
        {"a\\b\\file", false, true},
        {"a\\b\\folder", false, true},
        {"a\\b\\missing", false, true},
        {"a\\missing\\x", false, false},
        {"missing\\b\\x", false, false},
        {"top\\x", false, false},            // a file where a folder is needed
        {"a\\b\\file\\x", false, false},
#ifndef _WIN32
        {"link-a\\b\\file", true, false},  // a link at the first level
        {"a\\link-b\\file", true, false},  // ... at the second
        {"a\\b\\link-file", true, false},  // ... the file itself
        {"a\\b\\dangling", true, false},
        {"a\\b\\fifo", false, true},
#endif
    };
#ifndef _WIN32
    ASSERT_EQ(symlink(scratch.At("a").c_str(), scratch.At("link-a").c_str()), 0);
    ASSERT_EQ(symlink(scratch.At("a\\b").c_str(), scratch.At("a\\link-b").c_str()), 0);
    ASSERT_EQ(symlink(scratch.At("a\\b\\file").c_str(), scratch.At("a\\b\\link-file").c_str()), 0);
    // The target does not exist, yet the path must still be reported as crossing a link.
    ASSERT_EQ(symlink(scratch.At("nowhere").c_str(), scratch.At("a\\b\\dangling").c_str()), 0);
    ASSERT_EQ(mkfifo(scratch.At("a\\b\\fifo").c_str(), 0600), 0);
#endif
    for (const Case& c : cases) {
        const std::string relative = NativeSeparators(c.relative);
        const PathBelow found = LookBelow(scratch.Path(), relative);
        EXPECT_EQ(found.crossesLink, c.crossesLink) << c.relative;
        // The plain yes-or-no call has to give the same answer as the fuller look.
        EXPECT_EQ(PathCrossesLink(scratch.Path(), relative), c.crossesLink) << c.relative;
        // Once a link is met there is nothing more to compare: an ordinary lookup would follow a
        // link in the folder part and so answer about another place.
        if (c.crossesLink) continue;
        EXPECT_EQ(found.folderSeen, c.folderSeen) << c.relative;
        const std::string path = scratch.At(c.relative);
        // With a file in place of a folder, as in top\x, both sides must say that nothing is
        // there.
        EXPECT_EQ(found.lastExists, PathExists(path)) << c.relative;
        EXPECT_EQ(found.lastIsFolder, GetPathKind(path) == kPathFolder) << c.relative;
    }
}

TEST_F(FileInfoTest, SameFileMeansTheSameFileNotTheSameName) {
    ASSERT_TRUE(WriteWholeFile(scratch.At("a"), "x"));
    ASSERT_TRUE(WriteWholeFile(scratch.At("b"), "x"));
    ASSERT_TRUE(MakeFolder(scratch.At("sub")));
    EXPECT_TRUE(IsSameFile(scratch.At("a"), scratch.At("a")));
    // The same file reached by a detour through sub and back, so comparing the two strings would
    // not be enough. The files a and b hold equal content, yet they are different files.
    EXPECT_TRUE(IsSameFile(scratch.At("a"), scratch.At("sub") + kPathSeparator + ".." + kPathSeparator + "a"));
    EXPECT_FALSE(IsSameFile(scratch.At("a"), scratch.At("b")));
    EXPECT_FALSE(IsSameFile(scratch.At("a"), scratch.At("missing")));
#ifndef _WIN32
    // A hard link is a second name for the same file, unlike a copy.
    ASSERT_EQ(link(scratch.At("a").c_str(), scratch.At("hard").c_str()), 0);
    EXPECT_TRUE(IsSameFile(scratch.At("a"), scratch.At("hard")));
#endif
}

// The whole content of a file, or "(unreadable)".
static std::string ContentOf(const std::string& path) {
    std::string content;
    // A failed read gives a text that no test writes, so the comparison fails and shows why.
    return ReadWholeFile(path, &content) ? content : "(unreadable)";
}

// An aside name that is always `name`.
static std::function<std::string()> NameGiven(const std::string& name) {
    // The name is captured by value, so the function does not depend on how long the caller's
    // string lives.
    return [name] { return name; };
}

// Where the system replaces a file in one step (POSIX; Windows NT), the
// aside name is never asked for nor used: a file already there neither
// stops the replacement nor is touched by it.
TEST_F(FileInfoTest, MoveFileOverTakesOneStepWhereTheSystemHasIt) {
#ifdef _WIN32
    // The top bit of the version number is set on Windows 95, 98 and Me and clear on the NT line.
    if ((GetVersion() & 0x80000000u) != 0) GTEST_SKIP() << "Windows 95, 98 and Me replace through the aside name";
#endif
    ASSERT_TRUE(WriteWholeFile(scratch.At("new"), "new"));
    ASSERT_TRUE(WriteWholeFile(scratch.At("old"), "old"));
    ASSERT_TRUE(WriteWholeFile(scratch.At("aside"), "someone's"));
#ifdef _WIN32
    // A hidden system file is replaced as any other (only read-only is not).
    ASSERT_TRUE(SetPathAttributes(scratch.At("old"), kAttributeHidden | kAttributeSystem));
#endif
    // Counts the requests for an aside name; the lambda below must never run.
    int asked = 0;
    const std::string aside = scratch.At("aside");
    EXPECT_TRUE(MoveFileOver(scratch.At("new"), scratch.At("old"), [&] {
        ++asked;
        return aside;
    }));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(ContentOf(scratch.At("old")), "new");
    EXPECT_EQ(GetPathKind(scratch.At("new")), kPathMissing);
    EXPECT_EQ(ContentOf(scratch.At("aside")), "someone's");
}

TEST_F(FileInfoTest, MoveFileOverReplacesFilesOnly) {
    ASSERT_TRUE(WriteWholeFile(scratch.At("new"), "new"));
    ASSERT_TRUE(WriteWholeFile(scratch.At("old"), "old"));
    EXPECT_TRUE(MoveFileOver(scratch.At("new"), scratch.At("old"), NameGiven(scratch.At("aside"))));
    EXPECT_EQ(ContentOf(scratch.At("old")), "new");
    EXPECT_EQ(GetPathKind(scratch.At("new")), kPathMissing);
    // This holds whichever way the system replaces: the aside name is either never used or gone
    // again at the end.
    EXPECT_EQ(GetPathKind(scratch.At("aside")), kPathMissing);
    // Nothing there: the file simply moves.
    ASSERT_TRUE(WriteWholeFile(scratch.At("new"), "newer"));
    EXPECT_TRUE(MoveFileOver(scratch.At("new"), scratch.At("fresh"), NameGiven(scratch.At("aside"))));
    EXPECT_EQ(ContentOf(scratch.At("fresh")), "newer");
    // A folder is never moved aside or replaced.
    ASSERT_TRUE(WriteWholeFile(scratch.At("new"), "newest"));
    ASSERT_TRUE(MakeFolder(scratch.At("folder")));
    ASSERT_TRUE(WriteWholeFile(scratch.At("folder") + kPathSeparator + "in", "in"));
    // A refusal leaves everything in place: the folder stays a folder, and the new file keeps its
    // name and content.
    EXPECT_FALSE(MoveFileOver(scratch.At("new"), scratch.At("folder"), NameGiven(scratch.At("aside"))));
    EXPECT_EQ(GetPathKind(scratch.At("folder")), kPathFolder);
    EXPECT_EQ(ContentOf(scratch.At("new")), "newest");
    EXPECT_EQ(GetPathKind(scratch.At("aside")), kPathMissing);
#ifndef _WIN32
    // rename itself would replace a link or a FIFO.
    ASSERT_EQ(symlink(scratch.At("old").c_str(), scratch.At("link").c_str()), 0);
    ASSERT_EQ(mkfifo(scratch.At("fifo").c_str(), 0600), 0);
    for (const char* name : {"link", "fifo"}) {
        EXPECT_FALSE(MoveFileOver(scratch.At("new"), scratch.At(name), NameGiven(scratch.At("aside")))) << name;
    }
    // The kinds are read without following links, so a replaced link or pipe would now show up as
    // an ordinary file.
    EXPECT_EQ(GetPathKind(scratch.At("link")), kPathLink);
    EXPECT_EQ(GetPathKind(scratch.At("fifo")), kPathDevice);
    EXPECT_EQ(ContentOf(scratch.At("new")), "newest");
#endif
#ifdef _WIN32
    // Windows would rename a read-only file; it is refused instead.
    ASSERT_TRUE(SetPathAttributes(scratch.At("old"), kAttributeReadOnly | kAttributeArchive));
    // MayReplaceFile gives the answer in advance, and MoveFileOver must refuse the same file by
    // itself.
    EXPECT_FALSE(MayReplaceFile(scratch.At("old")));
    EXPECT_FALSE(MoveFileOver(scratch.At("new"), scratch.At("old"), NameGiven(scratch.At("aside"))));
    EXPECT_EQ(ContentOf(scratch.At("old")), "new");
    EXPECT_EQ(GetPathKind(scratch.At("aside")), kPathMissing);
    SetPathAttributes(scratch.At("old"), kAttributeArchive);
#else
    EXPECT_TRUE(MayReplaceFile(scratch.At("old")));
#endif
}

