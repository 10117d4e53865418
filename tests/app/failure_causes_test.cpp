#include "app/failure_causes.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/file_failure.h"
#include "platform/file_stream.h"
#include "platform/paths.h"
#include "file_contents.h"
#include "scratch_folder.h"

// What the system said about the last failed file operation of the thread.
TEST(FailureCauses, FileStreamNotesWhyItFailed) {
    ScratchFolder folder;
    ClearFileFailure();
    FileStream missing;
    EXPECT_FALSE(missing.OpenRead(folder.At("no such file")));
    EXPECT_EQ(LastFileFailure(), kFileFailureNotFound);
    EXPECT_EQ(FileFailureText(LastFileFailure()), L"見つかりません。");
    EXPECT_EQ(FileFailureText(kFileFailureDiskFull), L"ディスクの空き容量が足りません。");
    EXPECT_EQ(FileFailureText(kFileFailureWriteProtected), L"書き込み禁止のドライブです。");
    EXPECT_EQ(FileFailureText(kFileFailureNone), L"");
}

// Why an archive did not open, told apart after the fact.
TEST(FailureCauses, ArchiveOpenCauses) {
    ScratchFolder folder;
    const std::string text = folder.At("notes.ZRK");
    const std::string cut = folder.At("cut.ZRK");
    WriteWholeFile(text, "plain text, renamed");
    WriteWholeFile(cut, std::string("ZRKX\0\0\0\0", 8));  // a lead record cut short
    CreateDirectoryChain(folder.At("a folder"));
    EXPECT_EQ(ArchiveOpenCause(folder.At("missing.ZRK"), 0), L"見つかりません。");
    EXPECT_EQ(ArchiveOpenCause(folder.At("a folder"), 0), L"フォルダです。");
    EXPECT_EQ(ArchiveOpenCause(text, 0), L"ZRKのアーカイブではありません。");
    EXPECT_EQ(ArchiveOpenCause(cut, 0), L"アーカイブが壊れています。");
    EXPECT_EQ(ArchiveOpenCause(cut, 100), L"ZRKのアーカイブではありません。");  // nothing there
}


// Why the walk left a source out, told after the fact: the cause of opening
// it again, never an earlier failure's; a file in use is access denied.
TEST(FailureCauses, SourceLeftOutCauses) {
    ScratchFolder folder;
    WriteWholeFile(folder.At("readable.txt"), "text");
    NoteFileFailure(kFileFailureDiskFull);
    EXPECT_EQ(SourceLeftOutCause(folder.At("readable.txt")), L"");
#ifdef _WIN32
    HANDLE held = CreateFileA(folder.At("readable.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SourceLeftOutCause(folder.At("readable.txt")), L"アクセスが拒否されました。");
    CloseHandle(held);
#endif
}
