// What Build does with what already stands at the archive path: only a
// regular file (or nothing) is ever replaced; leftovers of killed runs are
// cleared; the archive is never packed into itself.
#include <gtest/gtest.h>

#include <filesystem>

#include <atomic>
#include <cstdio>
#include <thread>

#include "archive/archive_lock.h"
#include "archive/archive_output.h"
#include "archive/engine_setup.h"
#include "archive_test_support.h"
#include "platform/file_failure.h"
#include "platform/file_lock.h"
#include "platform/system_thread.h"
#include "platform/file_info.h"
#include "platform/file_attributes.h"
#include "platform/paths.h"
#include "platform/process_id.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

static const uint64_t kTime = 131000000000000000ull;
// A process id that no process has: beyond Linux's largest, and of a size
// that Windows and Wine do not hand out.
static const uint32_t kDeadProcess = 99999996;

// Set by the callback of BuildWaiting when its engine starts to wait.
static std::atomic<bool> waitingSeen(false);

static int WaitWhenBusy(uint32_t code, std::string, ArchiveEngine*) {
    if (code == kEventArchiveBusy) waitingSeen = true;
    return 0;
}

class ArchivePath : public ::testing::Test {
protected:
    // An update of `archive` from src whose events are only watched for
    // the wait (it may run on another thread).
    bool BuildWaiting(const std::string& archive) {
        EngineOptions writerOptions = PackOptions(archive, {scratch.At("src")});
        writerOptions.updateExisting = true;
        EngineCallbacks writerCallbacks;
        writerCallbacks.eventCallback = WaitWhenBusy;
        return BuildArchiveWith(writerOptions, writerCallbacks);
    }
    void SetUp() override { MakeFile(scratch.At("src\\f.txt"), MakeData(DataKind::kMixed, 3000, 1), kTime); }
    bool Build(const std::string& archive, bool update = false, int level = 1) {
        const std::vector<std::string> packed = sources.empty() ? std::vector<std::string>{scratch.At("src")} : sources;
        EngineOptions writerOptions = PackOptions(archive, packed, level);
        writerOptions.updateExisting = update;
        ArchiveEngine writer;
        EXPECT_TRUE(ReadyEngine(writer, writerOptions, log));
        return writer.Build();
    }
    std::vector<std::string> EntryNames(const std::string& archive) {
        ArchiveEngine reader;
        reader.SetOptions(UnpackOptions(archive));
        EXPECT_TRUE(reader.Open()) << archive;
        return reader.Results().entryNames;
    }
    ScratchFolder scratch;
    EventLog log;
    std::vector<std::string> sources;
};

TEST_F(ArchivePath, FolderIsNeverReplaced) {
    MakeFile(scratch.At("victim\\inside.txt"), MakeData(DataKind::kMixed, 10, 2), kTime);
    for (bool update : {false, true}) {
        log.Clear();
        EXPECT_FALSE(Build(scratch.At("victim"), update));
        ASSERT_EQ(log.Count(kEventArchivePathNotFile), 1);
        EXPECT_EQ(log.texts[0], scratch.At("victim"));
        EXPECT_EQ(GetPathKind(scratch.At("victim")), kPathFolder);
        EXPECT_EQ(ReadWholeFile(scratch.At("victim\\inside.txt")), MakeData(DataKind::kMixed, 10, 2));
        EXPECT_EQ(LeftoversBelow(scratch.Path(), true), std::vector<std::string>());
    }
}

#ifndef _WIN32
// A link, a FIFO and a socket stay exactly what they were, and so does
// whatever the link points at.
TEST_F(ArchivePath, LinksFifosAndSocketsAreNeverReplaced) {
    MakeFile(scratch.At("target.zrk"), MakeData(DataKind::kMixed, 50, 3), kTime);
    ASSERT_EQ(symlink(scratch.At("target.zrk").c_str(), scratch.At("link.zrk").c_str()), 0);
    ASSERT_EQ(symlink(scratch.At("nowhere").c_str(), scratch.At("dangling.zrk").c_str()), 0);
    ASSERT_EQ(mkfifo(scratch.At("fifo.zrk").c_str(), 0600), 0);
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = scratch.At("socket.zrk");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Case {
        const char* name;
        PathKind kind;
    } cases[] = {
        {"link.zrk", kPathLink}, {"dangling.zrk", kPathLink}, {"fifo.zrk", kPathDevice}, {"socket.zrk", kPathDevice}};
    for (const Case& c : cases) {
        for (bool update : {false, true}) {
            log.Clear();
            EXPECT_FALSE(Build(scratch.At(c.name), update)) << c.name;
            EXPECT_EQ(log.Count(kEventArchivePathNotFile), 1) << c.name;
            EXPECT_EQ(GetPathKind(scratch.At(c.name)), c.kind) << c.name;
        }
    }
    close(server);
    EXPECT_EQ(ReadWholeFile(scratch.At("target.zrk")), MakeData(DataKind::kMixed, 50, 3));
    EXPECT_EQ(LeftoversBelow(scratch.Path(), true), std::vector<std::string>());
}
// Updating and deleting keep who may read and write the archive; an
// archive that may not be written is never replaced, though its folder
// would let a rename do it.
TEST_F(ArchivePath, ProtectionOfTheArchiveIsKept) {
    const std::string archive = scratch.At("priv.zrk");
    ASSERT_TRUE(Build(archive));
    struct stat facts;
    for (mode_t mode : {0600, 0640, 0604}) {
        ASSERT_EQ(chmod(archive.c_str(), mode), 0);
        MakeFile(scratch.At("src\\g" + std::to_string(mode) + ".txt"), MakeData(DataKind::kMixed, 100, 4), kTime);
        ASSERT_TRUE(Build(archive, true)) << mode;
        ASSERT_EQ(stat(archive.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mode & 07777, mode);
    }
    const Bytes before = ReadWholeFile(archive);
    ASSERT_EQ(chmod(archive.c_str(), 0444), 0);
    MakeFile(scratch.At("src\\h.txt"), MakeData(DataKind::kMixed, 100, 5), kTime);
    for (bool update : {true, false}) {
        log.Clear();
        EXPECT_FALSE(Build(archive, update));
        EXPECT_EQ(log.Count(kEventArchiveReadOnly), 1);
        EXPECT_EQ(ReadWholeFile(archive), before);
        ASSERT_EQ(stat(archive.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mode & 07777, 0444u);
    }
    EXPECT_EQ(LeftoversBelow(scratch.Path(), true), std::vector<std::string>());
}
#else
// Windows keeps the attributes of the archive it replaces.
TEST_F(ArchivePath, AttributesOfTheArchiveAreKept) {
    const std::string archive = scratch.At("a.zrk");
    ASSERT_TRUE(Build(archive));
    ASSERT_TRUE(SetPathAttributes(archive, kAttributeHidden | kAttributeArchive));
    MakeFile(scratch.At("src\\g.txt"), MakeData(DataKind::kMixed, 100, 4), kTime);
    ASSERT_TRUE(Build(archive, true));
    uint32_t attributes = 0;
    ASSERT_TRUE(GetPathAttributes(archive, &attributes));
    EXPECT_NE(attributes & kAttributeHidden, 0u);
    EXPECT_EQ(EntryNames(archive).size(), 2u);
    SetPathAttributes(archive, kAttributeArchive);
}

// A device name exists in every folder, in any case and with any
// extension; the device is never written and no free name is looked for.
TEST_F(ArchivePath, DeviceNamesAreRefusedAtOnce) {
    for (const char* name : {"COM4", "lpt1", "CON", "aux.zrk", "COM2.zrk", "nul. ", "CONIN$", "conout$.zrk", "Prn .txt"}) {
        for (bool update : {false, true}) {
            log.Clear();
            EXPECT_FALSE(Build(scratch.At(name), update)) << name;
            EXPECT_EQ(log.Count(kEventArchivePathNotFile), 1) << name;
        }
    }
    EXPECT_EQ(LeftoversBelow(scratch.Path(), true), std::vector<std::string>());
}
#endif

#ifdef _WIN32
// A device name exists in every folder; the device is never written.
TEST_F(ArchivePath, DeviceNamesAreNeverReplaced) {
    for (const char* name : {"NUL", "nul.zrk"}) {
        log.Clear();
        EXPECT_FALSE(Build(scratch.At(name), true)) << name;
        EXPECT_EQ(log.Count(kEventArchivePathNotFile), 1) << name;
    }
    EXPECT_EQ(LeftoversBelow(scratch.Path(), true), std::vector<std::string>());
}

// Windows renames a read-only file freely; the archive must still stay.
TEST_F(ArchivePath, ReadOnlyArchiveStaysOnWindows) {
    ASSERT_TRUE(Build(scratch.At("a.zrk")));
    const Bytes before = ReadWholeFile(scratch.At("a.zrk"));
    ASSERT_TRUE(SetPathAttributes(scratch.At("a.zrk"), kAttributeReadOnly | kAttributeArchive));
    MakeFile(scratch.At("src\\g.txt"), MakeData(DataKind::kMixed, 100, 4), kTime);
    for (bool update : {false, true}) {
        log.Clear();
        EXPECT_FALSE(Build(scratch.At("a.zrk"), update));
        EXPECT_TRUE(log.Saw(kEventArchiveReadOnly));
        EXPECT_EQ(ReadWholeFile(scratch.At("a.zrk")), before);
        EXPECT_EQ(LeftoversBelow(scratch.Path(), true), std::vector<std::string>());
    }
    SetPathAttributes(scratch.At("a.zrk"), kAttributeArchive);
}
#endif

TEST_F(ArchivePath, FileThatIsNoArchiveIsReplacedOnlyWhenAllowed) {
    const Bytes document = MakeData(DataKind::kMixed, 700, 5);
    MakeFile(scratch.At("notes.zrk"), document, kTime);
    // Updating asks; answer 1 keeps the file.
    log.answers[kEventExistingNotArchive] = 1;
    EXPECT_FALSE(Build(scratch.At("notes.zrk"), true));
    ASSERT_EQ(log.Count(kEventExistingNotArchive), 1);
    EXPECT_EQ(log.texts.back(), scratch.At("notes.zrk"));
    EXPECT_EQ(ReadWholeFile(scratch.At("notes.zrk")), document);
    EXPECT_EQ(LeftoversBelow(scratch.Path(), true), std::vector<std::string>());
    // Answer 0 replaces it.
    log.Clear();
    log.answers[kEventExistingNotArchive] = 0;
    EXPECT_TRUE(Build(scratch.At("notes.zrk"), true));
    EXPECT_EQ(EntryNames(scratch.At("notes.zrk")), std::vector<std::string>{"src\\f.txt"});
    // Without updating (the window program asked before) it is replaced.
    MakeFile(scratch.At("other.zrk"), document, kTime);
    log.Clear();
    EXPECT_TRUE(Build(scratch.At("other.zrk"), false));
    EXPECT_FALSE(log.Saw(kEventExistingNotArchive));
    EXPECT_EQ(EntryNames(scratch.At("other.zrk")).size(), 1u);
    EXPECT_EQ(LeftoversBelow(scratch.Path(), true), std::vector<std::string>());
}

// A temporary is taken for a dead run's only when its name fits, it begins
// as an archive and its lock is free: the process id in its name proves
// nothing (Wine gives every run the same one), and a user's file of a
// similar name is never touched.
TEST_F(ArchivePath, OnlyProvenLeftoversOfEndedRunsAreRemoved) {
    ASSERT_TRUE(Build(scratch.At("model.zrk")));
    const Bytes archiveBytes = ReadWholeFile(scratch.At("model.zrk"));
    const Bytes halfArchive(archiveBytes.begin(), archiveBytes.begin() + archiveBytes.size() / 2);
    const Bytes notes = MakeData(DataKind::kText, 300, 6);
    const std::string dead = scratch.At("a.zrk." + std::to_string(kDeadProcess) + "-0.partial");
    const std::string samePid = scratch.At("a.zrk." + std::to_string(CurrentProcessId()) + "-7.partial");
    const std::string live = scratch.At("a.zrk.12-3.partial");
    const std::string otherArchive = scratch.At("b.zrk." + std::to_string(kDeadProcess) + "-0.partial");
    struct Untouched {
        std::string path;
        Bytes content;
    } untouched[] = {
        {scratch.At("a.zrk.2024-05.partial"), notes},  // a user's file: its name fits
        {scratch.At("a.zrk.7-0.partial"), Bytes()},     // empty: nothing shows it is ours
        {scratch.At("a.zrk.x-0.partial"), halfArchive},
        {scratch.At("a.zrk." + std::to_string(kDeadProcess) + "-0.partial2"), halfArchive},
        {scratch.At("a.zrk.partial"), halfArchive},
        {scratch.At("xa.zrk." + std::to_string(kDeadProcess) + "-0.partial"), halfArchive},
        {otherArchive, halfArchive},
    };
    for (const Untouched& file : untouched) MakeFile(file.path, file.content, kTime);
    MakeFile(dead, halfArchive, kTime);
    MakeFile(samePid, halfArchive, kTime);
    MakeFile(live, halfArchive, kTime);
    // A writer that still lives holds its temporary's lock.
    FileLock writer;
    ASSERT_EQ(writer.TryLock(live, false), kLockTaken);

    ASSERT_TRUE(Build(scratch.At("a.zrk")));
    EXPECT_FALSE(PathExists(dead));
    EXPECT_FALSE(PathExists(samePid));
    EXPECT_EQ(log.Count(kEventStaleTemporaryRemoved), 2);
    for (size_t i = 0; i < log.codes.size(); ++i) {
        if (log.codes[i] == kEventStaleTemporaryRemoved) EXPECT_TRUE(log.texts[i] == dead || log.texts[i] == samePid);
    }
    for (const Untouched& file : untouched) EXPECT_EQ(ReadWholeFile(file.path), file.content) << file.path;
    EXPECT_EQ(log.Count(kEventStaleTemporaryKept), 1);
    EXPECT_EQ(log.TextOf(kEventStaleTemporaryKept), live);
    writer.Release();
    EXPECT_EQ(ReadWholeFile(live), halfArchive);
    log.Clear();
    ASSERT_TRUE(Build(scratch.At("a.zrk")));
    EXPECT_FALSE(PathExists(live));
    EXPECT_EQ(log.TextOf(kEventStaleTemporaryRemoved), live);
}

// One writer per archive: a run that finds the lock held waits or, when
// told so, gives up at once and touches nothing.
TEST_F(ArchivePath, SecondWriterWaitsOrGivesUp) {
    ASSERT_TRUE(Build(scratch.At("a.zrk")));
    const Bytes before = ReadWholeFile(scratch.At("a.zrk"));
    MakeFile(scratch.At("src\\g.txt"), MakeData(DataKind::kMixed, 100, 4), kTime);
    ArchiveWriterLock other;
    ASSERT_EQ(other.TryTake(scratch.At("a.zrk")), kLockTaken);
    log.Clear();
    log.answers[kEventArchiveBusy] = 1;
    EXPECT_FALSE(Build(scratch.At("a.zrk"), true));
    EXPECT_EQ(log.Count(kEventArchiveBusy), 1);
    EXPECT_EQ(log.TextOf(kEventArchiveBusy), LockFileNameFor(scratch.At("a.zrk")));
    EXPECT_FALSE(log.Saw(kEventCompressingFile));
    EXPECT_EQ(ReadWholeFile(scratch.At("a.zrk")), before);

    // Answer 0: it waits until the other lets go, then updates what the
    // other left.
    bool built = false;
    std::thread second([&] { built = BuildWaiting(scratch.At("a.zrk")); });
    while (!waitingSeen.load()) SleepMilliseconds(5);
    EXPECT_EQ(ReadWholeFile(scratch.At("a.zrk")), before);
    other.Release();
    second.join();
    EXPECT_TRUE(built);
    EXPECT_EQ(EntryNames(scratch.At("a.zrk")), (std::vector<std::string>{"src\\f.txt", "src\\g.txt"}));
    // The lock file goes with its last holder.
    EXPECT_FALSE(PathExists(LockFileNameFor(scratch.At("a.zrk"))));
    EXPECT_EQ(LeftoversBelow(scratch.Path(), true), std::vector<std::string>());
}

// A lock file that is not ours (a user's file of that name) is locked but
// neither changed nor removed; one a killed run left is taken over.
TEST_F(ArchivePath, LockFilesOfOthersStay) {
    const std::string lockFile = LockFileNameFor(scratch.At("a.zrk"));
    const Bytes notes = MakeData(DataKind::kText, 50, 3);
    MakeFile(lockFile, notes, kTime);
    ASSERT_TRUE(Build(scratch.At("a.zrk")));
    EXPECT_EQ(ReadWholeFile(lockFile), notes);
    std::remove(lockFile.c_str());
#ifndef _WIN32
    // (Windows reads no file that its holder keeps locked; the Windows
    // program test leaves one by killing zrk.exe.)
    {
        ArchiveWriterLock killed;
        ASSERT_EQ(killed.TryTake(scratch.At("a.zrk")), kLockTaken);
        const Bytes left = ReadWholeFile(lockFile);
        // What a killed holder leaves: the file without its lock.
        MakeFile(scratch.At("copy.lock"), left, kTime);
    }
    std::rename(scratch.At("copy.lock").c_str(), lockFile.c_str());
    ASSERT_TRUE(Build(scratch.At("a.zrk")));
    EXPECT_FALSE(PathExists(lockFile));
#endif
}

// The old archive moved aside by a replacement that was cut off (Windows)
// goes back in place, for a writer and for a reader alike.
TEST_F(ArchivePath, InterruptedReplaceIsRecovered) {
    ASSERT_TRUE(Build(scratch.At("a.zrk")));
    const Bytes old = ReadWholeFile(scratch.At("a.zrk"));
    const std::string aside = scratch.At("a.zrk." + std::to_string(kDeadProcess) + "-0.old");
    const std::string finished = scratch.At("a.zrk." + std::to_string(kDeadProcess) + "-1.partial");
    for (bool reading : {true, false}) {
        log.Clear();
        ASSERT_EQ(std::rename(scratch.At("a.zrk").c_str(), aside.c_str()), 0);
        MakeFile(finished, old, kTime);
        if (reading) {
            ArchiveEngine reader;
            reader.SetCallbacks(LoggingTo(log));
            reader.SetOptions(UnpackOptions(scratch.At("a.zrk")));
            ASSERT_TRUE(reader.Open());
            EXPECT_EQ(reader.Results().entryNames, std::vector<std::string>{"src\\f.txt"});
            std::remove(finished.c_str());
        } else {
            MakeFile(scratch.At("src\\g.txt"), MakeData(DataKind::kMixed, 100, 4), kTime);
            ASSERT_TRUE(Build(scratch.At("a.zrk"), true));
            EXPECT_EQ(EntryNames(scratch.At("a.zrk")), (std::vector<std::string>{"src\\f.txt", "src\\g.txt"}));
            EXPECT_EQ(log.TextOf(kEventStaleTemporaryRemoved), finished);
        }
        ASSERT_EQ(log.Count(kEventArchiveRestored), 1);
        EXPECT_EQ(log.TextOf(kEventArchiveRestored), scratch.At("a.zrk"));
        EXPECT_FALSE(PathExists(aside));
        EXPECT_EQ(LeftoversBelow(scratch.Path(), true), std::vector<std::string>());
    }
    // A user's file of that name that is no archive never takes its place.
    std::remove(scratch.At("a.zrk").c_str());
    MakeFile(aside, MakeData(DataKind::kText, 50, 3), kTime);
    log.Clear();
    ArchiveEngine reader;
    reader.SetCallbacks(LoggingTo(log));
    reader.SetOptions(UnpackOptions(scratch.At("a.zrk")));
    EXPECT_FALSE(reader.Open());
    EXPECT_FALSE(log.Saw(kEventArchiveRestored));
    EXPECT_TRUE(PathExists(aside));
    std::remove(aside.c_str());
}

// Something that begins as an archive but cannot be opened may be the only
// copy of a backup: updating never replaces it, whatever the answer.
TEST_F(ArchivePath, DamagedArchiveIsNeverReplaced) {
    ASSERT_TRUE(Build(scratch.At("a.zrk")));
    Bytes cut = ReadWholeFile(scratch.At("a.zrk"));
    cut.resize(cut.size() / 2);
    ASSERT_TRUE(WriteWholeFile(scratch.At("a.zrk"), cut));
    log.answers[kEventExistingNotArchive] = 0;
    EXPECT_FALSE(Build(scratch.At("a.zrk"), true));
    EXPECT_EQ(log.Count(kEventExistingArchiveDamaged), 1);
    EXPECT_FALSE(log.Saw(kEventExistingNotArchive));
    EXPECT_EQ(ReadWholeFile(scratch.At("a.zrk")), cut);
    EXPECT_EQ(LeftoversBelow(scratch.Path(), true), std::vector<std::string>());
}

// A name that fits the file system keeps fitting with the temporary's
// suffix behind it: a shorter temporary name is used; the sweep and the
// walk know it as well.
TEST_F(ArchivePath, LongArchiveNamesCanBeWritten) {
#ifdef _WIN32
    // The ANSI calls take 259 characters in all.
    const size_t length = 258 - scratch.Path().size() - 1;
#else
    const size_t length = 249;
#endif
    const std::string name = scratch.At(std::string(length - 4, 'n') + ".zrk");
    ASSERT_TRUE(Build(name));
    EXPECT_EQ(EntryNames(name), std::vector<std::string>{"src\\f.txt"});
    EXPECT_NE(TemporaryNameFor(name).find('~'), std::string::npos);
    EXPECT_TRUE(IsWorkFileOf(TemporaryNameFor(name), name));
    MakeFile(scratch.At("src\\g.txt"), MakeData(DataKind::kMixed, 100, 4), kTime);
    ASSERT_TRUE(Build(name, true));
    EXPECT_EQ(EntryNames(name).size(), 2u);
    EXPECT_EQ(LeftoversBelow(scratch.Path(), true), std::vector<std::string>());
}

// A file beside the archive that cannot be created fails the build with
// the write failure, naming that file and why.
TEST_F(ArchivePath, WorkFileThatCannotBeCreatedSaysWhy) {
    ArchiveEngine writer;
    EngineOptions writerOptions = PackOptions(scratch.At("missing\\a.zrk"), {scratch.At("src")});
    ASSERT_TRUE(ReadyEngine(writer, writerOptions, log));
    EXPECT_FALSE(writer.Build());
    EXPECT_EQ(log.Count(kEventArchiveWriteFailed), 1);
    EXPECT_EQ(writer.Results().workFilePath, LockFileNameFor(scratch.At("missing\\a.zrk")));
    EXPECT_EQ(writer.Results().workFileFailure, kFileFailureNotFound);
    writerOptions.archivePath = scratch.At("a.zrk");
    writer.SetOptions(writerOptions);
    EXPECT_TRUE(writer.Build());
    EXPECT_TRUE(writer.Results().workFilePath.empty());
}

TEST_F(ArchivePath, ArchiveIsNeverPackedIntoItself) {
    // The archive sits in the folder being packed; then it is named itself.
    MakeFile(scratch.At("src\\g.txt"), MakeData(DataKind::kMixed, 4000, 7), kTime);
    for (bool update : {false, true}) {
        const std::string archive = scratch.At("src\\in.zrk");
        std::filesystem::remove(archive);
        ASSERT_TRUE(Build(archive, update));
        log.Clear();
        ASSERT_TRUE(Build(archive, update));
        EXPECT_EQ(log.Count(kEventSourceIsArchive), 1);
        EXPECT_EQ(EntryNames(archive), (std::vector<std::string>{"src\\f.txt", "src\\g.txt"}));
    }
    // Named as the only source of an update, there is nothing to add.
    sources = {scratch.At("src\\in.zrk")};
    const Bytes before = ReadWholeFile(scratch.At("src\\in.zrk"));
    log.Clear();
    EXPECT_TRUE(Build(scratch.At("src\\in.zrk"), true));
    EXPECT_EQ(log.Count(kEventSourceIsArchive), 1);
    EXPECT_EQ(ReadWholeFile(scratch.At("src\\in.zrk")), before);
    // Another run's unfinished copy in the packed folder is left out too.
    sources.clear();
    MakeFile(scratch.At("src\\in.zrk." + std::to_string(CurrentProcessId()) + "-9.partial"),
             MakeData(DataKind::kMixed, 20, 8), kTime);
    log.Clear();
    ASSERT_TRUE(Build(scratch.At("src\\in.zrk"), true));
    EXPECT_EQ(log.Count(kEventSourceIsArchive), 2);
    EXPECT_EQ(EntryNames(scratch.At("src\\in.zrk")).size(), 2u);
}
