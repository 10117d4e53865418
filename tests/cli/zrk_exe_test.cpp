// zrk.exe as scripts on Windows run it, through the command interpreter:
// chosen entries with wildcards (a double-byte name among them), one file to
// standard output, the listing for programs, the version and its resource,
// and the empty key file; writing an archive: one writer at a time, killed
// runs' leftovers, damaged archives, device names, an interrupted replace;
// an unpack killed over an old file.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "archive_test_support.h"
#include "platform/file_info.h"
#include "platform/file_lock.h"
#include "name_cases.h"
#include "platform/paths.h"

class ZrkExe : public ::testing::Test {
protected:
    // The program's path as Windows sees it (drive Z: is the root under Wine).
    static std::string Program() {
        std::string path = ZRK_EXE;
        if (!path.empty() && path[0] == '/') path = "Z:" + path;
        for (char& c : path) {
            if (c == '/') c = '\\';
        }
        return path;
    }
    // Runs zrk.exe in the scratch folder; its standard output goes to
    // out.txt (or `outFile`), standard error to err.txt. The exit status.
    int Zrk(const std::string& arguments, const std::string& outFile = "out.txt") {
        const std::string command = "cd /d \"" + scratch.Path() + "\" && \"" + Program() + "\" " +
                                    arguments + " > " + outFile + " 2> err.txt < nul";
        return std::system(command.c_str());
    }
    // Creates the folders above the file too.
    void Put(const std::string& name, const std::string& content) {
        MakeFile(scratch.At(name), Bytes(content.begin(), content.end()), 130000000000000000ull);
    }
    std::string Text(const std::string& name) {
        const Bytes bytes = ReadWholeFile(scratch.At(name));
        return std::string(bytes.begin(), bytes.end());
    }
    ScratchFolder scratch;
};

TEST_F(ZrkExe, NamesAndWildcardsChooseEntries) {
    // 表 (0x95 0x5C): its second byte is the separator's.
    const std::string doubleByte = "\x95\x5C.txt";
    Put("t\\ab.txt", std::string("a"));
    Put("t\\sub\\b.c", std::string("b"));
    Put("t\\" + doubleByte, std::string("double-byte"));
    for (const std::string level : {"1", "2"}) {
        ASSERT_EQ(Zrk("a -" + level + " c" + level + ".zrk t"), 0) << Text("err.txt");
        const std::string archive = " c" + level + ".zrk";
        ASSERT_EQ(Zrk("x" + archive + " -o q" + level + " \"t\\?.txt\""), 0) << Text("err.txt");
        EXPECT_TRUE(PathExists(scratch.At("q" + level + "\\t\\" + doubleByte)));
        EXPECT_FALSE(PathExists(scratch.At("q" + level + "\\t\\ab.txt")));  // "?" is one character
        ASSERT_EQ(Zrk("x" + archive + " -o s" + level + " \"t/*\" -x t\\*.txt"), 0) << Text("err.txt");
        EXPECT_TRUE(PathExists(scratch.At("s" + level + "\\t\\sub\\b.c")));
        EXPECT_FALSE(PathExists(scratch.At("s" + level + "\\t\\ab.txt")));
        EXPECT_EQ(Zrk("t" + archive + " nothing"), 1);
        EXPECT_NE(Text("err.txt").find("'nothing'"), std::string::npos) << Text("err.txt");
    }
}

TEST_F(ZrkExe, OneFileToStandardOutputInBinary) {
    const std::string bytes = std::string("line\r\nline\n\x1A\0end", 16);
    Put("t\\data.bin", bytes);
    Put("t\\other.txt", std::string("other"));
    ASSERT_EQ(Zrk("a s.zrk t"), 0);
    ASSERT_EQ(Zrk("x -so s.zrk t\\data.bin", "data.out"), 0) << Text("err.txt");
    EXPECT_EQ(Text("data.out"), bytes);
}

TEST_F(ZrkExe, ListingForProgramsAndVersion) {
    Put("t\\a.txt", std::string("abc"));
    ASSERT_EQ(Zrk("a l.zrk t"), 0);
    ASSERT_EQ(Zrk("l -slt l.zrk"), 0);
    const std::string listing = Text("out.txt");
    EXPECT_NE(listing.find("Type = zrk"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Path = t\\a.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Size = 3"), std::string::npos) << listing;

    ASSERT_EQ(Zrk("--version"), 0);
    EXPECT_EQ(Text("out.txt").find("zrk " ZRK_VERSION_TEXT " "), 0u) << Text("out.txt");
    // The version record, as Explorer's properties show it.
    const std::string program = Program();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(program.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::string record(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoA(program.c_str(), 0, size, &record[0]));
    char* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(&record[0], "\\StringFileInfo\\040904b0\\ProductVersion",
                               reinterpret_cast<void**>(&value), &length));
    EXPECT_STREQ(value, ZRK_VERSION_TEXT);
}

TEST_F(ZrkExe, EmptyKeyFileIsRefusedForPacking) {
    Put("t\\a.txt", std::string("abc"));
    Put("empty.key", std::string());
    EXPECT_EQ(Zrk("a -k empty.key k.zrk t"), 2);
    EXPECT_NE(Text("err.txt").find("is empty"), std::string::npos) << Text("err.txt");
    EXPECT_FALSE(PathExists(scratch.At("k.zrk")));
}

// zrk.exe started without the command interpreter, its output in a file of
// the scratch folder, so that a test can wait for it, stop it or kill it.
class ZrkProcess {
public:
    ZrkProcess(const std::string& program, const std::string& folder, const std::string& arguments,
               const std::string& log) {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        output_ = CreateFileA((folder + "\\" + log).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = output_;
        startup.hStdError = output_;
        std::string command = "\"" + program + "\" " + arguments;
        PROCESS_INFORMATION started = {};
        if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup,
                           &started)) {
            process_ = started.hProcess;
            CloseHandle(started.hThread);
        }
        // The child has its own handle.
        CloseHandle(output_);
        output_ = INVALID_HANDLE_VALUE;
    }
    ~ZrkProcess() {
        if (process_ != nullptr) {
            TerminateProcess(process_, 3);
            WaitForSingleObject(process_, INFINITE);
            CloseHandle(process_);
        }
        if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
    }
    bool Started() const { return process_ != nullptr; }
    // The exit status, or -1 when the process has not ended within the bound.
    int Wait(DWORD milliseconds = 120000) {
        if (process_ == nullptr || WaitForSingleObject(process_, milliseconds) != WAIT_OBJECT_0) return -1;
        DWORD status = 0;
        GetExitCodeProcess(process_, &status);
        return static_cast<int>(status);
    }
    void Kill() {
        TerminateProcess(process_, 9);
        WaitForSingleObject(process_, INFINITE);
    }

private:
    HANDLE process_ = nullptr;
    HANDLE output_ = INVALID_HANDLE_VALUE;
};

class ZrkExeWriting : public ZrkExe {
protected:
    // Waits for `done` within a generous bound.
    template <typename Condition>
    static bool WaitFor(Condition done) {
        for (int i = 0; i < 12000; ++i) {
            if (done()) return true;
            Sleep(10);
        }
        return false;
    }
    // A temporary file of `archive` in the scratch folder, or empty.
    std::string TemporaryOf(const std::string& archive) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(scratch.At(archive + ".*.partial").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return std::string();
        std::string name;
        do {
            const std::string candidate = found.cFileName;
            if (candidate.find("2024-05") == std::string::npos) name = candidate;
        } while (name.empty() && FindNextFileA(search, &found));
        FindClose(search);
        return name;
    }
    Bytes Pseudorandom(size_t length, uint32_t seed) { return MakeData(DataKind::kRandom, length, seed); }
    // A log that a running zrk.exe may still be writing.
    std::string Log(const std::string& name) {
        HANDLE file = CreateFileA(scratch.At(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return std::string();
        std::string text;
        char piece[4096];
        DWORD got = 0;
        while (ReadFile(file, piece, sizeof piece, &got, nullptr) && got > 0) text.append(piece, got);
        CloseHandle(file);
        return text;
    }
};

// One writer per archive under Wine too, where every run has the same
// process id: a run that finds the lock held waits (or with --no-wait
// fails at once), and two updates at once both land.
TEST_F(ZrkExeWriting, OneWriterPerArchive) {
    Put("tree\\t.txt", "tree");
    Put("a.txt", "a");
    Put("b.txt", "b");
    MakeFile(scratch.At("big\\data.bin"), Pseudorandom(1500000, 2), 130000000000000000ull);
    ASSERT_EQ(Zrk("a c.zrk tree"), 0) << Text("err.txt");
    const Bytes before = ReadWholeFile(scratch.At("c.zrk"));
    {
        FileLock other;
        ASSERT_EQ(other.TryLock(scratch.At("c.zrk.lock"), true), kLockTaken);
        EXPECT_EQ(Zrk("a --no-wait c.zrk b.txt"), 2);
        EXPECT_NE(Text("err.txt").find("another run is writing"), std::string::npos) << Text("err.txt");
        ZrkProcess waiting(Program(), scratch.Path(), "a c.zrk b.txt", "waiting.log");
        ASSERT_TRUE(waiting.Started());
        ASSERT_TRUE(WaitFor([&] { return Log("waiting.log").find("waiting for another run") != std::string::npos; }))
            << Log("waiting.log");
        EXPECT_EQ(ReadWholeFile(scratch.At("c.zrk")), before);
        other.RemoveAndRelease();
        EXPECT_EQ(waiting.Wait(), 0) << Log("waiting.log");
    }
    ASSERT_EQ(Zrk("l c.zrk"), 0);
    EXPECT_NE(Text("out.txt").find("b.txt"), std::string::npos) << Text("out.txt");
    for (int round = 0; round < 5; ++round) {
        RemoveFile(scratch.At("c.zrk"));
        ASSERT_EQ(Zrk("a c.zrk tree"), 0) << Text("err.txt");
        ZrkProcess first(Program(), scratch.Path(), "a -j 1 c.zrk big a.txt", "first.log");
        ASSERT_TRUE(first.Started());
        WaitFor([&] { return PathExists(scratch.At("c.zrk.lock")); });
        EXPECT_EQ(Zrk("a c.zrk b.txt"), 0) << Text("err.txt");
        EXPECT_EQ(first.Wait(), 0) << Log("first.log");
        ASSERT_EQ(Zrk("l c.zrk"), 0);
        for (const char* name : {"tree\\t.txt", "big\\data.bin", "a.txt", "b.txt"}) {
            EXPECT_NE(Text("out.txt").find(name), std::string::npos) << round << " " << name << Text("out.txt");
        }
        EXPECT_FALSE(PathExists(scratch.At("c.zrk.lock")));
    }
}

// A killed run's temporary is removed by the next run although every run
// has the same process id; a user's file of a similar name stays.
TEST_F(ZrkExeWriting, KilledRunsLeftoversGoUsersFilesStay) {
    Put("f.txt", "data");
    Put("k.zrk.2024-05.partial", "notes");
    MakeFile(scratch.At("big\\data.bin"), Pseudorandom(6000000, 1), 130000000000000000ull);
    std::string left;
    {
        ZrkProcess writer(Program(), scratch.Path(), "a -j 1 k.zrk big", "killed.log");
        ASSERT_TRUE(writer.Started());
        ASSERT_TRUE(WaitFor([&] {
            left = TemporaryOf("k.zrk");
            return !left.empty() && Log(left).size() > 100000;
        })) << Log("killed.log");
        writer.Kill();
    }
    ASSERT_TRUE(PathExists(scratch.At(left)));
    ASSERT_EQ(Zrk("a k.zrk f.txt"), 0) << Text("err.txt");
    EXPECT_NE(Text("err.txt").find("removed"), std::string::npos) << Text("err.txt");
    EXPECT_FALSE(PathExists(scratch.At(left)));
    EXPECT_EQ(Text("k.zrk.2024-05.partial"), "notes");
    EXPECT_EQ(Text("err.txt").find("2024-05"), std::string::npos) << Text("err.txt");
    // The killed run's lock file is taken over and goes as well.
    EXPECT_FALSE(PathExists(scratch.At("k.zrk.lock")));
}

// An unpack killed while it writes a file over an old one: the old file is
// untouched, only the temporary is left, and the next unpack of the file
// removes it; a user's file of a name like it stays.
TEST_F(ZrkExeWriting, AKilledUnpackLeavesTheOldFileAndTheNextRemovesItsTemporary) {
    const Bytes content = MakeData(DataKind::kMixed, 40000000, 6);
    MakeFile(scratch.At("src\\big.txt"), content, 130000000000000000ull);
    ASSERT_EQ(Zrk("a k.zrk src"), 0) << Text("err.txt");
    Put("out\\src\\big.txt", "the old file");
    Put("out\\src\\big.txt.2024-05.partial", "notes");
    std::string left;
    {
        ZrkProcess unpacker(Program(), scratch.Path(), "x -y -j 1 -o out k.zrk", "killed.log");
        ASSERT_TRUE(unpacker.Started());
        ASSERT_TRUE(WaitFor([&] {
            const std::string name = TemporaryOf("out\\src\\big.txt");
            left = name.empty() ? name : "out\\src\\" + name;
            return !left.empty() && !Log(left).empty();
        })) << Log("killed.log");
        unpacker.Kill();
    }
    EXPECT_EQ(Text("out\\src\\big.txt"), "the old file");
    ASSERT_TRUE(PathExists(scratch.At(left)));
    EXPECT_LT(ReadWholeFile(scratch.At(left)).size(), content.size());
    ASSERT_EQ(Zrk("x -y -o out k.zrk"), 0) << Text("err.txt");
    EXPECT_NE(Text("err.txt").find("removed"), std::string::npos) << Text("err.txt");
    EXPECT_FALSE(PathExists(scratch.At(left)));
    EXPECT_TRUE(ReadWholeFile(scratch.At("out\\src\\big.txt")) == content);
    EXPECT_EQ(Text("out\\src\\big.txt.2024-05.partial"), "notes");
    EXPECT_TRUE(TemporaryOf("out\\src\\big.txt").empty());
}

// Something that begins as an archive but is cut short is never replaced.
TEST_F(ZrkExeWriting, DamagedArchiveIsNeverReplaced) {
    Put("lib\\a.txt", "a");
    MakeFile(scratch.At("lib\\big.bin"), Pseudorandom(20000, 3), 130000000000000000ull);
    ASSERT_EQ(Zrk("a day.zrk lib"), 0);
    Bytes cut = ReadWholeFile(scratch.At("day.zrk"));
    cut.resize(5000);
    MakeFile(scratch.At("t.zrk"), cut, 130000000000000000ull);
    EXPECT_EQ(Zrk("a -y t.zrk lib\\a.txt"), 2);
    EXPECT_NE(Text("err.txt").find("is a damaged archive"), std::string::npos) << Text("err.txt");
    EXPECT_EQ(ReadWholeFile(scratch.At("t.zrk")), cut);
}

// Device names in any case, with any extension and trailing dots or
// spaces, are refused at once.
TEST_F(ZrkExeWriting, DeviceNamesAreRefusedAtOnce) {
    Put("f.txt", "data");
    for (const char* name : {"COM4", "LPT1", "CON", "aux.zrk", "COM2.zrk", "nul.", "CONIN$", "conout$"}) {
        ZrkProcess run(Program(), scratch.Path(), std::string("a -y ") + name + " f.txt", "device.log");
        ASSERT_TRUE(run.Started());
        EXPECT_EQ(run.Wait(), 2) << name << Log("device.log");
        EXPECT_NE(Log("device.log").find("is a device"), std::string::npos) << name << Log("device.log");
    }
}

// The old archive that an interrupted replacement moved aside is put back
// by the next run that opens or writes it.
TEST_F(ZrkExeWriting, ArchiveMovedAsideIsPutBack) {
    Put("s\\a.txt", "a");
    Put("b.txt", "b");
    ASSERT_EQ(Zrk("a u.zrk s"), 0);
    for (const char* command : {"l u.zrk", "a u.zrk b.txt"}) {
        ASSERT_TRUE(MoveFileA(scratch.At("u.zrk").c_str(), scratch.At("u.zrk.32-0.old").c_str()));
        Put("u.zrk.32-1.partial", "finished, but never put in place");
        EXPECT_EQ(Zrk(command), 0) << Text("err.txt");
        EXPECT_NE(Text("err.txt").find("back from"), std::string::npos) << Text("err.txt");
        EXPECT_FALSE(PathExists(scratch.At("u.zrk.32-0.old")));
        RemoveFile(scratch.At("u.zrk.32-1.partial"));
    }
    ASSERT_EQ(Zrk("l u.zrk"), 0);
    EXPECT_NE(Text("out.txt").find("s\\a.txt"), std::string::npos) << Text("out.txt");
    EXPECT_NE(Text("out.txt").find("b.txt"), std::string::npos) << Text("out.txt");
}

// zrk.exe names files in the system's ANSI code page and can use no other:
// any other --codepage is refused, naming the one it uses; that one is
// taken.
TEST_F(ZrkExe, OnlyTheAnsiCodePageIsTaken) {
    Put("t\\a.txt", std::string("abc"));
    const std::string ansi = std::to_string(GetACP());
    for (const std::string other : {"1", "437", "65001"}) {
        if (other == ansi) continue;
        EXPECT_EQ(Zrk("a --codepage " + other + " c.zrk t"), 2) << other;
        EXPECT_NE(Text("err.txt").find("zrk: error: --codepage " + other + " cannot be used: zrk.exe reads and writes "
                                       "names in the system's ANSI code page, " + ansi),
                  std::string::npos)
            << Text("err.txt");
        EXPECT_FALSE(PathExists(scratch.At("c.zrk")));
    }
    EXPECT_EQ(Zrk("a --codepage=" + ansi + " c.zrk t"), 0) << Text("err.txt");
}

// The table of names that land on one path, through zrk.exe: every other
// entry is written, each refused one is named with its cause, exit 2.
TEST_F(ZrkExe, EntriesThatCannotBeWrittenAreNamedAndTheRestUnpacked) {
    int run = 0;
    for (const NameCase& c : NameCases()) {
        for (const NameCaseLevel& level : kNameCaseLevels) {
            SCOPED_TRACE(std::string(c.title) + ", " + level.name);
            const std::vector<FixtureEntry> entries = NameCaseEntries(c);
            ASSERT_TRUE(WriteWholeFile(scratch.At("c.zrk"), NameCaseArchive(entries, level)));
            const std::string out = "o" + std::to_string(run++);
            for (const std::string& folder : c.foldersBefore) {
                ASSERT_TRUE(CreateDirectoryChain(scratch.At(out + "\\" + folder)));
            }
            EXPECT_EQ(Zrk("x -y -o " + out + " c.zrk"), AnyRefusedHere(c) ? 2 : 0) << Text("err.txt");
            const std::string errors = Text("err.txt");
            size_t refused = 0;
            for (size_t i = 0; i < c.entries.size(); ++i) {
                const std::string& name = c.entries[i].name;
                if (RefusedHere(c.entries[i].outcome)) {
                    ++refused;
                    EXPECT_NE(errors.find("cannot unpack '" + out + "\\" + name + "': "), std::string::npos)
                        << name << "\n" << errors;
                } else if (!c.entries[i].folder) {
                    EXPECT_TRUE(ReadWholeFile(scratch.At(out + "\\" + name)) == entries[i].content) << name;
                }
            }
            size_t named = 0;
            for (size_t at = 0; (at = errors.find("cannot unpack '", at)) != std::string::npos; ++at) ++named;
            EXPECT_EQ(named, refused) << errors;
        }
    }
}

// The packing table through zrk.exe: a file and a folder of one path
// (either order) and names that differ only in case are packed once, the
// second left out and named with the input it meets, exit 1; every file
// packed comes back intact.
TEST_F(ZrkExe, InputsThatUnpackToOnePathAreNamed) {
    for (const PackingNameFile& file : PackingNameFiles()) Put(file.path, file.content);
    int n = 0;
    for (const PackingNameCase& c : PackingNameCases()) {
        SCOPED_TRACE(c.title);
        const std::string archive = "p" + std::to_string(n++) + ".zrk";
        // Absolute inputs are stored from their last part.
        std::string inputs;
        for (const std::string& input : c.inputs) inputs += " \"" + scratch.At(input) + "\"";
        EXPECT_EQ(Zrk("a " + archive + inputs), 1) << Text("err.txt");
        const std::string named = c.leftOut != nullptr ? "left out '" + std::string(c.leftOut) + "': " + c.reason
                                                       : "packed '" + std::string(c.warned) + "', but " + c.reason;
        EXPECT_NE(Text("err.txt").find(named + scratch.At(c.other) + "'"), std::string::npos) << Text("err.txt");
        const std::string out = "out-" + archive;
        ASSERT_EQ(Zrk("x " + archive + " -o " + out), 0) << Text("err.txt");
        EXPECT_EQ(ReadTree(scratch.At(out)), PackedTree(c));
    }
}
