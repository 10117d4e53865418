#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/create_failure.h"
#include "platform/file_stream.h"
#include "platform/paths.h"
#include "base_directory_scope.h"
#include "file_contents.h"
#include "scratch_folder.h"
#include "system_files.h"

#ifndef _WIN32
static size_t OpenDescriptorCount() {
    size_t count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator(); ++it) ++count;
    return count;
}
#endif

// Every test works in its own folder, which is also the base directory that
// relative names are resolved against.
typedef ScratchBaseDirectoryTest FileStreamTest;

TEST_F(FileStreamTest, ModeAboveTheLastFailsButKeepsTheName) {
    ASSERT_TRUE(WriteWholeFile(scratch.At("x.bin"), "abc"));
    FileStream stream;
    EXPECT_EQ(stream.Open(scratch.At("x.bin"), ModeCreateNew + 1), 0);
    EXPECT_EQ(stream.GetName(), scratch.At("x.bin"));
    EXPECT_EQ(stream.GetHandle(), FileStream::InvalidHandle());
    EXPECT_EQ(stream.Tell(), -1);
    EXPECT_EQ(stream.Open(scratch.At("x.bin"), -1), 0);
    EXPECT_EQ(stream.GetHandle(), FileStream::InvalidHandle());
}

TEST_F(FileStreamTest, EmptyFileOpensAtItsEnd) {
    ASSERT_TRUE(WriteWholeFile(scratch.At("empty"), ""));
    FileStream stream;
    ASSERT_EQ(stream.OpenRead(scratch.At("empty")), 1);
    EXPECT_EQ(stream.GetSize(), 0u);
    EXPECT_EQ(stream.IsEof(), 1);
}

TEST_F(FileStreamTest, EofOnlyAfterAReadReturnsNothing) {
    ASSERT_TRUE(WriteWholeFile(scratch.At("four"), "1234"));
    FileStream stream;
    ASSERT_EQ(stream.OpenRead(scratch.At("four")), 1);
    EXPECT_EQ(stream.IsEof(), 0);
    EXPECT_EQ(stream.GetSize(), 4u);
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "1234");
    EXPECT_EQ(stream.IsEof(), 0);  // exactly at the end is not yet the end
    EXPECT_EQ(stream.Read(buffer, 8), 0u);
    EXPECT_EQ(stream.IsEof(), 1);
}

TEST_F(FileStreamTest, CreateTruncatesAnExistingFile) {
    ASSERT_TRUE(WriteWholeFile(scratch.At("old"), "old content"));
    {
        FileStream stream;
        ASSERT_EQ(stream.Open(scratch.At("old"), ModeCreate), 1);
        EXPECT_EQ(stream.GetSize(), 0u);
        EXPECT_EQ(stream.Write("new", 3), 3u);
    }
    std::string content;
    ASSERT_TRUE(ReadWholeFile(scratch.At("old"), &content));
    EXPECT_EQ(content, "new");
}

// A new file only: anything at the name, a link included (whether it leads
// to a file or nowhere), makes the open fail with the name taken and stays
// as it was; a free name gives an empty file.
TEST_F(FileStreamTest, CreateNewTakesOnlyAFreeName) {
    ASSERT_TRUE(WriteWholeFile(scratch.At("old"), "old content"));
    ASSERT_TRUE(MakeFolder(scratch.At("folder")));
    std::vector<std::string> taken = {"old", "folder"};
#ifndef _WIN32
    ASSERT_EQ(symlink(scratch.At("old").c_str(), scratch.At("link").c_str()), 0);
    ASSERT_EQ(symlink(scratch.At("nowhere").c_str(), scratch.At("dangling").c_str()), 0);
    taken.push_back("link");
    taken.push_back("dangling");
#endif
    for (const std::string& name : taken) {
        FileStream stream;
        EXPECT_EQ(stream.Open(scratch.At(name), ModeCreateNew), 0) << name;
        unsigned long systemError = 0;
        EXPECT_EQ(LastCreateFailure(scratch.At(name), &systemError), kCreateNameTaken) << name;
        EXPECT_EQ(stream.GetHandle(), FileStream::InvalidHandle()) << name;
    }
    std::string content;
    ASSERT_TRUE(ReadWholeFile(scratch.At("old"), &content));
    EXPECT_EQ(content, "old content");
    EXPECT_FALSE(PathExists(scratch.At("nowhere")));
    FileStream fresh;
    ASSERT_EQ(fresh.Open(scratch.At("new"), ModeCreateNew), 1);
    EXPECT_EQ(fresh.GetSize(), 0u);
    EXPECT_EQ(fresh.Write("abc", 3), 3u);
    fresh.Close();
    ASSERT_TRUE(ReadWholeFile(scratch.At("new"), &content));
    EXPECT_EQ(content, "abc");
}

// Modes that open an existing file fail on a missing one and create nothing.
TEST_F(FileStreamTest, OpenExistingModesFailOnAMissingFile) {
    const int kModes[] = {ModeRead, ModeWrite, ModeReadWrite};
    for (int mode : kModes) {
        FileStream stream;
        EXPECT_EQ(stream.Open(scratch.At("missing"), mode), 0) << mode;
        EXPECT_EQ(stream.GetName(), scratch.At("missing"));
        EXPECT_EQ(stream.GetHandle(), FileStream::InvalidHandle());
        EXPECT_FALSE(IsFileOnDisk(scratch.At("missing"))) << mode;
    }
}

TEST_F(FileStreamTest, AFolderDoesNotOpenAsAFile) {
    ASSERT_TRUE(MakeFolder(scratch.At("folder")));
    FileStream stream;
    EXPECT_EQ(stream.OpenRead(scratch.At("folder")), 0);
    EXPECT_EQ(stream.GetHandle(), FileStream::InvalidHandle());
}

TEST_F(FileStreamTest, ClosedStreamTellsMinusOneAndClosesAgain) {
    FileStream stream;
    EXPECT_EQ(stream.Tell(), -1);
    EXPECT_EQ(stream.Close(), 1);
    ASSERT_TRUE(WriteWholeFile(scratch.At("f"), "xy"));
    ASSERT_EQ(stream.OpenRead(scratch.At("f")), 1);
    EXPECT_EQ(stream.Close(), 1);
    EXPECT_EQ(stream.Close(), 1);
    EXPECT_EQ(stream.Tell(), -1);
    EXPECT_EQ(stream.GetSize(), 2u);  // Close keeps the cached size...
    stream.Release();
    EXPECT_EQ(stream.GetSize(), 0u);  // ...Release drops it
}

TEST_F(FileStreamTest, SizeFollowsWritesUnlessOpenedForReading) {
    FileStream writer;
    ASSERT_EQ(writer.Open(scratch.At("grow"), ModeCreate), 1);
    EXPECT_EQ(writer.GetSize(), 0u);
    writer.Write("12345", 5);
    EXPECT_EQ(writer.GetSize(), 5u);
    writer.Write("678", 3);
    EXPECT_EQ(writer.GetSize(), 8u);
    writer.Close();

    FileStream reader;
    ASSERT_EQ(reader.OpenRead(scratch.At("grow")), 1);
    EXPECT_EQ(reader.GetSize(), 8u);
#ifndef _WIN32
    // Only POSIX lets another writer in while the reader is open.
    ASSERT_TRUE(WriteWholeFile(scratch.At("grow"), "a longer content"));
    EXPECT_EQ(reader.GetSize(), 8u);  // the size seen at open time
#endif
}

#ifdef _WIN32
// While a stream has a file open, others may read it but not write it.
TEST_F(FileStreamTest, OthersMayOnlyReadAnOpenFile) {
    ASSERT_TRUE(WriteWholeFile(scratch.At("shared"), "abc"));
    FileStream first;
    ASSERT_EQ(first.OpenRead(scratch.At("shared")), 1);
    FileStream secondReader;
    EXPECT_EQ(secondReader.OpenRead(scratch.At("shared")), 1);
    FileStream writer;
    EXPECT_EQ(writer.Open(scratch.At("shared"), ModeWrite), 0);
}
#endif

TEST_F(FileStreamTest, ReadOnAWriteOnlyStreamFailsWithoutEof) {
    ASSERT_TRUE(WriteWholeFile(scratch.At("w"), "data"));
    FileStream stream;
    ASSERT_EQ(stream.Open(scratch.At("w"), ModeWrite), 1);
    EXPECT_EQ(stream.IsEof(), 0);
    char buffer[4];
    EXPECT_EQ(stream.Read(buffer, 4), 0u);
    EXPECT_EQ(stream.IsEof(), 0);  // a failed read is not the end of the data
}

TEST_F(FileStreamTest, ReadWriteModesReadBackWhatWasWritten) {
    const int kModes[] = {ModeReadWrite, ModeCreateReadWrite};
    for (int mode : kModes) {
        ASSERT_TRUE(WriteWholeFile(scratch.At("rw"), "0123456789"));
        FileStream stream;
        ASSERT_EQ(stream.Open(scratch.At("rw"), mode), 1) << mode;
        EXPECT_EQ(stream.Write("abc", 3), 3u);
        EXPECT_EQ(stream.Seek(1), 1);
        char buffer[16] = {};
        uint32_t got = stream.Read(buffer, sizeof(buffer));
        std::string expected = mode == ModeReadWrite ? "bc3456789" : "bc";
        EXPECT_EQ(std::string(buffer, got), expected) << mode;
    }
}

// Positions above 4 GiB go through the high words of the system calls.
TEST_F(FileStreamTest, PositionsAndSizesBeyond32Bits) {
    const uint64_t kFar = 0x100000000ull + 10;
    FileStream stream;
    ASSERT_EQ(stream.Open(scratch.At("sparse"), ModeCreateReadWrite), 1);
    ASSERT_EQ(stream.Seek(kFar), 1);
    EXPECT_EQ(stream.Tell(), static_cast<int64_t>(kFar));
    ASSERT_EQ(stream.Write("z", 1), 1u);
    EXPECT_EQ(stream.GetSize(), kFar + 1);
    ASSERT_EQ(stream.Seek(kFar), 1);
    char byte = 0;
    EXPECT_EQ(stream.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 'z');
    stream.Close();
    FileStream reader;
    ASSERT_EQ(reader.OpenRead(scratch.At("sparse")), 1);
    EXPECT_EQ(reader.GetSize(), kFar + 1);
}

TEST_F(FileStreamTest, SeekBeyondTheEndIsAllowedAndKeepsEof) {
    ASSERT_TRUE(WriteWholeFile(scratch.At("short"), "ab"));
    FileStream stream;
    ASSERT_EQ(stream.OpenRead(scratch.At("short")), 1);
    char buffer[4];
    stream.Read(buffer, 4);
    stream.Read(buffer, 4);
    ASSERT_EQ(stream.IsEof(), 1);
    EXPECT_EQ(stream.Seek(100), 1);
    EXPECT_EQ(stream.Tell(), 100);
    EXPECT_EQ(stream.IsEof(), 1);  // Seek leaves the flag alone
    EXPECT_EQ(stream.Seek(0), 1);
    EXPECT_EQ(stream.IsEof(), 1);
}

TEST_F(FileStreamTest, ReopenUsesTheStoredName) {
    FileStream stream;
    EXPECT_EQ(stream.Reopen(ModeRead), 0);  // no name yet
    ASSERT_EQ(stream.Open(scratch.At("again"), ModeCreate), 1);
    stream.Write("hello", 5);
    stream.Close();
    ASSERT_EQ(stream.Reopen(ModeRead), 1);
    EXPECT_EQ(stream.GetName(), scratch.At("again"));
    char buffer[8];
    EXPECT_EQ(stream.Read(buffer, 8), 5u);
    EXPECT_EQ(std::string(buffer, 5), "hello");
}

// A relative name lands below the base directory whatever the current
// folder is, and the stream keeps the name as given.
TEST_F(FileStreamTest, RelativeNamesResolveAgainstTheBaseDirectory) {
    ASSERT_TRUE(MakeFolder(scratch.At("base")));
    ASSERT_TRUE(MakeFolder(scratch.At("base") + kPathSeparator + "data"));
    ASSERT_TRUE(MakeFolder(scratch.At("elsewhere")));
    ASSERT_TRUE(MakeFolder(scratch.At("elsewhere") + kPathSeparator + "data"));
    BaseDirectoryScope base(scratch.At("base"));
    std::string savedCurrent = CurrentFolder();
    ASSERT_TRUE(ChangeCurrentFolder(scratch.At("elsewhere")));

    std::string relative = std::string("data") + kPathSeparator + "x.bin";
    FileStream stream;
    int opened = stream.Open(relative, ModeCreate);
    if (opened) stream.Write("rel", 3);
    stream.Release();
    ChangeCurrentFolder(savedCurrent);

    ASSERT_EQ(opened, 1);
    EXPECT_EQ(stream.GetName(), relative);
    std::string content;
    EXPECT_TRUE(ReadWholeFile(scratch.At("base") + kPathSeparator + relative, &content));
    EXPECT_EQ(content, "rel");
    EXPECT_FALSE(IsFileOnDisk(scratch.At("elsewhere") + kPathSeparator + relative));
}

TEST_F(FileStreamTest, DeletingThroughTheBaseClassClosesTheFile) {
    Stream* stream = new FileStream;
    ASSERT_EQ(static_cast<FileStream*>(stream)->Open(scratch.At("owned"), ModeCreate), 1);
    stream->Write("x", 1);
    delete stream;
    // Closed: the file can now be opened for writing again (Windows shares
    // an open file for reading only).
    FileStream again;
    EXPECT_EQ(again.Open(scratch.At("owned"), ModeWrite), 1);
}

// A stream holds one file: opening another lets go of the first, which
// others may then write again, and no handle is left behind.
TEST_F(FileStreamTest, OpeningAnotherFileLetsGoOfTheFirst) {
    FileStream stream;
    ASSERT_EQ(stream.Open(scratch.At("first"), ModeCreate), 1);
#ifndef _WIN32
    const size_t openBefore = OpenDescriptorCount();
#endif
    ASSERT_EQ(stream.Open(scratch.At("second"), ModeCreate), 1);
    FileStream other;
    EXPECT_EQ(other.Open(scratch.At("first"), ModeWrite), 1);
    other.Close();
#ifndef _WIN32
    EXPECT_EQ(OpenDescriptorCount(), openBefore);
#endif
}

#ifndef _WIN32
// Descriptors stay out of child processes, and new files take 0666 less the
// umask like any other program's files.
TEST_F(FileStreamTest, PosixDescriptorIsCloseOnExecAndFilesAreCreated0666) {
    mode_t previous = umask(022);
    FileStream stream;
    int opened = stream.Open(scratch.At("perm"), ModeCreate);
    umask(previous);
    ASSERT_EQ(opened, 1);
    EXPECT_TRUE(fcntl(stream.GetHandle(), F_GETFD) & FD_CLOEXEC);
    struct stat facts;
    ASSERT_EQ(stat(scratch.At("perm").c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0644u);
}
#endif
