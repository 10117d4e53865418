/*
 * Runs the directory walk and the path lookups against real files in a scratch folder. The walk
 * fixture builds a small tree under docs before each test; a test adds what it needs, calls
 * CollectMatches or CollectFiles, and compares the returned count, the list of entries and, where
 * it passes one, the list of problems. Entry names come back joined with a backslash on every
 * platform, while selections and problem paths use the native separator, so the expectations mix
 * both forms. The lookup tests further down cover PathExists, CreateDirectoryChain and
 * ResolveLongPath, with the scratch folder as the base for relative paths. Tests that change
 * permissions or attributes, or that make overlong names, undo this at their end.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "platform/directory_listing.h"
#include "platform/file_info.h"
#include "platform/file_stream.h"
#include "platform/directory_walk.h"
#include "platform/file_attributes.h"
#include "platform/path_syntax.h"
#include "platform/paths.h"
#include "base_directory_scope.h"
#include "file_contents.h"
#include "scratch_folder.h"
#include "system_files.h"

// Lets tests look entries up without relying on the order in which the system lists a folder. Two
// entries of one name would collapse into the later one, so tests check the count or the list's
// size separately.
static std::map<std::string, FileEntry> ByName(const std::vector<FileEntry>& list) {
    std::map<std::string, FileEntry> entries;
    for (const FileEntry& entry : list) entries[entry.name] = entry;
    return entries;
}

static bool IsFolderEntry(const FileEntry& entry) { return (entry.attributes & kAttributeDirectory) != 0; }

// What the walk leaves out, by full path: the start of each reason.
static std::map<std::string, std::string> ProblemsByPath(const std::vector<WalkProblem>& problems) {
    std::map<std::string, std::string> byPath;
    // A path reported twice keeps only its last reason, so the size checks on this map count
    // distinct paths.
    for (const WalkProblem& problem : problems) byPath[problem.path] = problem.reason;
    return byPath;
}

// Tests look for one telling word of a reason, case-sensitively, and leave the rest of its wording
// free.
static bool Mentions(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// root/docs holds a.txt, zero.bin (empty), sub/b.txt, sub/deeper/c.txt and the
// empty folder empty.
class DirectoryWalkTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test's body, so no test runs on half
    // a tree. The tree yields five entries: a.txt, zero.bin, sub\b.txt, sub\deeper\c.txt and the
    // folder empty.
    void SetUp() override {
        ASSERT_FALSE(scratch.Path().empty());
        docs = scratch.At("docs");
        ASSERT_TRUE(MakeFolder(docs));
        ASSERT_TRUE(WriteWholeFile(In(docs, "a.txt"), "abc"));
        ASSERT_TRUE(WriteWholeFile(In(docs, "zero.bin"), ""));
        ASSERT_TRUE(MakeFolder(In(docs, "sub")));
        ASSERT_TRUE(WriteWholeFile(In(In(docs, "sub"), "b.txt"), "bbbbb"));
        ASSERT_TRUE(MakeFolder(In(In(docs, "sub"), "deeper")));
        ASSERT_TRUE(WriteWholeFile(In(In(In(docs, "sub"), "deeper"), "c.txt"), "c"));
        ASSERT_TRUE(MakeFolder(In(docs, "empty")));
    }

    // Joins with the native separator, so the results are paths for the system and not entry
    // names. The folder must come without a trailing separator.
    static std::string In(const std::string& folder, const std::string& name) {
        return folder + kPathSeparator + name;
    }

    ScratchFolder scratch;
    std::string docs;
};

TEST_F(DirectoryWalkTest, FolderSelectionYieldsFilesAndEmptyFolders) {
    std::vector<FileEntry> list;
    // Four files and one empty folder make 5; sub and deeper are walked but not counted, since the
    // files below them already imply them.
    EXPECT_EQ(CollectMatches(docs, list), 5);
    ASSERT_EQ(list.size(), 5u);
    std::map<std::string, FileEntry> entries = ByName(list);
    // The count is asserted before each use of [], because [] on a missing name would quietly
    // insert a blank entry with size 0.
    ASSERT_EQ(entries.count("docs\\a.txt"), 1u);
    EXPECT_EQ(entries["docs\\a.txt"].size, 3u);
    EXPECT_FALSE(IsFolderEntry(entries["docs\\a.txt"]));
    ASSERT_EQ(entries.count("docs\\zero.bin"), 1u);
    EXPECT_EQ(entries["docs\\zero.bin"].size, 0u);
    EXPECT_FALSE(IsFolderEntry(entries["docs\\zero.bin"]));
    ASSERT_EQ(entries.count("docs\\sub\\b.txt"), 1u);
    EXPECT_EQ(entries["docs\\sub\\b.txt"].size, 5u);
    ASSERT_EQ(entries.count("docs\\sub\\deeper\\c.txt"), 1u);
    ASSERT_EQ(entries.count("docs\\empty"), 1u);
    EXPECT_TRUE(IsFolderEntry(entries["docs\\empty"]));
    EXPECT_EQ(entries["docs\\empty"].size, 0u);
    // A folder that holds files gets no entry of its own.
    EXPECT_EQ(entries.count("docs\\sub"), 0u);
    EXPECT_EQ(entries.count("docs"), 0u);
}

// Subfolders are walked when they are met: all of sub's entries stand
// together in the list.
TEST_F(DirectoryWalkTest, SubfoldersAreWalkedDepthFirst) {
    std::vector<FileEntry> list;
    CollectMatches(docs, list);
    std::vector<size_t> subPositions;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].name.compare(0, 9, "docs\\sub\\") == 0) subPositions.push_back(i);
    }
    // The two are sub\b.txt and sub\deeper\c.txt. A walk that put subfolders off until later could
    // list docs\empty between them, and the positions would then not be neighbours.
    ASSERT_EQ(subPositions.size(), 2u);
    EXPECT_EQ(subPositions[1], subPositions[0] + 1);
}

TEST_F(DirectoryWalkTest, WildcardSelectionYieldsBareNames) {
    std::vector<FileEntry> list;
    // The pattern applies to the names directly in docs: b.txt and c.txt further down would match
    // it too, yet the count is 1. The name has no docs prefix, because names start at what the
    // pattern matched.
    EXPECT_EQ(CollectMatches(In(docs, "*.txt"), list), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "a.txt");
    EXPECT_EQ(list[0].size, 3u);
}

TEST_F(DirectoryWalkTest, WildcardMatchingFoldersWalksThem) {
    std::vector<FileEntry> list;
    // Only sub matches. It is then walked in full, whatever its files are called, and their names
    // begin with the matched folder.
    EXPECT_EQ(CollectMatches(In(docs, "s*"), list), 2);
    std::map<std::string, FileEntry> entries = ByName(list);
    EXPECT_EQ(entries.count("sub\\b.txt"), 1u);
    EXPECT_EQ(entries.count("sub\\deeper\\c.txt"), 1u);
}

TEST_F(DirectoryWalkTest, SingleFileSelection) {
    std::vector<FileEntry> list;
    EXPECT_EQ(CollectMatches(In(docs, "a.txt"), list), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "a.txt");
}

TEST_F(DirectoryWalkTest, EmptyFolderSelectedAlone) {
    std::vector<FileEntry> list;
    // An empty folder chosen by itself still gives one entry, under its own name, so the selection
    // does not vanish.
    EXPECT_EQ(CollectMatches(In(docs, "empty"), list), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "empty");
    EXPECT_TRUE(IsFolderEntry(list[0]));
}

TEST_F(DirectoryWalkTest, MissingSelectionYieldsNothing) {
    std::vector<FileEntry> list;
    // One list goes through all three calls, so the final check shows that none of them added
    // anything.
    EXPECT_EQ(CollectMatches(In(docs, "missing"), list), 0);
    EXPECT_EQ(CollectMatches(In(docs, "*.none"), list), 0);
    EXPECT_EQ(CollectFiles(In(docs, "missing"), "missing", list), 0);
    EXPECT_TRUE(list.empty());
}

TEST_F(DirectoryWalkTest, CollectFilesAppendsToTheList) {
    std::vector<FileEntry> list(1);
    list[0].name = "earlier";
    // The return value counts what this call added, here 2, and not the length of the list, which
    // is 3 with the earlier entry.
    EXPECT_EQ(CollectFiles(In(docs, "sub"), "", list), 2);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "earlier");
    std::map<std::string, FileEntry> entries = ByName(list);
    EXPECT_EQ(entries.count("b.txt"), 1u);  // no prefix: bare relative names
    EXPECT_EQ(entries.count("deeper\\c.txt"), 1u);
    // Walking an empty folder without a prefix adds nothing for it.
    EXPECT_EQ(CollectFiles(In(docs, "empty"), "", list), 0);
}

TEST_F(DirectoryWalkTest, ReportsLastWriteTimeAndReadOnly) {
    // A whole number of seconds, so that a file system with coarse time stamps can still hold it
    // exactly. The product is about 1.2e18 and fits in 64 signed bits.
    const uint64_t kTime = UnixNanosToFileTime(1234567890LL * 1000000000LL);
    {
        // The inner block ends the stream's life before the walk reads the time back.
        FileStream stream;
        ASSERT_EQ(stream.Open(In(docs, "a.txt"), ModeWrite), 1);
        ASSERT_TRUE(SetFileLastWriteTime(stream, kTime));
    }
    ASSERT_TRUE(SetPathAttributes(In(docs, "zero.bin"), kAttributeReadOnly));
    std::vector<FileEntry> list;
    CollectMatches(docs, list);
    std::map<std::string, FileEntry> entries = ByName(list);
    EXPECT_EQ(entries["docs\\a.txt"].lastWriteTime, kTime);
    EXPECT_TRUE(entries["docs\\zero.bin"].attributes & kAttributeReadOnly);
    EXPECT_FALSE(entries["docs\\a.txt"].attributes & kAttributeReadOnly);
    // Takes read-only off again, since Windows refuses to delete a read-only file and the scratch
    // folder has to be removed.
    SetPathAttributes(In(docs, "zero.bin"), kAttributeArchive);
}

#ifdef _WIN32

TEST_F(DirectoryWalkTest, TemporaryFilesAreSkipped) {
    std::string only = In(docs, "onlytemp");
    ASSERT_TRUE(MakeFolder(only));
    ASSERT_TRUE(WriteWholeFile(In(only, "t.tmp"), "t"));
    ASSERT_TRUE(SetFileAttributesA(In(only, "t.tmp").c_str(), FILE_ATTRIBUTE_TEMPORARY));
    ASSERT_TRUE(WriteWholeFile(In(docs, "skip.tmp"), "t"));
    ASSERT_TRUE(SetFileAttributesA(In(docs, "skip.tmp").c_str(), FILE_ATTRIBUTE_TEMPORARY));
    // The call that sets the attribute can succeed while the file system drops the bit. The test
    // reads it back and skips if it is gone, as the walk would then rightly list the file.
    if (!(GetFileAttributesA(In(docs, "skip.tmp").c_str()) & FILE_ATTRIBUTE_TEMPORARY)) {
        GTEST_SKIP() << "the file system does not keep the temporary attribute";
    }
    std::vector<FileEntry> list;
    CollectMatches(docs, list);
    std::map<std::string, FileEntry> entries = ByName(list);
    EXPECT_EQ(entries.count("docs\\skip.tmp"), 0u);
    EXPECT_EQ(entries.count("docs\\onlytemp\\t.tmp"), 0u);
    // A folder holding only temporary files still becomes a folder entry.
    ASSERT_EQ(entries.count("docs\\onlytemp"), 1u);
    EXPECT_TRUE(IsFolderEntry(entries["docs\\onlytemp"]));
    EXPECT_EQ(entries["docs\\onlytemp"].size, 0u);
    std::vector<FileEntry> matched;
    // Temporary files are left out of a wildcard selection as well, even when the pattern names
    // their ending.
    EXPECT_EQ(CollectMatches(In(docs, "*.tmp"), matched), 0);
}

// With code page 932, a folder whose name ends in the trail byte 0x5C (表示 is
// 95 5C 8E A6) is created, found and walked as one name.
TEST_F(DirectoryWalkTest, DoubleByteNameWithBackslashTrailByte) {
    // Only under this code page do the bytes below form two-byte characters; elsewhere 0x5C would
    // be a plain backslash.
    if (GetACP() != 932) GTEST_SKIP() << "needs the ANSI code page 932";
    const std::string kName = "\x95\x5C\x8E\xA6";
    const std::string kTrailOnly = "\x95\x5C";  // 表 alone: ends in 0x5C
    std::string folder = In(docs, kName);
    std::string nested = In(In(folder, kTrailOnly), "in");
    // A search for separators byte by byte would cut the name after 0x95 and create the wrong
    // folders. The checks that follow look for each level under its full name.
    EXPECT_EQ(CreateDirectoryChain(nested), 1);
    EXPECT_TRUE(IsFolderOnDisk(nested));
    EXPECT_TRUE(PathExists(folder));
    EXPECT_TRUE(PathExists(In(folder, kTrailOnly)));
    ASSERT_TRUE(WriteWholeFile(In(In(folder, kTrailOnly), "f.txt"), "xyz"));
    EXPECT_EQ(ResolveLongPath(In(folder, kTrailOnly)), In(folder, kTrailOnly));

    std::vector<FileEntry> list;
    // The two entries are the file f.txt and the empty folder in, both below the folder whose name
    // ends in 0x5C.
    EXPECT_EQ(CollectMatches(folder, list), 2);
    std::map<std::string, FileEntry> entries = ByName(list);
    EXPECT_EQ(entries.count(kName + "\\" + kTrailOnly + "\\f.txt"), 1u);
    ASSERT_EQ(entries.count(kName + "\\" + kTrailOnly + "\\in"), 1u);
    EXPECT_TRUE(IsFolderEntry(entries[kName + "\\" + kTrailOnly + "\\in"]));
    // kName fills positions 0 to 3 and the separator stands at 4. The byte 0x5C at position 6 is
    // the second half of a character, so it must not be taken for the last separator.
    EXPECT_EQ(FindLastChar(kName + "\\" + kTrailOnly, '\\'), 4);
}

#else

TEST_F(DirectoryWalkTest, SymbolicLinksAreSkippedAndReported) {
    ASSERT_EQ(symlink(In(docs, "a.txt").c_str(), In(docs, "link-to-file").c_str()), 0);
    ASSERT_EQ(symlink(In(docs, "sub").c_str(), In(docs, "link-to-folder").c_str()), 0);
    // This link leads from inside docs back to docs, so a walk that followed it would go round in
    // circles.
    ASSERT_EQ(symlink(docs.c_str(), In(In(docs, "sub"), "loop").c_str()), 0);
    ASSERT_EQ(symlink("/nonexistent", In(docs, "dangling").c_str()), 0);
    std::vector<FileEntry> list;
    std::vector<WalkProblem> problems;
    // The count stays at 5, as without the links: following link-to-file or link-to-folder would
    // have added entries.
    EXPECT_EQ(CollectMatches(docs, list, &problems), 5);
    for (const FileEntry& entry : list) {
        EXPECT_EQ(entry.name.find("link"), std::string::npos) << entry.name;
        EXPECT_EQ(entry.name.find("loop"), std::string::npos) << entry.name;
        EXPECT_EQ(entry.name.find("dangling"), std::string::npos) << entry.name;
    }
    std::map<std::string, std::string> left = ProblemsByPath(problems);
    // Checked before the loop below, because left[path] inserts an empty reason for a path that
    // was not reported. Such an empty reason then fails the text check.
    EXPECT_EQ(left.size(), 4u);
    for (const std::string& path : {In(docs, "link-to-file"), In(docs, "link-to-folder"),
                                    In(In(docs, "sub"), "loop"), In(docs, "dangling")}) {
        EXPECT_TRUE(Mentions(left[path], "symbolic link")) << path << ": " << left[path];
    }
    // Named directly, a link is reported as one, not as missing.
    std::vector<FileEntry> direct;
    // Emptied before each further call, so that the size counts the problems of that call alone.
    problems.clear();
    EXPECT_EQ(CollectMatches(In(docs, "link-to-folder"), direct, &problems), 0);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].path, In(docs, "link-to-folder"));
    EXPECT_TRUE(Mentions(problems[0].reason, "symbolic link"));
    // CollectFiles does not enter a link given as its starting folder either; it adds nothing for
    // it, although the target holds files.
    EXPECT_EQ(CollectFiles(In(docs, "link-to-folder"), "x", direct), 0);
}

TEST_F(DirectoryWalkTest, HiddenFilesAreOrdinaryAndSpecialFilesAreReported) {
    ASSERT_TRUE(WriteWholeFile(In(docs, ".hidden"), "h"));
    // Opening a pipe for reading can block until a writer comes, so the walk has to recognise one
    // by its kind and leave it out.
    ASSERT_EQ(mkfifo(In(docs, "pipe").c_str(), 0600), 0);
    std::vector<FileEntry> list;
    std::vector<WalkProblem> problems;
    // The usual five entries and .hidden make 6; the pipe appears only among the problems.
    EXPECT_EQ(CollectMatches(docs, list, &problems), 6);
    std::map<std::string, FileEntry> entries = ByName(list);
    EXPECT_EQ(entries.count("docs\\.hidden"), 1u);
    EXPECT_EQ(entries.count("docs\\pipe"), 0u);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].path, In(docs, "pipe"));
    EXPECT_TRUE(Mentions(problems[0].reason, "pipe"));
    std::vector<FileEntry> matched;
    problems.clear();
    EXPECT_EQ(CollectMatches(In(docs, "*"), matched, &problems), 6);  // "*" includes dot files
    EXPECT_EQ(problems.size(), 1u);
    problems.clear();
    EXPECT_EQ(CollectMatches(In(docs, "*.txt"), matched, &problems), 1);
    EXPECT_TRUE(problems.empty());  // the pipe does not match
    // A device, named directly.
    problems.clear();
    EXPECT_EQ(CollectMatches("/dev/null", matched, &problems), 0);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(Mentions(problems[0].reason, "device"));
}

// The archive separates names with "\": a POSIX name holding one would come
// back as a different path (for example "..\x" as a name), so it is left out.
TEST_F(DirectoryWalkTest, NamesHoldingABackslashAreReported) {
    // On POSIX this is a single file name directly inside docs, not a path to the parent folder.
    ASSERT_TRUE(WriteWholeFile(In(docs, "..\\escape"), "e"));
    ASSERT_TRUE(MakeFolder(In(docs, "odd\\folder")));
    std::vector<FileEntry> list;
    std::vector<WalkProblem> problems;
    // Neither odd name is counted, so the total stays at 5, although the empty folder odd\folder
    // would otherwise earn an entry of its own.
    EXPECT_EQ(CollectMatches(docs, list, &problems), 5);
    for (const FileEntry& entry : list) EXPECT_EQ(entry.name.find(".."), std::string::npos) << entry.name;
    std::map<std::string, std::string> left = ProblemsByPath(problems);
    EXPECT_EQ(left.size(), 2u);
    EXPECT_TRUE(Mentions(left[In(docs, "..\\escape")], "backslash"));
    EXPECT_TRUE(Mentions(left[In(docs, "odd\\folder")], "backslash"));
    std::vector<FileEntry> direct;
    problems.clear();
    // Naming such a file directly does not get round the rule: it yields no entry and one problem.
    EXPECT_EQ(CollectMatches(In(docs, "..\\escape"), direct, &problems), 0);
    EXPECT_EQ(problems.size(), 1u);
}

TEST_F(DirectoryWalkTest, TrailingSlashSelectsTheFolder) {
    std::vector<FileEntry> list;
    // The slash does not change the names: they still begin with docs, as if the folder had been
    // selected without it.
    EXPECT_EQ(CollectMatches(docs + "/", list), 5);
    EXPECT_EQ(ByName(list).count("docs\\a.txt"), 1u);
}

TEST_F(DirectoryWalkTest, RelativeSelectionResolvesAgainstTheBaseDirectory) {
    // Makes the scratch folder the base while the object lives, so that the bare name docs below
    // can be found.
    BaseDirectoryScope base(scratch.Path());
    std::vector<FileEntry> list;
    EXPECT_EQ(CollectMatches("docs", list), 5);
}

// Root reads every folder; without the two capabilities that let it, a
// folder of mode 000 cannot be listed by anyone. Runs in a child process so
// that the rest of the tests keep them.
static bool DropFolderReadingOverride() {
    // Treats any other user as already bound by the permission bits, so there is nothing to drop.
    if (geteuid() != 0) return true;
    // Version 3 of this interface passes the capability sets as two 32-bit halves, hence the array
    // of two below. The process id 0 means the caller itself.
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    // Both capabilities have numbers below 32, so their bits lie in the first half. The current
    // sets are read first and only these two bits are cleared, which leaves the others as they
    // were.
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    return syscall(SYS_capset, &header, data) == 0;
}

TEST_F(DirectoryWalkTest, UnreadableFolderIsReportedAndTheRestGoesOn) {
    ASSERT_TRUE(MakeFolder(In(docs, "outer")));
    ASSERT_TRUE(MakeFolder(In(In(docs, "outer"), "closed")));
    // Both folders are closed in the parent, before the child starts, while the child only walks
    // them. The folder outer stays readable but holds nothing except the closed one.
    ASSERT_EQ(chmod(In(In(docs, "outer"), "closed").c_str(), 0), 0);
    ASSERT_EQ(chmod(In(docs, "sub").c_str(), 0), 0);
    // The statement runs in a child process, where a failed EXPECT would not count in the parent.
    // Each result is therefore folded into ok, and the exit code carries it back: 0 when
    // everything held.
    EXPECT_EXIT(
        {
            bool ok = DropFolderReadingOverride();
            std::vector<FileEntry> list;
            std::vector<WalkProblem> problems;
            ok = ok && CollectMatches(docs, list, &problems) == 3;  // a.txt, zero.bin, empty
            const auto left = ProblemsByPath(problems);
            const auto sub = left.find(In(docs, "sub"));
            ok = ok && left.size() == 2 && sub != left.end() && Mentions(sub->second, "cannot be listed") &&
                 Mentions(sub->second, "denied") && left.count(In(In(docs, "outer"), "closed")) == 1;
            // Neither the folder nor the one that holds only it is claimed
            // to be empty.
            ok = ok && ByName(list).count("docs\\sub") == 0 && ByName(list).count("docs\\outer") == 0 &&
                 ByName(list).count("docs\\a.txt") == 1;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Opens the folders again in the parent, whatever the child reported, so that the scratch
    // folder can be listed and removed.
    chmod(In(In(docs, "outer"), "closed").c_str(), 0755);
    chmod(In(docs, "sub").c_str(), 0755);
}

#endif

// The system's ordinary calls refuse such a path: POSIX takes it relative
// to its folder, Windows (NT and Wine) through its long form. (The scratch
// folder's clean-up cannot remove it either; the two removing actions do.)
enum BeyondTheLimit { kWriteFile, kMakeFolder, kRemoveFile, kRemoveFolder };

// Does one action on a name whose full path exceeds the limit, and returns whether it succeeded.
// The folder's own path must still fit, since POSIX opens it by that path.
static bool BeyondTheLimitDo(BeyondTheLimit action, const std::string& folder, const std::string& name) {
#ifdef _WIN32
    // With this prefix Windows lifts the usual length limit and takes the path literally, so it
    // must be absolute and use backslashes only.
    std::wstring wide = L"\\\\?\\";
    // The step through unsigned char keeps bytes above 0x7F from being sign-extended into wrong
    // wide characters.
    for (char c : folder + "\\" + name) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    switch (action) {
    case kMakeFolder: return CreateDirectoryW(wide.c_str(), nullptr) != 0;
    case kRemoveFile: return DeleteFileW(wide.c_str()) != 0;
    case kRemoveFolder: return RemoveDirectoryW(wide.c_str()) != 0;
    // Leaves the switch for the code below, because a created file also has a handle to close.
    case kWriteFile: break;
    }
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
#else
    // Later calls name the file relative to this descriptor, so the system never sees the overlong
    // path as one string.
    const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (directory < 0) return false;
    int result = -1;
    switch (action) {
    case kMakeFolder: result = mkdirat(directory, name.c_str(), 0755); break;
    case kRemoveFile: result = unlinkat(directory, name.c_str(), 0); break;
    case kRemoveFolder: result = unlinkat(directory, name.c_str(), AT_REMOVEDIR); break;
    case kWriteFile:
        // Success is a descriptor of 0 or more here and plain 0 for the other actions, so the
        // single test result >= 0 at the end serves them all.
        result = openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (result >= 0) close(result);
        break;
    }
    close(directory);
    return result >= 0;
#endif
}

TEST_F(DirectoryWalkTest, PathsTooLongForTheSystemAreReported) {
    // A chain of folders whose deepest file lies beyond the system's limit.
    const size_t limit = LongestSystemPath();
    std::string folder = docs;
    // Each round adds a separator and 200 letters, and runs only if the result stays more than 10
    // below the limit. The last name can then fill the remaining gap.
    while (folder.size() + 1 + 200 + 10 < limit) {
        folder = In(folder, std::string(200, 'd'));
        ASSERT_TRUE(MakeFolder(folder));
    }
    // Brings the path to exactly limit - 10. With a limit of 4095 and a folder of 4000 characters,
    // the name gets 84 letters, and 4000 + 1 + 84 is 4085.
    folder = In(folder, std::string(limit - 10 - folder.size() - 1, 'e'));
    ASSERT_TRUE(MakeFolder(folder));
    // A separator and 40 letters end 31 beyond the limit, and the 20 letters of the next name end
    // 11 beyond it. The file near ends 5 short of it and must still be found.
    ASSERT_TRUE(BeyondTheLimitDo(kWriteFile, folder, std::string(40, 'f')));
    ASSERT_TRUE(BeyondTheLimitDo(kMakeFolder, folder, std::string(20, 'g')));
    ASSERT_TRUE(WriteWholeFile(In(folder, "near"), "n"));
    // A folder beside it that holds only what is too long is not empty.
    const std::string lonely = folder.substr(0, folder.size() - 1) + "l";
    ASSERT_TRUE(MakeFolder(lonely));
    ASSERT_TRUE(BeyondTheLimitDo(kWriteFile, lonely, std::string(40, 'f')));
    std::vector<FileEntry> list;
    std::vector<WalkProblem> problems;
    CollectMatches(docs, list, &problems);
    std::map<std::string, std::string> left = ProblemsByPath(problems);
    // Two overlong names lie in folder and one in lonely.
    EXPECT_EQ(left.size(), 3u);
    EXPECT_TRUE(Mentions(left[In(lonely, std::string(40, 'f'))], "too long"));
    for (const FileEntry& entry : list) {
        // The path of lonely ends in "el", so an entry with that ending would mean the walk had
        // taken it for an empty folder.
        EXPECT_FALSE(entry.name.size() >= 2 && entry.name.compare(entry.name.size() - 2, 2, "el") == 0) << entry.name;
    }
    // Asked without a list of problems, the walk leaves it out all the same.
    std::vector<FileEntry> unheard;
    CollectMatches(docs, unheard);
    EXPECT_EQ(unheard.size(), list.size());
    EXPECT_TRUE(Mentions(left[In(folder, std::string(40, 'f'))], "too long"));
    EXPECT_TRUE(Mentions(left[In(folder, std::string(20, 'g'))], "too long"));
    bool nearFound = false;
    for (const FileEntry& entry : list) {
        nearFound |= entry.name.size() > 4 && entry.name.compare(entry.name.size() - 4, 4, "near") == 0;
    }
    EXPECT_TRUE(nearFound);
    EXPECT_TRUE(BeyondTheLimitDo(kRemoveFile, folder, std::string(40, 'f')));
    EXPECT_TRUE(BeyondTheLimitDo(kRemoveFolder, folder, std::string(20, 'g')));
    EXPECT_TRUE(BeyondTheLimitDo(kRemoveFile, lonely, std::string(40, 'f')));
}

// Adds a short notation for paths below the scratch folder, which is also the base directory for
// relative paths in these tests.
class PathLookupTest : public ScratchBaseDirectoryTest {
protected:
    std::string Native(const std::string& relative) {
        std::string path = relative;
        for (char& c : path) {
            if (c == '|') c = kPathSeparator;
        }
        return scratch.At(path);
    }
};

TEST_F(PathLookupTest, PathExists) {
    ASSERT_TRUE(WriteWholeFile(scratch.At("file.txt"), "x"));
    ASSERT_TRUE(MakeFolder(scratch.At("folder")));
    EXPECT_TRUE(PathExists(scratch.At("file.txt")));
    EXPECT_TRUE(PathExists(scratch.At("folder")));
    EXPECT_TRUE(PathExists("file.txt"));  // relative: below the base directory
    EXPECT_FALSE(PathExists(scratch.At("missing")));
    EXPECT_FALSE(PathExists("missing"));
    // A missing parent folder simply means that the path does not exist.
    EXPECT_FALSE(PathExists(scratch.At("missing") + kPathSeparator + "file.txt"));
    // A path ending in a separator names its folder.
    EXPECT_TRUE(PathExists(scratch.At("folder") + kPathSeparator));
    EXPECT_FALSE(PathExists(scratch.At("missing") + kPathSeparator));
#ifdef _WIN32
    // Windows names cannot hold "*" or "?": a pattern exists when it matches.
    EXPECT_TRUE(PathExists(scratch.At("*.txt")));
    EXPECT_TRUE(PathExists(scratch.At("fil?.txt")));
    EXPECT_FALSE(PathExists(scratch.At("*.none")));
    EXPECT_TRUE(PathExists("C:\\"));
    EXPECT_TRUE(PathExists("C:"));
#else
    ASSERT_EQ(symlink("/nonexistent", scratch.At("dangling").c_str()), 0);
    // The link itself counts as existing, even though its target does not.
    EXPECT_TRUE(PathExists(scratch.At("dangling")));
    // POSIX names may hold "[", "*" and "?": each is tested literally.
    ASSERT_TRUE(WriteWholeFile(scratch.At("a1.txt"), "x"));
    // Read as a pattern, a[1].txt would match the file a1.txt just written; the answer is no until
    // a file of that very name exists.
    EXPECT_FALSE(PathExists(scratch.At("a[1].txt")));
    EXPECT_FALSE(PathExists(scratch.At("*.txt")));
    EXPECT_FALSE(PathExists(scratch.At("fil?.txt")));
    ASSERT_TRUE(WriteWholeFile(scratch.At("a[1].txt"), "x"));
    EXPECT_TRUE(PathExists(scratch.At("a[1].txt")));
    EXPECT_TRUE(PathExists("/"));
#endif
}

// Roots and paths ending in a separator are the folders they name.
TEST_F(PathLookupTest, CreateDirectoryChainTakesRootsAndTrailingSeparators) {
#ifdef _WIN32
    EXPECT_EQ(CreateDirectoryChain("C:\\"), 1);
    EXPECT_EQ(CreateDirectoryChain("C:"), 1);
#else
    EXPECT_EQ(CreateDirectoryChain("/"), 1);
#endif
    const std::string sep(1, kPathSeparator);
    // Neither t nor u exists yet, so both are created in spite of the separator at the end.
    EXPECT_EQ(CreateDirectoryChain(Native("t|u") + sep), 1);
    EXPECT_TRUE(IsFolderOnDisk(Native("t|u")));
    EXPECT_EQ(CreateDirectoryChain(Native("t|u") + sep + sep), 1);  // already there
    ASSERT_TRUE(WriteWholeFile(Native("t|f"), "file"));
    // The trailing separator asks for a folder, and a file already has that name.
    EXPECT_EQ(CreateDirectoryChain(Native("t|f") + sep), 0);
}

TEST_F(PathLookupTest, CreateDirectoryChainCreatesMissingParents) {
    ASSERT_TRUE(MakeFolder(Native("t")));
    EXPECT_EQ(CreateDirectoryChain(Native("t|u|v")), 1);
    EXPECT_TRUE(IsFolderOnDisk(Native("t|u")));
    EXPECT_TRUE(IsFolderOnDisk(Native("t|u|v")));
    // The result 1 means that the folder is there afterwards, not that this call created it.
    EXPECT_EQ(CreateDirectoryChain(Native("t|u|v")), 1);  // already there
    EXPECT_EQ(CreateDirectoryChain(Native("t")), 1);
}

TEST_F(PathLookupTest, CreateDirectoryChainFailsOverAFile) {
    ASSERT_TRUE(MakeFolder(Native("t")));
    ASSERT_TRUE(WriteWholeFile(Native("t|u"), "file"));
    // The file blocks the chain from the middle here and from its end in the next call. Both fail,
    // and the file is left in place.
    EXPECT_EQ(CreateDirectoryChain(Native("t|u|v")), 0);
    EXPECT_EQ(CreateDirectoryChain(Native("t|u")), 0);
    EXPECT_TRUE(IsFileOnDisk(Native("t|u")));
    EXPECT_EQ(CreateDirectoryChain(""), 0);
}

TEST_F(PathLookupTest, CreateDirectoryChainResolvesRelativePaths) {
    std::string relative = std::string("r") + kPathSeparator + "s";
    EXPECT_EQ(CreateDirectoryChain(relative), 1);
    EXPECT_TRUE(IsFolderOnDisk(Native("r|s")));
}

TEST_F(PathLookupTest, ResolveLongPathKeepsMissingPathsAndResolvesExistingOnes) {
    ASSERT_TRUE(MakeFolder(Native("LongFolderName")));
    ASSERT_TRUE(WriteWholeFile(Native("LongFolderName|Inner File.txt"), "x"));
    EXPECT_EQ(ResolveLongPath(Native("LongFolderName|Inner File.txt")), Native("LongFolderName|Inner File.txt"));
    // A path whose last part is missing comes back as it was given, and so does a bare name
    // without a separator, which is not joined to the base directory.
    EXPECT_EQ(ResolveLongPath(Native("LongFolderName|missing")), Native("LongFolderName|missing"));
    EXPECT_EQ(ResolveLongPath("no-separator"), "no-separator");
#ifdef _WIN32
    // Stored letter case and long names come back.
    EXPECT_EQ(ResolveLongPath(Native("LONGFOLDERNAME|inner file.TXT")), Native("LongFolderName|Inner File.txt"));
    char shortPath[MAX_PATH] = {};
    // The call returns 0 on failure and the size it needs when the buffer is too small, so both
    // bounds are tested below. Where the short form equals the long one, there is nothing to
    // resolve.
    DWORD length = GetShortPathNameA(Native("LongFolderName|Inner File.txt").c_str(), shortPath, sizeof(shortPath));
    if (length > 0 && length < sizeof(shortPath) && Native("LongFolderName|Inner File.txt") != shortPath) {
        std::string resolved = ResolveLongPath(shortPath);
        // The last 29 characters are the folder's 14, the separator and the file's 14. Only this
        // tail is compared, as the part before it may be spelled differently once resolved.
        EXPECT_EQ(resolved.substr(resolved.size() - 29), "LongFolderName\\Inner File.txt") << shortPath;
    }
#endif
}
