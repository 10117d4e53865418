// What Build does with what already stands at the archive path: only a
// regular file (or nothing) is ever replaced; leftovers of killed runs are
// cleared; the archive is never packed into itself.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/engine_setup.h"
#include "archive_test_support.h"
#include "platform/file_info.h"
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

class ArchivePath : public ::testing::Test {
protected:
    void SetUp() override { MakeFile(scratch.At("src\\f.txt"), MakeData(DataKind::kMixed, 3000, 1), kTime); }
    bool Build(const std::string& archive, bool update = false, int level = 1) {
        ArchiveEngine writer;
        EXPECT_TRUE(writer.AllocateBuffers());
        AttachLog(writer, log);
        SetEngineLevel(writer, level);
        writer.updateExisting = update;
        writer.SetArchivePath(archive);
        for (const std::string& source : sources) writer.sources.push_back(source);
        if (sources.empty()) writer.sources.push_back(scratch.At("src"));
        return writer.Build();
    }
    std::vector<std::string> EntryNames(const std::string& archive) {
        ArchiveEngine reader;
        reader.SetArchivePath(archive);
        EXPECT_TRUE(reader.Open()) << archive;
        return reader.entryNames;
    }
    // Nothing in the scratch folder carries a temporary or aside name.
    void ExpectNoLeftovers() {
        for (const std::string& item : ListEverything(scratch.Path())) {
            EXPECT_EQ(item.find(".partial"), std::string::npos) << item;
            EXPECT_EQ(item.find(".old"), std::string::npos) << item;
        }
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
        ExpectNoLeftovers();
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
    ExpectNoLeftovers();
}
#else
// A device name exists in every folder; the device is never written.
TEST_F(ArchivePath, DeviceNamesAreNeverReplaced) {
    for (const char* name : {"NUL", "nul.zrk"}) {
        log.Clear();
        EXPECT_FALSE(Build(scratch.At(name), true)) << name;
        EXPECT_EQ(log.Count(kEventArchivePathNotFile), 1) << name;
    }
    ExpectNoLeftovers();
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
        EXPECT_TRUE(log.Saw(kEventArchiveWriteFailed));
        EXPECT_EQ(ReadWholeFile(scratch.At("a.zrk")), before);
        ExpectNoLeftovers();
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
    ExpectNoLeftovers();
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
    ExpectNoLeftovers();
}

TEST_F(ArchivePath, LeftoversOfRunsThatEndedAreRemoved) {
    const std::string dead = scratch.At("a.zrk." + std::to_string(kDeadProcess) + "-0.partial");
    const std::string own = scratch.At("a.zrk." + std::to_string(CurrentProcessId()) + "-7.partial");
    const std::string otherArchive = scratch.At("b.zrk." + std::to_string(kDeadProcess) + "-0.partial");
    const std::vector<std::string> lookalikes = {
        scratch.At("a.zrk.x-0.partial"), scratch.At("a.zrk." + std::to_string(kDeadProcess) + "-0.partial2"),
        scratch.At("a.zrk.partial"), scratch.At("xa.zrk." + std::to_string(kDeadProcess) + "-0.partial")};
    for (const std::string& path : lookalikes) MakeFile(path, MakeData(DataKind::kMixed, 5, 6), kTime);
    MakeFile(dead, MakeData(DataKind::kMixed, 5, 6), kTime);
    MakeFile(own, MakeData(DataKind::kMixed, 5, 6), kTime);
    MakeFile(otherArchive, MakeData(DataKind::kMixed, 5, 6), kTime);
#ifndef _WIN32
    // The parent of this test runs for as long as the test does.
    const std::string live = scratch.At("a.zrk." + std::to_string(getppid()) + "-0.partial");
    MakeFile(live, MakeData(DataKind::kMixed, 5, 6), kTime);
#endif
    ASSERT_TRUE(Build(scratch.At("a.zrk")));
    EXPECT_FALSE(PathExists(dead));
    ASSERT_EQ(log.Count(kEventStaleTemporaryRemoved), 1);
    for (size_t i = 0; i < log.codes.size(); ++i) {
        if (log.codes[i] == kEventStaleTemporaryRemoved) EXPECT_EQ(log.texts[i], dead);
    }
    // This process's own files and other archives' files are not this
    // run's business; look-alike names are not temporary names at all.
    EXPECT_TRUE(PathExists(own));
    EXPECT_TRUE(PathExists(otherArchive));
    for (const std::string& path : lookalikes) EXPECT_TRUE(PathExists(path)) << path;
#ifndef _WIN32
    EXPECT_TRUE(PathExists(live));
    ASSERT_EQ(log.Count(kEventStaleTemporaryKept), 1);
    for (size_t i = 0; i < log.codes.size(); ++i) {
        if (log.codes[i] == kEventStaleTemporaryKept) EXPECT_EQ(log.texts[i], live);
    }
#else
    EXPECT_FALSE(log.Saw(kEventStaleTemporaryKept));
#endif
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
