// zrk as people script it: pack a folder, list, test and unpack it again,
// and the exit codes and messages of what goes wrong.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "file_contents.h"
#include "name_cases.h"
#include "platform/stored_names.h"

namespace fs = std::filesystem;

// What one run left behind: tests compare its status with 0 (done), 1 (done, with warnings) or 2
// (error), and search its text.
struct ZrkRun {
    // The exit code of the shell command, which is that of zrk as the last program in it; -1 when
    // the shell itself did not end by exiting.
    int status;
    std::string output;  // standard output and error together
};

// A plain search for bytes, case included. It lets expectations read as sentences; callers add the
// whole output to the failure message, since a bare false would say nothing.
static bool Mentions(const ZrkRun& run, const std::string& part) {
    return run.output.find(part) != std::string::npos;
}

class ZrkProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root = fs::temp_directory_path() / ("zrk-cli-test-" + std::to_string(random()));
        fs::create_directories(root);
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(root, error);
    }
    // Runs zrk in `folder` (below root), with `input` on its standard input,
    // behind `wrapper` (a command that runs the program it is given).
    // Standard output and error both go to the run's output, or standard
    // output alone to `outFile` (below root) when one is named.
    ZrkRun Zrk(const std::string& arguments, const std::string& input = "", const std::string& folder = "",
               const std::string& wrapper = "", const std::string& outFile = "") {
        const std::string log = (root / "zrk.log").string();
        std::string command = "cd '" + (root / folder).string() + "' && ";
        if (!input.empty()) command += "printf '" + input + "' | ";
        command += wrapper + std::string(" '") + ZRK_PROGRAM + "' " + arguments;
        if (outFile.empty()) {
            command += " > '" + log + "' 2>&1";
        } else {
            command += " > '" + (root / outFile).string() + "' 2> '" + log + "'";
        }
        if (input.empty()) command += " < /dev/null";
        const int raw = std::system(command.c_str());
        ZrkRun run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.output = ReadWholeFileText(log);
        return run;
    }
    // Runs zrk in root bound by file permissions as any user is: root
    // gives up the two capabilities that let it read every file and folder.
    ZrkRun ZrkBoundByPermissions(const std::string& arguments) {
        const char* withoutOverride = "setpriv --bounding-set -dac_override,-dac_read_search";
        return Zrk(arguments, "", "", geteuid() == 0 ? withoutOverride : "");
    }
    // Runs zrk, which must fail (exit status 2) and say `text`; the run,
    // for further checks.
    ZrkRun ExpectFailure(const std::string& arguments, const std::string& text) {
        ZrkRun run = Zrk(arguments);
        EXPECT_EQ(run.status, 2) << arguments << ": " << run.output;
        EXPECT_TRUE(Mentions(run, text)) << arguments << " does not say \"" << text << "\": " << run.output;
        return run;
    }
    // The stored paths `zrk l -slt` lists for `archive` (below root), in
    // its order, without the archive's own path.
    std::vector<std::string> StoredPaths(const std::string& archive) {
        const ZrkRun listed = Zrk("l -slt '" + archive + "'");
        std::vector<std::string> stored;
        std::istringstream lines(listed.output);
        bool first = true;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("Path = ", 0) != 0) continue;
            if (!first) stored.push_back(line.substr(7));
            first = false;
        }
        return stored;
    }
    void FlipByte(const std::string& relative, uint64_t position) {
        std::fstream file(root / relative, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(static_cast<std::streamoff>(position));
        const char byte = static_cast<char>(file.get());
        file.seekp(static_cast<std::streamoff>(position));
        file.put(static_cast<char>(byte ^ 0x5A));
    }
    uint64_t HeaderOffset(const std::string& relative) {
        std::string bytes = Read(relative).substr(8, 8);
        uint64_t offset = 0;
        for (int i = 7; i >= 0; --i) offset = offset << 8 | static_cast<uint8_t>(bytes[i]);
        return offset;
    }
    void Write(const std::string& relative, const std::string& content) {
        WriteWholeFileMakingFolders((root / relative).string(), content);
    }
    std::string Read(const std::string& relative) { return ReadWholeFileText((root / relative).string()); }
    // Starts zrk in root without waiting; its output goes to `log` (below
    // root). The process id, for waitpid.
    pid_t StartZrk(const std::string& arguments, const std::string& log) {
        const std::string command = "cd '" + root.string() + "' && exec '" + ZRK_PROGRAM + "' " + arguments +
                                    " > '" + (root / log).string() + "' 2>&1 < /dev/null";
        const pid_t child = fork();
        if (child == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return child;
    }
    // Starts zrk with `arguments` in root and kills it once the temporary
    // of `target` (below root) holds more than `bytes` bytes: the path of
    // the temporary it left, empty when none grew that far.
    std::string KillWhenTemporaryPasses(const std::string& arguments, const std::string& target, uintmax_t bytes) {
        const pid_t run = StartZrk(arguments, "killed.log");
        const bool grew = WaitFor([&] {
            const std::string name = TemporaryOf(target);
            std::error_code error;
            return !name.empty() && fs::file_size(root / name, error) > bytes;
        });
        EXPECT_TRUE(grew) << Read("killed.log");
        const std::string left = grew ? TemporaryOf(target) : std::string();
        kill(run, SIGKILL);
        waitpid(run, nullptr, 0);
        return left;
    }
    // Waits for `done` within a generous bound; false when it never came.
    template <typename Condition>
    bool WaitFor(Condition done) {
        for (int i = 0; i < 60000; ++i) {
            if (done()) return true;
            usleep(1000);
        }
        return false;
    }
    // The path (below root) of a temporary file of `target` (below root),
    // or empty.
    std::string TemporaryOf(const std::string& target) {
        const fs::path folder = fs::path(target).parent_path();
        const std::string stem = fs::path(target).filename().string();
        for (const auto& item : fs::directory_iterator(root / folder)) {
            const std::string name = item.path().filename().string();
            if (name.compare(0, stem.size() + 1, stem + ".") == 0 && name.size() > 8 &&
                name.compare(name.size() - 8, 8, ".partial") == 0 && name.find("2024-05") == std::string::npos) {
                return (folder / name).string();
            }
        }
        return std::string();
    }
    // Bytes that do not compress: the size of what is packed stays the
    // size of what is written.
    static std::string Pseudorandom(size_t length, uint32_t seed) {
        std::mt19937 generator(seed);
        std::string bytes(length, '\0');
        for (char& c : bytes) c = static_cast<char>(generator());
        return bytes;
    }
    fs::path root;
};

// Packs into the same out.zrk at all three levels without removing it, so the second and third
// rounds are updates that change the level. The count of 3 files then also shows that an update
// replaces entries of the same name and does not add them again.
TEST_F(ZrkProgram, PackListTestUnpack) {
    Write("tree/a.txt", "hello");
    Write("tree/sub/b.bin", std::string(200000, 'b'));
    // The first character of this name is 95 5C in code page 932, and its second byte is the code
    // of a backslash. Code that splits stored names byte by byte would cut the name in two there.
    Write("tree/\xE8\xA1\xA8\xE7\xA4\xBA.txt", "double-byte name");
    fs::create_directories(root / "tree/empty");
    for (const char* level : {"-0", "-1", "-2"}) {
        ZrkRun packed = Zrk(std::string("a ") + level + " out.zrk tree");
        ASSERT_EQ(packed.status, 0) << packed.output;
        ZrkRun listed = Zrk("l out.zrk");
        EXPECT_EQ(listed.status, 0);
        EXPECT_NE(listed.output.find("tree/sub/b.bin"), std::string::npos) << listed.output;
        EXPECT_NE(listed.output.find("200000"), std::string::npos);
        // Only tree/empty counts as a folder. The folders tree and tree/sub follow from the paths
        // of the files in them and get no entry.
        EXPECT_NE(listed.output.find("3 files, 1 folder;"), std::string::npos) << listed.output;
        EXPECT_EQ(Zrk("t out.zrk").status, 0);
        // Files left from the round before would raise the question whether to overwrite them, and
        // with no terminal to answer on, the run would fail.
        fs::remove_all(root / "unpacked");
        ZrkRun unpacked = Zrk("x out.zrk -o unpacked");
        ASSERT_EQ(unpacked.status, 0) << unpacked.output;
        EXPECT_EQ(Read("unpacked/tree/a.txt"), "hello");
        EXPECT_EQ(Read("unpacked/tree/sub/b.bin"), std::string(200000, 'b'));
        EXPECT_EQ(Read("unpacked/tree/\xE8\xA1\xA8\xE7\xA4\xBA.txt"), "double-byte name");
        EXPECT_TRUE(fs::is_directory(root / "unpacked/tree/empty"));
    }
}

TEST_F(ZrkProgram, PasswordsAndKeyFiles) {
    Write("s/secret.txt", "top secret");
    Write("key.bin", "the key file's bytes");
    ASSERT_EQ(Zrk("a -pOpenSesame p.zrk s").status, 0);
    ExpectFailure("x -pwrong p.zrk -o w", "wrong password or key file");
    ExpectFailure("x p.zrk -o w", "is protected");
    ASSERT_EQ(Zrk("x -pOpenSesame p.zrk -o right").status, 0);
    EXPECT_EQ(Read("right/s/secret.txt"), "top secret");
    // -p without a value reads the password from the input.
    ASSERT_EQ(Zrk("x -p p.zrk -o typed", "OpenSesame\\n").status, 0);
    EXPECT_EQ(Read("typed/s/secret.txt"), "top secret");

    ASSERT_EQ(Zrk("a -k key.bin k.zrk s").status, 0);
    ASSERT_EQ(Zrk("x -k key.bin k.zrk -o keyed").status, 0);
    EXPECT_EQ(Read("keyed/s/secret.txt"), "top secret");
    ExpectFailure("x -k nowhere.bin k.zrk", "nowhere.bin");
}

TEST_F(ZrkProgram, ExistingFilesAskOrFollowTheSwitch) {
    Write("s/f.txt", "new");
    ASSERT_EQ(Zrk("a e.zrk s").status, 0);
    Write("out/s/f.txt", "old");
    ExpectFailure("x e.zrk -o out", "already exists");  // no terminal to ask on
    EXPECT_EQ(Zrk("x -n e.zrk -o out").status, 0);
    EXPECT_EQ(Read("out/s/f.txt"), "old");
    EXPECT_EQ(Zrk("x -y e.zrk -o out").status, 0);
    EXPECT_EQ(Read("out/s/f.txt"), "new");
}

TEST_F(ZrkProgram, FailuresNameTheFileAndSetTheStatus) {
    ExpectFailure("a x.zrk no-such-folder", "no-such-folder");
    EXPECT_FALSE(fs::exists(root / "x.zrk"));

    Write("not-an-archive.zrk", "just some text, long enough to be looked at");
    ExpectFailure("l not-an-archive.zrk", "not-an-archive.zrk");

    Write("s/f.txt", std::string(5000, 'q'));
    ASSERT_EQ(Zrk("a -0 d.zrk s").status, 0);
    {   // Damage the raw content: a checksum error, status 2.
        std::fstream file(root / "d.zrk", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(100);
        file.put('!');
    }
    ZrkRun damaged = ExpectFailure("t d.zrk", "f.txt");
    EXPECT_NE(damaged.output.find("checksum"), std::string::npos);
    EXPECT_EQ(Zrk("x d.zrk -o dd").status, 2);

    ZrkRun usage = Zrk("q");
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(Zrk("--help").status, 0);
}

// A damaged entry is named with the way it is damaged; every other entry
// still comes back, and the run fails.
TEST_F(ZrkProgram, DamagedEntriesAreNamedAndTheRestComesBack) {
    Write("t/a.txt", std::string(3000, 'a') + "first");
    Write("t/b.txt", std::string(3000, 'b') + "second");
    Write("t/c.txt", std::string(3000, 'c') + "third");
    // Level 1 compresses each file by itself, so what is cut at the head of one block reaches no
    // other entry.
    ASSERT_EQ(Zrk("a -1 d.zrk t").status, 0);
    {   // Cut the head of the first entry's block (its data starts at 16).
        std::fstream file(root / "d.zrk", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(16);
        file.write("XXXXXXXX", 8);
    }
    // Testing and unpacking must describe the damage alike. The last check looks for b.txt in the
    // whole output, so a sound entry must not be mentioned at all.
    for (const char* command : {"t d.zrk", "x d.zrk -o out"}) {
        ZrkRun damaged = Zrk(command);
        EXPECT_EQ(damaged.status, 2) << damaged.output;
        EXPECT_NE(damaged.output.find("'t/a.txt' is damaged: its data cannot be read"), std::string::npos)
            << damaged.output;
        EXPECT_NE(damaged.output.find("1 of 3 files damaged"), std::string::npos) << damaged.output;
        EXPECT_EQ(damaged.output.find("b.txt"), std::string::npos) << damaged.output;
    }
    EXPECT_EQ(Read("out/t/b.txt"), std::string(3000, 'b') + "second");
    EXPECT_EQ(Read("out/t/c.txt"), std::string(3000, 'c') + "third");
}

TEST_F(ZrkProgram, NamesWithoutAFormInTheCodePageAreLeftOutAndNamed) {
    Write("e/smile-\xF0\x9F\x98\x80.txt", "no code page 932 form");
    Write("e/kept.txt", "kept");
    ZrkRun refused = Zrk("a e.zrk e");
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_TRUE(Mentions(refused, "smile-")) << refused.output;
    EXPECT_TRUE(Mentions(refused, "code page 932")) << refused.output;
    ASSERT_EQ(Zrk("x e.zrk -o out932").status, 0);
    EXPECT_EQ(Read("out932/e/kept.txt"), "kept");
    // In UTF-8 (code page 65001) the name has a form.
    ASSERT_EQ(Zrk("a --codepage 65001 e8.zrk e").status, 0);
    ASSERT_EQ(Zrk("x --codepage 65001 e8.zrk -o out").status, 0);
    EXPECT_EQ(Read("out/e/smile-\xF0\x9F\x98\x80.txt"), "no code page 932 form");
    // Read in code page 932, that name is not valid: the message says so.
    ZrkRun wrongPage = ExpectFailure("x e8.zrk -o other", "not valid in code page 932");
    EXPECT_TRUE(Mentions(wrongPage, "--codepage")) << wrongPage.output;
    EXPECT_FALSE(Mentions(wrongPage, "outside the output folder")) << wrongPage.output;
    EXPECT_EQ(Read("other/e/kept.txt"), "kept");
}

// Each name that would come back as another name, or not at all, is left
// out and named; what is stored comes back exactly.
TEST_F(ZrkProgram, NamesComeBackExactlyOrAreLeftOut) {
    // Each row is a file name in UTF-8 and, when it is to be left out, the reason. Some names are
    // written as two literals side by side, because a hex escape takes in every hex digit that
    // follows: \xA5b would be read as one escape, so the b has to start a new literal.
    struct Case {
        const char* name;
        const char* mentions;  // nullptr: stored
    } cases[] = {
        {"a\xC2\xA5" "b.txt", "no exact form"},            // yen sign: would become a separator
        {"\xE3\x80\x9C" "a.txt", "no exact form"},         // wave dash: would come back as U+FF5E
        {"\xE2\x88\x92" "minus.txt", "no exact form"},
        {"\xE2\x80\x96 \xC2\xA2 \xC2\xAC.txt", "no exact form"},
        {"10:30 notes.txt", "':'"},
        {"...", "only dots and spaces"},
        {"\xEF\xBD\x9E" "a.txt", nullptr},                 // full-width tilde: 81 60 both ways
        {"plain.txt", nullptr},
    };
    // The name serves as the content too, so a file that came back under another name would give
    // itself away.
    for (const Case& c : cases) Write(std::string("n/") + c.name, c.name);
    ZrkRun packed = Zrk("a n.zrk n");
    EXPECT_EQ(packed.status, 1) << packed.output;
    for (const Case& c : cases) {
        if (c.mentions == nullptr) continue;
        EXPECT_TRUE(Mentions(packed, c.name)) << c.name << "\n" << packed.output;
    }
    EXPECT_TRUE(Mentions(packed, "':'")) << packed.output;
    // A name of dots only is checked by hand, with its quote and what follows: three dots alone
    // could turn up elsewhere in the output.
    EXPECT_TRUE(Mentions(packed, "n/...': unpacking refuses")) << packed.output;
    ASSERT_EQ(Zrk("x n.zrk -o out").status, 0);
    std::vector<std::string> unpacked;
    for (const auto& item : fs::recursive_directory_iterator(root / "out")) {
        unpacked.push_back(fs::relative(item.path(), root / "out").string());
    }
    // The order in which a folder is walked is not fixed, so the paths are sorted. Strings compare
    // their bytes as unsigned, which puts the name starting with EF behind plain.txt.
    std::sort(unpacked.begin(), unpacked.end());
    // Comparing the complete list catches more than looking for the two expected files: a name
    // that came back changed would show up as one too many.
    EXPECT_EQ(unpacked, (std::vector<std::string>{"n", "n/plain.txt", "n/\xEF\xBD\x9E" "a.txt"}));
    EXPECT_EQ(Read("out/n/\xEF\xBD\x9E" "a.txt"), "\xEF\xBD\x9E" "a.txt");
}

TEST_F(ZrkProgram, TwoInputsOfOneStoredNameKeepTheFirst) {
    Write("a/f.txt", "first");
    Write("b/f.txt", "second");
    // Absolute inputs are stored from their last part: both are f.txt.
    ZrkRun packed = Zrk("a dup.zrk '" + (root / "a/f.txt").string() + "' '" + (root / "b/f.txt").string() + "'");
    // The archive is written with one of the two, hence a warning. The message must give both
    // inputs, as the stored name alone would not tell the user which file is missing.
    EXPECT_EQ(packed.status, 1) << packed.output;
    EXPECT_TRUE(Mentions(packed, (root / "a/f.txt").string())) << packed.output;
    EXPECT_TRUE(Mentions(packed, "left out 'b/f.txt'")) << packed.output;
    ZrkRun listed = Zrk("l dup.zrk");
    EXPECT_TRUE(Mentions(listed, "1 file,")) << listed.output;
    ASSERT_EQ(Zrk("x dup.zrk -o out").status, 0);
    EXPECT_EQ(Read("out/f.txt"), "first");
}

static std::string WithSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Inputs that would be unpacked to one path (the shared packing table): a
// file and a folder of one path (either order) are packed nowhere, names
// that differ in case are two files here and packed with a warning; each
// names the other input, exit 1, and every file packed comes back intact.
TEST_F(ZrkProgram, InputsThatUnpackToOnePathAreNamed) {
    for (const PackingNameFile& file : PackingNameFiles()) Write(WithSlashes(file.path), file.content);
    int n = 0;
    for (const PackingNameCase& c : PackingNameCases()) {
        SCOPED_TRACE(c.title);
        const std::string archive = "p" + std::to_string(n++) + ".zrk";
        // Absolute inputs are stored from their last part.
        std::string inputs;
        for (const std::string& input : c.inputs) inputs += " '" + (root / WithSlashes(input)).string() + "'";
        ZrkRun packed = Zrk("a " + archive + inputs);
        EXPECT_EQ(packed.status, 1) << packed.output;
        const std::string named = c.leftOut != nullptr
                                      ? "left out '" + WithSlashes(c.leftOut) + "': " + c.reason
                                      : "packed '" + WithSlashes(c.warned) + "', but " + c.reason;
        EXPECT_TRUE(Mentions(packed, named + (root / WithSlashes(c.other)).string() + "'")) << packed.output;
        const std::string out = "out" + archive;
        ASSERT_EQ(Zrk("x " + archive + " -o " + out).status, 0);
        EXPECT_EQ(ReadTree((root / out).string()), PackedTree(c));
    }
}

// Names of devices with or without an extension, a dot at the end, and characters Windows forbids.
// Unlike names without an exact stored form these are packed, because they come back unchanged on
// a system that allows them; the warning only concerns Windows.
TEST_F(ZrkProgram, NamesWindowsCannotCreateArePackedWithAWarning) {
    const char* names[] = {"CON.txt", "nul", "com1.log", "LPT9", "aux .txt", "trailing.", "what?.txt", "a|b"};
    for (const char* name : names) Write(std::string("w/") + name, name);
    ZrkRun packed = Zrk("a w.zrk w");
    EXPECT_EQ(packed.status, 1) << packed.output;
    for (const char* name : names) {
        EXPECT_TRUE(Mentions(packed, std::string("w/") + name + "', but Windows cannot unpack it")) << name << "\n" << packed.output;
    }
    ASSERT_EQ(Zrk("x w.zrk -o out").status, 0);
    for (const char* name : names) EXPECT_EQ(Read(std::string("out/w/") + name), name);
}

TEST_F(ZrkProgram, WhatTheWalkLeavesOutIsNamedWithItsReason) {
    Write("s/file.txt", "kept");
    Write("s/back\\slash", "x");
    fs::create_symlink("file.txt", root / "s/link");
    ASSERT_EQ(mkfifo((root / "s/fifo").c_str(), 0600), 0);
    ZrkRun packed = Zrk("a s.zrk s");
    EXPECT_EQ(packed.status, 1) << packed.output;
    EXPECT_TRUE(Mentions(packed, "s/link': it is a symbolic link")) << packed.output;
    EXPECT_TRUE(Mentions(packed, "s/fifo': it is a named pipe")) << packed.output;
    EXPECT_TRUE(Mentions(packed, "s/back\\slash': its name holds a backslash")) << packed.output;
    ASSERT_EQ(Zrk("x s.zrk -o out").status, 0);
    EXPECT_EQ(Read("out/s/file.txt"), "kept");
    // Named directly, a link gets its real reason and nothing is written.
    ZrkRun link = ExpectFailure("a l.zrk s/link", "symbolic link");
    EXPECT_FALSE(Mentions(link, "no permission")) << link.output;
    EXPECT_FALSE(fs::exists(root / "l.zrk"));
}

// An unreadable file is left out and named like an unreadable folder.
TEST_F(ZrkProgram, AFileThatCannotBeReadIsNamedAndTheRestPacked) {
    Write("r/a.txt", "a");
    Write("r/secret.txt", "s");
    Write("r/z.txt", "z");
    fs::permissions(root / "r/secret.txt", fs::perms::none);
    ZrkRun packed = ZrkBoundByPermissions("a r.zrk r");
    fs::permissions(root / "r/secret.txt", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(packed.status, 1) << packed.output;
    EXPECT_TRUE(Mentions(packed, "left out 'r/secret.txt': the file cannot be read")) << packed.output;
    ASSERT_EQ(Zrk("x r.zrk -o out").status, 0);
    EXPECT_EQ(Read("out/r/a.txt"), "a");
    EXPECT_EQ(Read("out/r/z.txt"), "z");
    EXPECT_FALSE(fs::exists(root / "out/r/secret.txt"));
}

// The folder that holds only the one that cannot be listed is not stored
// as an empty folder either: its contents were left out, not missing.
TEST_F(ZrkProgram, AFolderThatCannotBeListedIsNamedAndTheRestPacked) {
    Write("u/open/a.txt", "a");
    Write("u/closed/b.txt", "b");
    Write("u/shell/closed/c.txt", "c");
    fs::permissions(root / "u/closed", fs::perms::none);
    fs::permissions(root / "u/shell/closed", fs::perms::none);
    ZrkRun packed = ZrkBoundByPermissions("a u.zrk u");
    fs::permissions(root / "u/closed", fs::perms::owner_all);
    fs::permissions(root / "u/shell/closed", fs::perms::owner_all);
    EXPECT_EQ(packed.status, 1) << packed.output;
    EXPECT_TRUE(Mentions(packed, "u/closed': the folder cannot be listed")) << packed.output;
    EXPECT_TRUE(Mentions(packed, "u/shell/closed': the folder cannot be listed")) << packed.output;
    ASSERT_EQ(Zrk("x u.zrk -o out").status, 0);
    EXPECT_EQ(Read("out/u/open/a.txt"), "a");
    EXPECT_FALSE(fs::exists(root / "out/u/shell"));
}

TEST_F(ZrkProgram, DotAndDotDotPackTheFolderContents) {
    Write("top/in/a.txt", "a");
    Write("top/in/sub/b.txt", "b");
    // From top/in/sub, ".." is top/in, and the archive is written into that very folder. What is
    // stored starts below the folder named, so the entries are a.txt and sub/b.txt with nothing of
    // top/in before them.
    ASSERT_EQ(Zrk("a ../dots.zrk ..", "", "top/in/sub").status, 0);
    // Packs top/in once more from inside it, this time into the folder above. The dots.zrk of the
    // run before is now an ordinary file there and is packed along, which the checks below do not
    // mind.
    ASSERT_EQ(Zrk("a ../dot.zrk .", "", "top/in").status, 0);
    for (const char* archive : {"top/in/dots.zrk", "top/dot.zrk"}) {
        // Both archives hold the same paths, so the second would meet the files of the first.
        fs::remove_all(root / "out");
        ASSERT_EQ(Zrk(std::string("x ") + archive + " -o out").status, 0) << archive;
        EXPECT_EQ(Read("out/a.txt"), "a") << archive;
        EXPECT_EQ(Read("out/sub/b.txt"), "b") << archive;
    }
}

// Brackets are ordinary characters of a name, never a pattern.
TEST_F(ZrkProgram, ExistingFilesAreLookedUpByTheirLiteralNames) {
    Write("g/a[1].txt", "bracketed");
    Write("g/[bc].txt", "class");
    ASSERT_EQ(Zrk("a g.zrk g").status, 0);
    // Decoys: as patterns, a[1].txt would match a1.txt and [bc].txt would match b.txt. A lookup by
    // pattern would take the entries for existing files, and -n would skip them.
    Write("out/g/a1.txt", "other file");
    Write("out/g/b.txt", "other file");
    ZrkRun skipping = Zrk("x -n g.zrk -o out");
    ASSERT_EQ(skipping.status, 0) << skipping.output;
    EXPECT_EQ(Read("out/g/a[1].txt"), "bracketed");
    EXPECT_EQ(Read("out/g/[bc].txt"), "class");
    // With the real files gone and only the decoys left, a run without a switch has nothing to ask
    // about. A lookup by pattern would ask, and fail for want of a terminal.
    fs::remove(root / "out/g/a[1].txt");
    fs::remove(root / "out/g/[bc].txt");
    ZrkRun asking = Zrk("x g.zrk -o out");  // nothing exists: nothing to ask
    ASSERT_EQ(asking.status, 0) << asking.output;
}

// The key text is the password in the archive's code page: -pパス in code
// page 932 keys as the code page 932 bytes of パス do, given as they are.
TEST_F(ZrkProgram, PasswordsAreKeyedInTheArchiveCodePage) {
    Write("s/secret.txt", "secret");
    ASSERT_EQ(Zrk("a -p\xE3\x83\x91\xE3\x82\xB9 p.zrk s").status, 0);
    ASSERT_EQ(Zrk("x --codepage 65001 -p\x83\x70\x83\x58 p.zrk -o raw").status, 0);
    EXPECT_EQ(Read("raw/s/secret.txt"), "secret");
    ASSERT_EQ(Zrk("x -p\xE3\x83\x91\xE3\x82\xB9 p.zrk -o typed").status, 0);
    ExpectFailure("a -p\xC3\xA9t\xC3\xA9 q.zrk s", "password has no exact form in code page 932");
    EXPECT_FALSE(fs::exists(root / "q.zrk"));
}

TEST_F(ZrkProgram, APromptThatAsksTwiceSaysWhenTheInputEnded) {
    Write("s/f.txt", "f");
    // Packing asks for the password a second time to catch a slip of the keys. One line answers
    // the first question only, and the end of the input must not be taken for an empty second
    // password that differs.
    ZrkRun once = Zrk("a -p p.zrk s", "only once\\n");
    EXPECT_EQ(once.status, 2) << once.output;
    EXPECT_TRUE(Mentions(once, "input ended")) << once.output;
    EXPECT_FALSE(Mentions(once, "differ")) << once.output;
    ZrkRun differ = Zrk("a -p p.zrk s", "one\\ntwo\\n");
    EXPECT_TRUE(Mentions(differ, "the two passwords differ")) << differ.output;
}

TEST_F(ZrkProgram, SelfExtractorWhenTheBuildHasOne) {
    Write("s/f.txt", "inside");
    ZrkRun sfx = Zrk("a --sfx s.exe s");
    if (sfx.status != 0) {
        EXPECT_NE(sfx.output.find("no self-extractor"), std::string::npos) << sfx.output;
        return;
    }
    ASSERT_EQ(Zrk("t s.exe").status, 0);
    ASSERT_EQ(Zrk("x s.exe -o from-exe").status, 0);
    EXPECT_EQ(Read("from-exe/s/f.txt"), "inside");
#ifdef ZRK_STUB_IMAGE_PATH
    // The executable starts with the Windows build's stub.exe, byte for byte.
    const std::string stub = ReadWholeFileText(ZRK_STUB_IMAGE_PATH);
    ASSERT_GT(stub.size(), 0u);
    EXPECT_TRUE(Read("s.exe").compare(0, stub.size(), stub) == 0);
#endif
}

// Waits (at most about ten seconds) until the terminal's echo flag is `on`.
static bool WaitForEcho(int terminal, bool on) {
    // Up to 1000 rounds, each waiting at most 10 milliseconds for output of the program. It works
    // from the test's end of the terminal, whose settings are the ones the program sees and
    // changes.
    for (int i = 0; i < 1000; ++i) {
        termios settings;
        // The flag is one bit of a mask; comparing with 0 first turns it into a bool that can be
        // set against `on`.
        if (tcgetattr(terminal, &settings) == 0 && ((settings.c_lflag & ECHO) != 0) == on) return true;
        // Drain what the program writes, so it never blocks on a full terminal.
        pollfd ready = {terminal, POLLIN, 0};
        char sink[256];
        // The read fails once the program has ended and its side of the terminal is closed. No
        // change of the echo can come after that, so waiting on is pointless.
        if (poll(&ready, 1, 10) > 0 && read(terminal, sink, sizeof sink) < 0) return false;
    }
    return false;
}

// Ctrl-C at the password prompt ends zrk as it always did, and the terminal
// gets its echo back.
TEST_F(ZrkProgram, CtrlCAtThePasswordPromptGivesTheEchoBack) {
    Write("s/f.txt", "f");
    int terminal = -1;
    // The child gets a new terminal as its controlling one, which is what makes a byte 3 typed
    // into it arrive as SIGINT. A pipe would just pass the byte on.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Started directly and not through a shell, so the process that is waited for below is
        // zrk, and its end by a signal is visible as such.
        if (chdir(root.c_str()) == 0) execl(ZRK_PROGRAM, "zrk", "a", "-p", "p.zrk", "s", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The echo going off is the sign that the prompt is open. An interrupt sent earlier could end
    // zrk before it had changed the terminal, and the test would prove nothing.
    EXPECT_TRUE(WaitForEcho(terminal, false));  // the prompt waits for the password
    const char interrupt = '\x03';              // the terminal turns it into SIGINT
    EXPECT_EQ(write(terminal, &interrupt, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // zrk must die of the signal and not exit with a number of its own: a shell script that called
    // it can then tell that the user broke it off.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    termios settings;
    // The settings belong to the terminal and outlive the program that changed them, so they can
    // be read after its end as long as this side is open; that is why it is closed only
    // afterwards.
    ASSERT_EQ(tcgetattr(terminal, &settings), 0);
    EXPECT_NE(settings.c_lflag & ECHO, 0u);
    close(terminal);
    EXPECT_FALSE(fs::exists(root / "p.zrk"));
}

// The tree the choosing tests pack. In the directory the name without
// extension comes first (big), then by extension.
static const char* const kChoiceFiles[] = {"t/a.txt", "t/src/x.c", "t/src/deep/y.txt", "t/big"};

// Runs every choice against all three levels, as solid archives must pick out files as exactly as
// the others. The patterns stand in quotes because the shell would expand them first: the packed
// folder t lies right where zrk runs.
TEST_F(ZrkProgram, NamesAndWildcardsChooseWhatIsUnpackedOrChecked) {
    for (const char* file : kChoiceFiles) Write(file, std::string("content of ") + file);
    for (const char* level : {"-0", "-1", "-2"}) {
        ASSERT_EQ(Zrk(std::string("a ") + level + " c.zrk t").status, 0);
        struct Case {
            const char* arguments;
            std::vector<std::string> unpacked;
        } cases[] = {
            {"'**/*.txt'", {"t/a.txt", "t/src/deep/y.txt"}},
            {"'t/*.txt'", {"t/a.txt"}},                     // "*" stays inside its folder
            {"'t/src/*' -x '**/deep'", {"t/src/x.c"}},
            {"t/src", {"t/src/x.c", "t/src/deep/y.txt"}},
            {"'t/**/y.txt' ./t/big", {"t/src/deep/y.txt", "t/big"}},
            {"'t\\src\\?.c' t/big", {"t/src/x.c", "t/big"}},
            {"-x '**/*.txt' -x t/big", {"t/src/x.c"}},
            {"'*' -x 't/?ig'", {"t/a.txt", "t/src/x.c", "t/src/deep/y.txt"}},
        };
        for (const Case& c : cases) {
            fs::remove_all(root / "o");
            ZrkRun run = Zrk(std::string("x c.zrk -o o ") + c.arguments);
            EXPECT_EQ(run.status, 0) << level << " " << c.arguments << ": " << run.output;
            for (const char* file : kChoiceFiles) {
                const bool wanted =
                    std::find(c.unpacked.begin(), c.unpacked.end(), file) != c.unpacked.end();
                EXPECT_EQ(fs::exists(root / "o" / file), wanted) << level << " " << c.arguments << ": " << file;
            }
        }
        ZrkRun unmatched = Zrk("x c.zrk -o o -y 't/*.c' nothing-here");
        EXPECT_EQ(unmatched.status, 1) << unmatched.output;
        EXPECT_NE(unmatched.output.find("no entry of the archive matches 'nothing-here'"), std::string::npos)
            << unmatched.output;
        ZrkRun tested = Zrk("t c.zrk t/src");
        EXPECT_EQ(tested.status, 0) << tested.output;
        // The count covers the chosen files, x.c and deep/y.txt, not the four in the archive.
        EXPECT_NE(tested.output.find("c.zrk: 2 files checked, no errors"), std::string::npos) << tested.output;
        EXPECT_EQ(Zrk("t c.zrk t/nothing").status, 1);
    }
}

// Damage that only an entry which is not chosen would meet goes unnoticed:
// per-file, the big entry's data; solid, the last block while the first
// entry, big, is chosen and fills the blocks before it exactly.
TEST_F(ZrkProgram, OnlyTheDataOfChosenEntriesIsRead) {
    Write("t/big", std::string(2 * 1048576, 'g'));
    Write("t/small.txt", "small");
    ASSERT_EQ(Zrk("a -0 p.zrk t").status, 0);
    FlipByte("p.zrk", 16 + 1048576);  // inside big, the first entry's raw data
    EXPECT_EQ(Zrk("t p.zrk t/small.txt").status, 0);
    ExpectFailure("t p.zrk", "'t/big' is damaged");

    ASSERT_EQ(Zrk("a -2 s.zrk t").status, 0);
    FlipByte("s.zrk", HeaderOffset("s.zrk") - 3);  // the last block: small.txt
    EXPECT_EQ(Zrk("t s.zrk t/big").status, 0);
    EXPECT_NE(Zrk("t s.zrk t/small.txt").status, 0);
}

TEST_F(ZrkProgram, ExclusionsWhenPacking) {
    for (const char* file : kChoiceFiles) Write(file, "x");
    Write("t/skip.tmp", "x");
    Write("list.txt", "**/*.tmp\r\n\nt/big\n");
    ASSERT_EQ(Zrk("a e.zrk t -x 't/*/*/*.txt' -x@list.txt").status, 0);
    ZrkRun listed = Zrk("l e.zrk");
    EXPECT_NE(listed.output.find("t/a.txt"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("t/src/x.c"), std::string::npos) << listed.output;
    EXPECT_EQ(listed.output.find("y.txt"), std::string::npos) << listed.output;
    EXPECT_EQ(listed.output.find("skip.tmp"), std::string::npos) << listed.output;
    EXPECT_EQ(listed.output.find("t/big"), std::string::npos) << listed.output;
    ExpectFailure("a e2.zrk t -x@missing.txt", "cannot read the list file 'missing.txt'");
}

TEST_F(ZrkProgram, OneFileToStandardOutput) {
    const std::string bytes = std::string("line\r\n\0binary\xFF", 14) + std::string(300000, 'z');
    Write("t/data.bin", bytes);
    Write("t/other.txt", "other");
    for (const char* level : {"-0", "-1", "-2"}) {
        ASSERT_EQ(Zrk(std::string("a ") + level + " so.zrk t").status, 0);
        ZrkRun run = Zrk("x -so -v so.zrk t/data.bin", "", "", "", "out.bin");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(Read("out.bin") == bytes) << level;
        // -v names the file on standard error, never on standard output.
        EXPECT_NE(run.output.find("data.bin"), std::string::npos) << run.output;
        ZrkRun two = Zrk("x -so so.zrk 't/*'", "", "", "", "out2.bin");
        EXPECT_EQ(two.status, 2);
        EXPECT_NE(two.output.find("choose 2 files"), std::string::npos) << two.output;
        EXPECT_EQ(Read("out2.bin"), "");
    }
    // A terminal on standard output is refused (script gives zrk one).
    const std::string command = "cd '" + root.string() + "' && script -qec \"'" + ZRK_PROGRAM +
                                "' x -so so.zrk t/data.bin\" /dev/null > tty.txt 2>&1 < /dev/null";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    EXPECT_NE(Read("tty.txt").find("standard output, which is a terminal"), std::string::npos)
        << Read("tty.txt");

    ExpectFailure("a - t", "cannot be written to a pipe");
}

TEST_F(ZrkProgram, ListingsForPeopleAndMachines) {
    Write("t/b.txt", "bbb");
    Write("t/a/z.txt", "z");
    Write("t/new\nline.txt", "n");
    // 1: packed, with a warning that Windows cannot create the newline name.
    ASSERT_EQ(Zrk("a -2 -pk l.zrk t").status, 1);
    ZrkRun plain = Zrk("l -pk l.zrk");
    ASSERT_EQ(plain.status, 0) << plain.output;
    // Path order, the newline spelled out, the totals with level and key.
    const size_t a = plain.output.find("t/a/z.txt"), b = plain.output.find("t/b.txt"),
                 n = plain.output.find("t/new\\x0Aline.txt");
    // These come first because "not found" is the largest possible number: a missing name would
    // pass as standing behind the others.
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(n, std::string::npos) << plain.output;
    EXPECT_LT(a, b);
    EXPECT_LT(b, n);
    EXPECT_NE(plain.output.find("3 files, 0 folders; solid, ratio "), std::string::npos) << plain.output;
    EXPECT_NE(plain.output.find("%, encrypted"), std::string::npos) << plain.output;

    ZrkRun technical = Zrk("l -slt -pk l.zrk");
    ASSERT_EQ(technical.status, 0) << technical.output;
    // The block about the archive itself, which comes before the entries and starts with a Path
    // line as they do. Its physical size is taken from the file system, not from another run of
    // zrk.
    const std::string expectedStart = "Path = l.zrk\nType = zrk\nLevel = 2\nMethod = solid\nSolid = +\n"
                                      "Encrypted = +\nEntries = 3\nPhysical Size = " +
                                      std::to_string(fs::file_size(root / "l.zrk")) + "\nOffset = 0\n\n";
    EXPECT_EQ(technical.output.substr(0, expectedStart.size()), expectedStart) << technical.output;
    // Packed Size stays empty in a solid archive, where files share their blocks and none has a
    // packed size of its own.
    EXPECT_NE(technical.output.find("\nPath = t/b.txt\nFolder = -\nSize = 3\nPacked Size = \nModified = "),
              std::string::npos)
        << technical.output;
    EXPECT_NE(technical.output.find("Attributes = ....A\nCRC = "), std::string::npos);
    EXPECT_NE(technical.output.find("Encrypted = +\nMethod = solid\n"), std::string::npos);
    EXPECT_NE(technical.output.find("Path = t/new\\x0Aline.txt\n"), std::string::npos);
    // Modified = 2026-12-18T12:34:56Z
    const size_t modified = technical.output.find("Modified = ");
    ASSERT_NE(modified, std::string::npos);
    // Eleven characters make up "Modified = ". The 21 after them are the 20 of the time and the
    // newline, so the T is at 10, the Z at 19 and the line must end at 20.
    const std::string stamp = technical.output.substr(modified + 11, 21);
    EXPECT_EQ(stamp[4], '-');
    EXPECT_EQ(stamp[10], 'T');
    EXPECT_EQ(stamp[19], 'Z');
    EXPECT_EQ(stamp[20], '\n');

    Write("one/f", "1");
    ASSERT_EQ(Zrk("a one.zrk one").status, 0);
    // One file is counted in the singular, while none is plural.
    EXPECT_NE(Zrk("l one.zrk").output.find("1 file, 0 folders; per-file"), std::string::npos);
}

TEST_F(ZrkProgram, VersionVerboseAndQuiet) {
    ZrkRun version = Zrk("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.compare(0, 4, "zrk "), 0) << version.output;
    Write("t/a.txt", "a");
    Write("t/b.txt", "b");
    ZrkRun packed = Zrk("a -v v.zrk t");
    EXPECT_NE(packed.output.find("packing t/a.txt\n"), std::string::npos) << packed.output;
    // -bb1 must do what -v does. When unpacking, the line gives the path being written, with the
    // output folder in front, while packing and testing name the entry as stored.
    ZrkRun unpacked = Zrk("x -bb1 v.zrk -o o");
    EXPECT_NE(unpacked.output.find("unpacking o/t/b.txt\n"), std::string::npos) << unpacked.output;
    ZrkRun tested = Zrk("t -v v.zrk");
    EXPECT_NE(tested.output.find("checking t/a.txt\n"), std::string::npos) << tested.output;
    // The last of the three has -y since the folder o already holds both files from the run above.
    for (const char* quiet : {"a -q q.zrk t", "t -q v.zrk", "x -q -y v.zrk -o o"}) {
        ZrkRun run = Zrk(quiet);
        EXPECT_EQ(run.status, 0) << quiet;
        EXPECT_EQ(run.output, "") << quiet;
    }
    // Problems still show under -q.
    ZrkRun missing = Zrk("x -q v.zrk nothing");
    // -q silences reports of what went well, but not warnings, and it does not change the status.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("nothing"), std::string::npos);
}

TEST_F(ZrkProgram, MessagesNameWhatIsReallyThere) {
    Write("t/f.txt", std::string(5000, 'q'));
    ASSERT_EQ(Zrk("a -0 d.zrk t").status, 0);
    FlipByte("d.zrk", 100);
    // zrk t writes nothing, so the damaged file is named as stored.
    ZrkRun tested = ExpectFailure("t d.zrk", "'t/f.txt' is damaged");
    EXPECT_EQ(tested.output.find(root.string()), std::string::npos) << tested.output;
    ZrkRun unpacked = Zrk("x d.zrk -o out");
    EXPECT_NE(unpacked.output.find("'t/f.txt' is damaged"), std::string::npos) << unpacked.output;
    // The count is of the files that were handled.
    Write("t/g.txt", "g");
    ASSERT_EQ(Zrk("a -0 d2.zrk t").status, 0);
    FlipByte("d2.zrk", 100);
    ZrkRun chosen = Zrk("t d2.zrk t/f.txt");
    EXPECT_NE(chosen.output.find("1 of 1 file damaged"), std::string::npos) << chosen.output;

    ExpectFailure("l t", "is a folder, not an archive");
    ExpectFailure("a --codepage 12345 c.zrk t", "code page 12345 is not available");
    EXPECT_FALSE(fs::exists(root / "c.zrk"));
}

TEST_F(ZrkProgram, EmptyKeyFilesAreRefusedForPackingOnly) {
    Write("t/f.txt", "secret");
    Write("empty.key", "");
    for (const char* pack : {"a -k empty.key k.zrk t", "a --sfx -k empty.key k.exe t"}) {
        ExpectFailure(pack, "'empty.key' is empty");
        EXPECT_FALSE(fs::exists(root / "k.zrk"));
        EXPECT_FALSE(fs::exists(root / "k.exe"));
    }
    // The key text of an empty key file is the SHA-1 of nothing: an archive
    // keyed with it (as made elsewhere) still opens with the empty key file.
    ASSERT_EQ(Zrk("a -pda39a3ee5e6b4b0d3255bfef95601890afd80709 e.zrk t").status, 0);
    ASSERT_EQ(Zrk("x -k empty.key e.zrk -o out").status, 0);
    EXPECT_EQ(Read("out/t/f.txt"), "secret");
}

// Only a regular file, or nothing, is ever replaced by an archive.
TEST_F(ZrkProgram, ArchivePathThatIsNoFileIsRefused) {
    Write("f.txt", "data");
    Write("victim/inside.txt", "keep me");
    Write("target.txt", "pointed at");
    fs::create_symlink("target.txt", root / "link.zrk");
    ASSERT_EQ(mkfifo((root / "fifo.zrk").c_str(), 0600), 0);
    struct Case {
        const char* name;
        const char* kind;
    } cases[] = {{"victim", "is a folder"}, {"link.zrk", "is a symbolic link"}, {"fifo.zrk", "FIFO"}};
    for (const Case& c : cases) {
        ZrkRun run = ExpectFailure(std::string("a ") + c.name + " f.txt", c.name);
        EXPECT_NE(run.output.find(c.kind), std::string::npos) << run.output;
    }
    EXPECT_EQ(Read("victim/inside.txt"), "keep me");
    EXPECT_TRUE(fs::is_symlink(root / "link.zrk"));
    EXPECT_EQ(Read("target.txt"), "pointed at");
    EXPECT_TRUE(fs::is_fifo(root / "fifo.zrk"));
    for (const auto& item : fs::directory_iterator(root)) {
        EXPECT_EQ(item.path().string().find(".partial"), std::string::npos) << item.path();
    }
}

TEST_F(ZrkProgram, AddOnAnExistingArchiveUpdatesIt) {
    Write("old/a.txt", "first a");
    Write("old/b.txt", "first b");
    ASSERT_EQ(Zrk("a u.zrk old").status, 0);
    Write("old/a.txt", "second a");
    Write("new.txt", "new file");
    // One input replaces an entry and the other is new; old/b.txt is not named and has to be
    // carried over from the old archive.
    ZrkRun updated = Zrk("a u.zrk old/a.txt new.txt");
    ASSERT_EQ(updated.status, 0) << updated.output;
    // old/a.txt is stored as typed: it replaces the entry old/a.txt.
    ASSERT_EQ(Zrk("x u.zrk -o out").status, 0);
    EXPECT_EQ(Read("out/old/a.txt"), "second a");
    EXPECT_EQ(Read("out/old/b.txt"), "first b");
    EXPECT_EQ(Read("out/new.txt"), "new file");
    EXPECT_FALSE(fs::exists(root / "out/a.txt"));
    // The level of the command line: solid now, and back to per file.
    ASSERT_EQ(Zrk("a -2 u.zrk new.txt").status, 0);
    // The level given applies to the whole archive, the entries carried over included, not just to
    // the file being added.
    EXPECT_NE(Zrk("l u.zrk").output.find("solid"), std::string::npos);
    ASSERT_EQ(Zrk("a -1 u.zrk new.txt").status, 0);
    EXPECT_EQ(Zrk("l u.zrk").output.find("solid"), std::string::npos);
    EXPECT_EQ(Zrk("t u.zrk").status, 0);
}

TEST_F(ZrkProgram, UpdatingAProtectedArchiveNeedsItsKey) {
    Write("s/a.txt", "secret a");
    Write("b.txt", "secret b");
    ASSERT_EQ(Zrk("a -pright p.zrk s").status, 0);
    const std::string before = Read("p.zrk");
    ExpectFailure("a -pwrong p.zrk b.txt", "wrong password");
    ExpectFailure("a p.zrk b.txt", "is protected");
    EXPECT_EQ(Read("p.zrk"), before);
    ASSERT_EQ(Zrk("a -pright p.zrk b.txt").status, 0);
    EXPECT_EQ(Zrk("x p.zrk -o no-key").status, 2);
    ASSERT_EQ(Zrk("x -pright p.zrk -o out").status, 0);
    EXPECT_EQ(Read("out/s/a.txt"), "secret a");
    EXPECT_EQ(Read("out/b.txt"), "secret b");
}

TEST_F(ZrkProgram, FileThatIsNoArchiveIsReplacedOnlyWithY) {
    Write("notes.zrk", "my notes, not an archive");
    Write("f.txt", "data");
    ZrkRun refused = ExpectFailure("a notes.zrk f.txt", "not a ZRK archive");
    EXPECT_NE(refused.output.find("-y"), std::string::npos) << refused.output;
    EXPECT_EQ(Read("notes.zrk"), "my notes, not an archive");
    ASSERT_EQ(Zrk("a -y notes.zrk f.txt").status, 0);
    EXPECT_EQ(Zrk("t notes.zrk").status, 0);
}

// A run that was killed leaves its temporary; the next run removes it, and
// never a user's file whose name merely looks like one.
TEST_F(ZrkProgram, LeftoversOfKilledRunsAreRemovedAndUsersFilesKept) {
    Write("f.txt", "data");
    Write("big/data.bin", Pseudorandom(6000000, 1));
    Write("k.zrk.2024-05.partial", "notes");
    const std::string left = KillWhenTemporaryPasses("a -j 1 k.zrk big", "k.zrk", 100000);
    ASSERT_FALSE(left.empty());
    ASSERT_TRUE(fs::exists(root / left));
    ZrkRun run = Zrk("a k.zrk f.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("removed '" + (root / left).string() + "'"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(root / left));
    EXPECT_EQ(Read("k.zrk.2024-05.partial"), "notes");
    EXPECT_EQ(run.output.find("2024-05"), std::string::npos) << run.output;
    EXPECT_TRUE(TemporaryOf("k.zrk").empty());
    EXPECT_FALSE(fs::exists(root / "k.zrk.lock"));
}

// An unpack killed while it writes a file over an old one: the old file is
// untouched and only the temporary is left, which the next unpack of the
// file removes; a user's file of a name like it stays.
TEST_F(ZrkProgram, AKilledUnpackLeavesTheOldFileAndTheNextRemovesItsTemporary) {
    std::string text;
    std::mt19937 generator(5);
    while (text.size() < 12000000) text += "word" + std::to_string(generator() % 5000) + " ";
    Write("src/big.txt", text);
    ASSERT_EQ(Zrk("a -j 1 k.zrk src").status, 0);
    Write("out/src/big.txt", "the old file");
    Write("out/src/big.txt.2024-05.partial", "notes");
    const std::string left = KillWhenTemporaryPasses("x -y -j 1 -o out k.zrk", "out/src/big.txt", 0);
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(Read("out/src/big.txt"), "the old file");
    ASSERT_TRUE(fs::exists(root / left));
    EXPECT_LT(fs::file_size(root / left), text.size());
    ZrkRun run = Zrk("x -y -o out k.zrk");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("removed '" + (root / left).string() + "'"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(root / left));
    EXPECT_TRUE(Read("out/src/big.txt") == text);
    EXPECT_EQ(Read("out/src/big.txt.2024-05.partial"), "notes");
    EXPECT_TRUE(TemporaryOf("out/src/big.txt").empty());
}

// Two updates of one archive at once: the second waits for the first, and
// both additions are in the archive.
TEST_F(ZrkProgram, ConcurrentUpdatesKeepEveryAddition) {
    Write("tree/t.txt", "tree");
    Write("big/data.bin", Pseudorandom(1500000, 2));
    Write("a.txt", "a");
    Write("b.txt", "b");
    // Counted only to be printed at the end. Whether the second run meets the lock depends on
    // timing, so no number of waits can be demanded.
    int waited = 0;
    for (int round = 0; round < 20; ++round) {
        // Each round starts from an archive with tree/t.txt alone, otherwise additions of an
        // earlier round would hide a loss in this one.
        fs::remove(root / "c.zrk");
        ASSERT_EQ(Zrk("a c.zrk tree").status, 0);
        const pid_t first = StartZrk("a -j 1 c.zrk big a.txt", "first.log");
        // The first run holds the lock from before it reads the archive.
        WaitFor([&] { return fs::exists(root / "c.zrk.lock"); });
        ZrkRun second = Zrk("a c.zrk b.txt");
        // If waitpid failed, -1 would stay here, and WIFEXITED is false for it, so the check below
        // would fail and not pass by chance.
        int status = -1;
        waitpid(first, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read("first.log");
        ASSERT_EQ(second.status, 0) << second.output;
        if (second.output.find("waiting for another run") != std::string::npos) ++waited;
        ZrkRun listed = Zrk("l c.zrk");
        for (const char* name : {"tree/t.txt", "big/data.bin", "a.txt", "b.txt"}) {
            // Without the lock both runs could read the same old archive, and the one that
            // finished last would put back a version lacking what the other had added. All four
            // names show that this did not happen.
            EXPECT_NE(listed.output.find(name), std::string::npos) << round << " " << name << listed.output;
        }
        EXPECT_FALSE(fs::exists(root / "c.zrk.lock"));
    }
    std::printf("the second run waited in %d of 20 rounds\n", waited);
}

// A run that finds the lock taken waits and says so; --no-wait gives up.
TEST_F(ZrkProgram, LockedArchiveWaitsOrFailsAtOnce) {
    Write("tree/t.txt", "tree");
    Write("tree/u.txt", "tree");
    Write("b.txt", "b");
    ASSERT_EQ(Zrk("a c.zrk tree").status, 0);
    const std::string before = Read("c.zrk");
    // Another writer, as the lock it holds.
    const int held = open((root / "c.zrk.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    for (const char* command : {"a --no-wait c.zrk b.txt", "d --no-wait c.zrk tree/t.txt"}) {
        ExpectFailure(command, "another run is writing");
        EXPECT_EQ(Read("c.zrk"), before);
    }
    const pid_t waiting = StartZrk("a c.zrk b.txt", "waiting.log");
    ASSERT_TRUE(WaitFor([&] { return Read("waiting.log").find("waiting for another run") != std::string::npos; }))
        << Read("waiting.log");
    EXPECT_EQ(Read("c.zrk"), before);
    close(held);
    int status = -1;
    waitpid(waiting, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read("waiting.log");
    EXPECT_NE(Zrk("l c.zrk").output.find("b.txt"), std::string::npos);
    // The lock file someone else made is not removed.
    EXPECT_TRUE(fs::exists(root / "c.zrk.lock"));
    EXPECT_NE(Zrk("-h").output.find("--no-wait"), std::string::npos);
}

// An archive that begins as one but is cut short may be the only copy of a
// backup: a never replaces it, -y or not. -y still replaces what is not an
// archive at all.
TEST_F(ZrkProgram, DamagedArchiveIsNeverReplaced) {
    Write("lib/a.txt", "a");
    Write("lib/big.bin", Pseudorandom(20000, 3));
    ASSERT_EQ(Zrk("a day.zrk lib").status, 0);
    const std::string cut = Read("day.zrk").substr(0, 5000);
    Write("t.zrk", cut);
    for (const char* options : {"", "-y "}) {
        ZrkRun run = ExpectFailure(std::string("a ") + options + "t.zrk lib/a.txt", "is a damaged archive");
        EXPECT_EQ(run.output.find("give -y"), std::string::npos) << run.output;
        EXPECT_EQ(Read("t.zrk"), cut);
    }
}

// Updating and deleting keep the archive's permissions and refuse one that
// may not be written.
TEST_F(ZrkProgram, UpdateAndDeleteKeepPermissions) {
    Write("s/a.txt", "a");
    Write("s/c.txt", "c");
    Write("b.txt", "b");
    ASSERT_EQ(Zrk("a priv.zrk s").status, 0);
    ASSERT_EQ(chmod((root / "priv.zrk").c_str(), 0600), 0);
    struct stat facts;
    for (const char* command : {"a priv.zrk b.txt", "d priv.zrk b.txt"}) {
        ASSERT_EQ(Zrk(command).status, 0) << command;
        ASSERT_EQ(stat((root / "priv.zrk").c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mode & 07777, 0600u) << command;
    }
    ASSERT_EQ(chmod((root / "priv.zrk").c_str(), 0444), 0);
    const std::string before = Read("priv.zrk");
    for (const char* command : {"a priv.zrk b.txt", "d priv.zrk s/a.txt"}) {
        ExpectFailure(command, "is read-only");
        EXPECT_EQ(Read("priv.zrk"), before);
        ASSERT_EQ(stat((root / "priv.zrk").c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mode & 07777, 0444u) << command;
    }
}

// A name the file system takes is written, however little room the
// temporary's suffix leaves; a missing folder is named as such.
TEST_F(ZrkProgram, LongNamesAndMissingFolders) {
    Write("f.txt", "data");
    const std::string name = std::string(245, 'n') + ".zrk";
    ZrkRun run = Zrk("a " + name + " f.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Zrk("a " + name + " f.txt").status, 0);
    EXPECT_EQ(Zrk("t " + name).status, 0);
    ExpectFailure("a no/such/folder/a.zrk f.txt", "the folder does not exist");
}

// The old archive that an interrupted Windows replacement moved aside goes
// back in place on the next run that opens or writes it.
TEST_F(ZrkProgram, ArchiveMovedAsideIsPutBack) {
    Write("s/a.txt", "a");
    Write("b.txt", "b");
    ASSERT_EQ(Zrk("a u.zrk s").status, 0);
    for (const char* command : {"l u.zrk", "a u.zrk b.txt"}) {
        // Leaves things as they are after the old archive was moved away and before the new one
        // took its place. The first round checks a command that only reads, the second one that
        // writes; each puts the archive back, so the next rename finds it again.
        fs::rename(root / "u.zrk", root / "u.zrk.32-0.old");
        ZrkRun run = Zrk(command);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("put 'u.zrk' back from"), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(root / "u.zrk.32-0.old"));
    }
    const std::string listed = Zrk("l u.zrk").output;
    EXPECT_NE(listed.find("s/a.txt"), std::string::npos) << listed;
    EXPECT_NE(listed.find("b.txt"), std::string::npos) << listed;
}

// An empty password would make an archive anyone opens.
TEST_F(ZrkProgram, EmptyPasswordIsRefusedForPacking) {
    Write("s/a.txt", "a");
    ExpectFailure("a --password= e.zrk s", "the password is empty");
    EXPECT_FALSE(fs::exists(root / "e.zrk"));
    ZrkRun typed = Zrk("a -p e.zrk s", "\\n\\n");
    EXPECT_EQ(typed.status, 2) << typed.output;
    EXPECT_FALSE(fs::exists(root / "e.zrk"));
}

TEST_F(ZrkProgram, ArchiveIsNotPackedIntoItself) {
    Write("dir/f.txt", "data");
    ASSERT_EQ(Zrk("a dir/in.zrk dir").status, 0);
    ZrkRun again = Zrk("a dir/in.zrk dir");
    // Leaving out the archive itself is no loss to the user, so it is mentioned but does not raise
    // the status to 1.
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.output.find("skipped"), std::string::npos) << again.output;
    ZrkRun self = Zrk("a dir/in.zrk dir/in.zrk");
    EXPECT_EQ(self.status, 0);
    EXPECT_NE(self.output.find("it is the archive being written"), std::string::npos) << self.output;
    ZrkRun listed = Zrk("l dir/in.zrk");
    // The newline ties the search to the end of a line, where the listing has the entry's name;
    // the archive's own name may appear elsewhere.
    EXPECT_EQ(listed.output.find("in.zrk\n"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("dir/f.txt"), std::string::npos) << listed.output;
}

TEST_F(ZrkProgram, DeleteEntries) {
    Write("t/keep.txt", "keep");
    Write("t/gone.txt", "gone");
    Write("t/sub/x.bin", std::string(70000, 'x'));
    Write("t/sub/y.bin", "y");
    // One level each, the solid one also with a password, since deleting from a solid archive has
    // to get at the data of the files that stay.
    for (const char* options : {"-1", "-2 -psecret", "-0"}) {
        fs::remove(root / "d.zrk");
        ASSERT_EQ(Zrk(std::string("a ") + options + " d.zrk t").status, 0);
        // The later commands need the password only where the options set one. The blank at the
        // end lets it be put in front of the archive's name, and an empty string fits there too.
        const std::string key = std::string(options).find("-p") != std::string::npos ? "-psecret " : "";
        ZrkRun deleted = Zrk("d " + key + "d.zrk t/gone.txt t/sub/");
        ASSERT_EQ(deleted.status, 0) << options << deleted.output;
        ZrkRun listed = Zrk("l " + key + "d.zrk");
        EXPECT_NE(listed.output.find("t/keep.txt"), std::string::npos) << listed.output;
        EXPECT_EQ(listed.output.find("gone"), std::string::npos) << listed.output;
        EXPECT_EQ(listed.output.find("sub"), std::string::npos) << listed.output;
        // True on both sides or false on both: the archive is solid after the deletion exactly
        // when it was packed with -2.
        EXPECT_EQ(listed.output.find("solid") != std::string::npos, std::string(options).find("-2") == 0);
        fs::remove_all(root / "out");
        ASSERT_EQ(Zrk("x " + key + "d.zrk -o out").status, 0);
        EXPECT_EQ(Read("out/t/keep.txt"), "keep");
        // A name that selects nothing is a warning, and the archive stays.
        const std::string before = Read("d.zrk");
        // With nothing to delete the archive is not rewritten; the bytes are compared, not just
        // the list.
        ZrkRun nothing = Zrk("d " + key + "d.zrk t/none.txt");
        EXPECT_EQ(nothing.status, 1);
        EXPECT_NE(nothing.output.find("t/none.txt"), std::string::npos) << nothing.output;
        EXPECT_EQ(Read("d.zrk"), before);
    }
    ZrkRun usage = Zrk("-h");
    EXPECT_NE(usage.output.find("zrk d"), std::string::npos);
    EXPECT_NE(usage.output.find("update"), std::string::npos);
}

// Every switch that takes a value takes it attached or as the next
// argument, with the same result.
TEST_F(ZrkProgram, SwitchValuesAttachedOrSeparate) {
    Write("s/f.txt", "content");
    Write("key.bin", "key bytes");
    ASSERT_EQ(Zrk("a plain.zrk s").status, 0);
    ASSERT_EQ(Zrk("a -kkey.bin keyed.zrk s").status, 0);
    ASSERT_EQ(Zrk("a --password=pw pass.zrk s").status, 0);
    // The number in each output folder is the line's place in this list, counted from 1, and the
    // loop works it out again. A new line must be given the next number.
    const char* const lines[] = {
        "x plain.zrk -oout1",          "x plain.zrk -o out2",
        "x plain.zrk -j4 -oout3",      "x plain.zrk -j 4 -o out4",
        "x -kkey.bin keyed.zrk -oout5", "x -k key.bin keyed.zrk -o out6",
        "x --keyfile=key.bin keyed.zrk --codepage=932 -oout7",
        "x --keyfile key.bin keyed.zrk --codepage 932 -o out8",
        "x --password pw pass.zrk -oout9", "x -ppw pass.zrk -oout10",
    };
    int n = 0;
    for (const char* line : lines) {
        ++n;
        ZrkRun run = Zrk(line);
        EXPECT_EQ(run.status, 0) << line << ": " << run.output;
        // The right content proves that the value arrived whole: a wrong key or a wrong folder
        // would leave nothing to read here.
        EXPECT_EQ(Read("out" + std::to_string(n) + "/s/f.txt"), "content") << line;
    }
}

// A switch the command does not use, contradicting switches and unknown
// ones are errors that name what is wrong; nothing is written.
TEST_F(ZrkProgram, SwitchesOutOfPlaceAreErrors) {
    Write("s/f.txt", "content");
    ASSERT_EQ(Zrk("a a.zrk s").status, 0);
    const std::string before = Read("a.zrk");
    // A command line and the start of the message it must give. Most lines are wrong in one point
    // only, so that this point is what gets reported.
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"a a.zrk -o /tmp s", "zrk: error: -o is not an option of the command a (it is one of x and e)"},
        {"a a.zrk -n s", "zrk: error: -n is not an option of the command a"},
        {"t a.zrk -2", "zrk: error: -2 is not an option of the command t"},
        {"l a.zrk -j1", "zrk: error: -j is not an option of the command l"},
        {"x a.zrk -y -n -o out", "zrk: error: give either -y (overwrite) or -n"},
        {"x a.zrk -ppw -k key.bin -o out", "zrk: error: give either a password (-p) or a key file (-k)"},
        {"a a.zrk -0 -2 s", "zrk: error: give one level"},
        {"x a.zrk -q -v -o out", "zrk: error: give one of -q, -bb0 and -v"},
        {"x a.zrk -bb3 -o out", "zrk: error: unknown option -bb3"},
        {"x a.zrk -j0 -o out", "zrk: error: -j needs a number"},
        {"x a.zrk -o", "zrk: error: -o needs a value"},
        {"x", "zrk: error: no archive named"},
        {"a a.zrk --codepage=0 s", "zrk: error: --codepage needs a code page number"},
        {"x a.zrk --codepage 12345 -o out", "zrk: error: the code page 12345 is not available"},
    };
    for (const Case& c : cases) {
        ZrkRun run = Zrk(c.line);
        EXPECT_EQ(run.status, 2) << c.line << ": " << run.output;
        // rfind with position 0 can only match at the very start, so this checks a prefix. No
        // other message may come before the expected one.
        EXPECT_EQ(run.output.rfind(c.message, 0), 0u) << c.line << ": " << run.output;
        EXPECT_FALSE(fs::exists(root / "out")) << c.line;
    }
    EXPECT_EQ(Read("a.zrk"), before);
}

// Messages: one form on standard error, names escaped as zrk l shows them,
// counts in the right number, and a closing line for every command that
// went well (none with -q).
TEST_F(ZrkProgram, MessagesHaveOneFormAndCommandsAClosingLine) {
    Write("s/f.txt", "content");
    Write("s/sub/g.txt", "more");
    // The rows depend on each other and must stay in this order. The first makes a.zrk, the second
    // therefore updates it, and the folder out of one x is what the next ones run into. Deleting
    // s/sub leaves one entry, so that "d a.zrk s" would empty the archive and is refused until the
    // last row adds -y.
    struct Case {
        const char* line;
        int status;
        const char* output;  // the whole output (standard output and error)
    } cases[] = {
        {"a a.zrk s", 0, "a.zrk: 2 files packed\n"},
        {"a a.zrk s", 0, "a.zrk: updated, 2 files packed\n"},
        {"a -q q.zrk s", 0, ""},
        {"t a.zrk", 0, "a.zrk: 2 files checked, no errors\n"},
        {"x a.zrk -o out", 0, "a.zrk: 2 files unpacked\n"},
        {"x a.zrk -o out -n", 0, "a.zrk: 0 files unpacked, 2 existing files skipped\n"},
        {"x a.zrk -o out", 2, "zrk: error: 'out/s/f.txt' already exists; give -y to overwrite or -n to skip "
                              "existing files\n"},
        {"x a.zrk -o out -y 'new\nline\tname'", 1,
         "zrk: warning: no entry of the archive matches 'new\\x0Aline\\x09name'\n"
         "a.zrk: 0 files unpacked\n"},
        {"a e.zrk s -x s", 2, "zrk: error: nothing was packed: the -x patterns leave out everything named; "
                              "'e.zrk' was not written\n"},
        {"x a.zrk -so s/f.txt -x s/f.txt", 2, "zrk: error: -so writes one file, but the names choose no file\n"},
        {"x a.zrk -so s", 2, "zrk: error: -so writes one file, but the names choose 2 files\n"},
        {"x -p a.zrk -o out2", 2, "Password: zrk: error: -p asks for the password, but standard input is no "
                                  "terminal and holds no line to read; give -pSECRET or -k KEYFILE\n"},
        {"d a.zrk s/sub", 0, "a.zrk: 1 entry deleted, 1 entry left\n"},
        {"d a.zrk s", 2, "zrk: error: the names choose every entry of 'a.zrk', which would leave it empty; "
                         "give -y to delete them all\n"},
        {"d -y -v a.zrk s", 0, "deleting s/f.txt\na.zrk: 1 entry deleted, 0 entries left\n"},
    };
    for (const Case& c : cases) {
        ZrkRun run = Zrk(c.line);
        EXPECT_EQ(run.status, c.status) << c.line << ": " << run.output;
        // The whole output has to match, so an extra line, a missing newline or a wrong plural
        // fails the test.
        EXPECT_EQ(run.output, c.output) << c.line;
    }
}

// zrk e unpacks every file straight into the output folder; files of one
// name meet as existing files do; l lists only what the names choose.
TEST_F(ZrkProgram, ExtractWithoutFoldersAndListChosenEntries) {
    Write("s/a.txt", "top a");
    Write("s/sub/b.txt", "deep b");
    Write("s/other/a.txt", "other a");
    fs::create_directories(root / "s/empty");
    ASSERT_EQ(Zrk("a e.zrk s").status, 0);
    // These rows share one output folder and build on each other. The first puts "top a" there,
    // the next two must leave it, and the last overwrites it twice, with the later entry
    // s/other/a.txt remaining.
    struct Case {
        const char* line;
        int status;
        const char* aTxt;  // out/a.txt afterwards
    } cases[] = {
        {"e e.zrk -o out s/sub s/a.txt", 0, "top a"},
        {"e e.zrk -o out", 2, "top a"},          // s/other/a.txt meets out/a.txt: no one to ask
        {"e e.zrk -o out -n", 0, "top a"},
        {"e e.zrk -o out -y", 0, "other a"},   // the later entry wins
    };
    for (const Case& c : cases) {
        ZrkRun run = Zrk(c.line);
        EXPECT_EQ(run.status, c.status) << c.line << ": " << run.output;
        EXPECT_EQ(Read("out/a.txt"), c.aTxt) << c.line;
        EXPECT_EQ(Read("out/b.txt"), "deep b") << c.line;
        // Neither the folders on the way to a file nor empty ones are created; everything lands
        // directly in out.
        EXPECT_FALSE(fs::exists(root / "out/s")) << c.line;
        EXPECT_FALSE(fs::exists(root / "out/empty")) << c.line;
    }
    ZrkRun listed = Zrk("l e.zrk s/sub s/empty");
    EXPECT_EQ(listed.status, 0) << listed.output;
    EXPECT_TRUE(Mentions(listed, "s/sub/b.txt")) << listed.output;
    EXPECT_TRUE(Mentions(listed, "s/empty/")) << listed.output;
    // Neither s/a.txt nor s/other/a.txt was chosen, and this one search covers both.
    EXPECT_FALSE(Mentions(listed, "a.txt")) << listed.output;
    EXPECT_TRUE(Mentions(listed, "1 file, 1 folder;")) << listed.output;
    ZrkRun none = Zrk("l e.zrk nothing");
    EXPECT_EQ(none.status, 1) << none.output;
    EXPECT_TRUE(Mentions(none, "zrk: warning: no entry of the archive matches 'nothing'")) << none.output;
}

// What is stored for each input: the path typed, cleaned of "." parts and
// of ".." parts above the start; an absolute input from its last part.
TEST_F(ZrkProgram, InputsAreStoredAsTyped) {
    Write("top/src/a.txt", "a");
    Write("top/src/sub/c.txt", "c");
    Write("top/lib/a.txt", "lib a");
    Write("top/lib/.hidden", "h");
    const std::string top = (root / "top").string();
    struct Case {
        const char* folder;  // where zrk runs, below root
        std::string inputs;
        std::vector<std::string> stored;  // as zrk l shows them, in path order
    } cases[] = {
        {"top", "src/a.txt", {"src/a.txt"}},
        {"top", "src/a.txt lib/a.txt", {"lib/a.txt", "src/a.txt"}},
        {"top", "./src/a.txt", {"src/a.txt"}},
        {"top", "src/./sub/../a.txt", {"src/a.txt"}},
        {"top", "src", {"src/a.txt", "src/sub/c.txt"}},
        {"top", "src/", {"src/a.txt", "src/sub/c.txt"}},
        {"top", "src/sub", {"src/sub/c.txt"}},
        {"top/src", "../lib/a.txt", {"lib/a.txt"}},
        {"top/src", "../lib", {"lib/.hidden", "lib/a.txt"}},
        {"top/src", "sub/.", {"sub/c.txt"}},
        {"top/src/sub", "..", {"a.txt", "sub/c.txt"}},
        {"top", "lib/.hidden", {"lib/.hidden"}},
        {"", top + "/src/sub", {"sub/c.txt"}},
        {"", top + "/lib/a.txt", {"a.txt"}},
        {"top", "'" + top + "/src/sub/'", {"sub/c.txt"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string archive = (root / ("s" + std::to_string(++n) + ".zrk")).string();
        ZrkRun packed = Zrk("a -q '" + archive + "' " + c.inputs, "", c.folder);
        ASSERT_EQ(packed.status, 0) << c.inputs << ": " << packed.output;
        EXPECT_EQ(StoredPaths(archive), c.stored) << "in " << c.folder << ": zrk a " << c.inputs;
    }
    // Packing a file again by the same path updates its entry.
    Write("top/src/a.txt", "a again");
    ASSERT_EQ(Zrk("a -q ../again.zrk src/a.txt lib/a.txt", "", "top").status, 0);
    ASSERT_EQ(Zrk("a -q ../again.zrk ./src/a.txt", "", "top").status, 0);
    ZrkRun listed = Zrk("l again.zrk");
    EXPECT_TRUE(Mentions(listed, "2 files, 0 folders")) << listed.output;
    ASSERT_EQ(Zrk("x -q again.zrk -o out").status, 0);
    EXPECT_EQ(Read("out/src/a.txt"), "a again");
    EXPECT_EQ(Read("out/lib/a.txt"), "lib a");
}

// -x patterns meet the names as stored, whether typed as stored, with ./
// or as an absolute path; one that leaves nothing out is a warning naming
// it, for every command.
TEST_F(ZrkProgram, ExclusionsThatExcludeNothingAreNamed) {
    Write("src/a.txt", "a");
    Write("src/sub/c.txt", "c");
    const std::string absolute = (root / "src/a.txt").string();
    struct Case {
        std::string line;
        int status;
        bool aStored;
        const char* warning;  // nullptr: none
    } cases[] = {
        {"-x src/a.txt", 0, false, nullptr},
        {"-x ./src/a.txt", 0, false, nullptr},
        {"-x '" + absolute + "'", 0, false, nullptr},
        {"-x '**/a.txt'", 0, false, nullptr},
        {"-x 'src/*.txt'", 0, false, nullptr},
        {"-x a.txt", 1, true, "zrk: warning: the -x pattern 'a.txt' left nothing out"},
        {"-x '*.txt'", 1, true, "zrk: warning: the -x pattern '*.txt' left nothing out"},
        {"-x '/elsewhere/a.txt'", 1, true, "the -x pattern '/elsewhere/a.txt' left nothing out"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string archive = "x" + std::to_string(++n) + ".zrk";
        ZrkRun packed = Zrk("a " + archive + " src " + c.line);
        EXPECT_EQ(packed.status, c.status) << c.line << ": " << packed.output;
        if (c.warning != nullptr) EXPECT_TRUE(Mentions(packed, c.warning)) << c.line << ": " << packed.output;
        ZrkRun listed = Zrk("l " + archive);
        EXPECT_EQ(Mentions(listed, "src/a.txt"), c.aStored) << c.line << ": " << listed.output;
        // No row excludes this file, so it must be there even when the other is gone.
        EXPECT_TRUE(Mentions(listed, "src/sub/c.txt")) << c.line << ": " << listed.output;
    }
    ASSERT_EQ(Zrk("a all.zrk src").status, 0);
    for (const char* command : {"x -o out", "e -o flat", "t", "l"}) {
        // The first letter is the command and the rest its switches, with the archive put between
        // them: "x -o out" becomes "x all.zrk -o out -x nothing.txt". For "t" the rest is an empty
        // string.
        ZrkRun run = Zrk(std::string(command).substr(0, 1) + " all.zrk" + std::string(command).substr(1) +
                         " -x nothing.txt");
        EXPECT_EQ(run.status, 1) << command << ": " << run.output;
        EXPECT_TRUE(Mentions(run, "zrk: warning: the -x pattern 'nothing.txt' left nothing out")) << command;
    }
}

// d: "*" and "?" stay inside a folder; a folder's name takes what is below
// it; deleting every entry needs -y; -v names what goes.
TEST_F(ZrkProgram, DeleteChoosesAsEveryCommandDoes) {
    Write("src/a.txt", "a");
    Write("src/b.txt", "b");
    Write("src/sub/c.txt", "c");
    Write("top.txt", "t");
    struct Case {
        const char* names;
        int status;
        std::vector<std::string> left;
    } cases[] = {
        {"'src/*.txt'", 0, {"src/sub/c.txt", "top.txt"}},
        {"src", 0, {"top.txt"}},
        {"'**/c.txt' top.txt", 0, {"src/a.txt", "src/b.txt"}},
        {"'src/?.txt' nothing", 1, {"src/sub/c.txt", "top.txt"}},
        {"'*'", 2, {"src/a.txt", "src/b.txt", "src/sub/c.txt", "top.txt"}},
        {"-y '*'", 0, {}},
        {"'**' -x top.txt", 0, {"top.txt"}},
    };
    for (const Case& c : cases) {
        fs::remove(root / "d.zrk");
        ASSERT_EQ(Zrk("a -q d.zrk src top.txt").status, 0);
        ZrkRun deleted = Zrk(std::string("d d.zrk ") + c.names);
        EXPECT_EQ(deleted.status, c.status) << c.names << ": " << deleted.output;
        EXPECT_EQ(StoredPaths("d.zrk"), c.left) << c.names;
    }
}

// An update keeps the archive's level unless the command gives one, and
// says so when it changes the level or the protection.
TEST_F(ZrkProgram, UpdatesKeepTheLevelAndSayWhatChanged) {
    Write("f1.txt", "one");
    Write("f2.txt", "two");
    // The note is expected only where the update really changes something: naming the level the
    // archive already has, as in "a -2" then "a -2", gives none.
    struct Case {
        const char* first;   // makes the archive
        const char* update;  // adds f2.txt
        const char* level;   // as zrk l names it afterwards
        const char* note;    // nullptr: no note
    } cases[] = {
        {"a -2", "a", "solid", nullptr},
        {"a -0", "a", "stored", nullptr},
        {"a -1", "a", "per-file", nullptr},
        {"a -2", "a -2", "solid", nullptr},
        {"a -2", "a -1", "per-file", "zrk: note: 'u.zrk' was solid (-2); the update made it per-file (-1)\n"},
        {"a -0", "a -2", "solid", "zrk: note: 'u.zrk' was stored (-0); the update made it solid (-2)\n"},
        {"a -2 -ppw", "a -ppw", "solid", nullptr},
        {"a -1", "a -ppw", "per-file",
         "zrk: note: 'u.zrk' was not protected; the update protected every entry with the key given\n"},
    };
    for (const Case& c : cases) {
        fs::remove(root / "u.zrk");
        ASSERT_EQ(Zrk(std::string(c.first) + " -q u.zrk f1.txt").status, 0) << c.first;
        ZrkRun updated = Zrk(std::string(c.update) + " u.zrk f2.txt");
        EXPECT_EQ(updated.status, 0) << c.update << ": " << updated.output;
        // The full text is compared, so a row without a note also proves that none was printed.
        EXPECT_EQ(updated.output, std::string(c.note ? c.note : "") + "u.zrk: updated, 1 file packed\n")
            << c.first << " then " << c.update;
        // Taken from the update, not the first run: in the last row the archive is protected only
        // afterwards, and then needs the password for listing.
        const std::string key = std::string(c.update).find("-p") != std::string::npos ? " -ppw" : "";
        ZrkRun listed = Zrk("l u.zrk" + key);
        EXPECT_TRUE(Mentions(listed, std::string("2 files, 0 folders; ") + c.level)) << c.update << listed.output;
        EXPECT_EQ(Mentions(listed, "encrypted"), !key.empty()) << c.update;
    }
}

// Sets both times of a file or folder to a local time in whole seconds. The ASSERTs need a
// function that returns nothing, and when one fails it ends this function only, while the test
// goes on, marked as failed.
static void SetTime(const fs::path& path, const char* when) {
    struct tm parts = {};
    ASSERT_NE(strptime(when, "%Y-%m-%d %H:%M:%S", &parts), nullptr);
    const time_t seconds = mktime(&parts);
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The counterpart of SetTime, in the same format and time zone, so that the strings can be
// compared directly. A path that is missing gives a text no time can equal, and the test reports
// it as a difference.
static std::string LocalTimeOf(const fs::path& path) {
    struct stat facts;
    if (stat(path.c_str(), &facts) != 0) return "(missing)";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&facts.st_mtime));
    return text;
}

// Gives the first line that ends with the text, or an empty string, whose first 25 characters are
// simply empty and fail the comparison without a crash.
static std::string LineEndingWith(const std::string& text, const std::string& end) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0) return line;
    }
    return std::string();
}

// A folder entry carries the folder's own time, not its parent's, and x
// gives it back once the folder's contents are written.
TEST_F(ZrkProgram, FoldersKeepTheirOwnTimes) {
    Write("src/a.txt", "a");
    fs::create_directories(root / "src/empty");
    fs::create_directories(root / "src/deep/er");
    // Times come after all creating is done, because a new entry in a folder changes that folder's
    // own time. Each folder gets a different one, so a time taken from the parent would be
    // noticed.
    SetTime(root / "src/empty", "2020-01-01 00:00:00");
    SetTime(root / "src/deep/er", "2018-03-04 05:06:07");
    SetTime(root / "src/deep", "2017-01-01 00:00:00");
    SetTime(root / "src", "2019-05-05 00:00:00");
    for (const char* level : {"-0", "-1", "-2"}) {
        fs::remove(root / "f.zrk");
        fs::remove_all(root / "out");
        ZrkRun packed = Zrk(std::string("a -v ") + level + " f.zrk src");
        ASSERT_EQ(packed.status, 0) << packed.output;
        EXPECT_TRUE(Mentions(packed, "packing src/empty/\n")) << packed.output;
        EXPECT_TRUE(Mentions(packed, "packing src/deep/er/\n")) << packed.output;
        // The two are src/empty and src/deep/er. The folders src and src/deep hold something and
        // so have no entries of their own.
        EXPECT_TRUE(Mentions(packed, "f.zrk: 1 file and 2 folders packed\n")) << packed.output;
        ZrkRun listed = Zrk("l f.zrk");
        // The two blanks belong to the gap before the name column. The first 25 characters of the
        // line are the 19 of the time, a blank and the five attribute letters.
        EXPECT_EQ(LineEndingWith(listed.output, "  src/empty/").substr(0, 25), "2020-01-01 00:00:00 ...D.")
            << listed.output;
        EXPECT_EQ(LineEndingWith(listed.output, "  src/deep/er/").substr(0, 25), "2018-03-04 05:06:07 ...D.")
            << listed.output;
        ASSERT_EQ(Zrk("x -q f.zrk -o out").status, 0);
        EXPECT_EQ(LocalTimeOf(root / "out/src/empty"), "2020-01-01 00:00:00") << level;
        EXPECT_EQ(LocalTimeOf(root / "out/src/deep/er"), "2018-03-04 05:06:07") << level;
    }
}

// zrk tells packed folders from files by what the engine says of each
// entry, also when the entry's announcement waits behind blocks coding on
// workers: the folder z.dir sorts after the two files of several blocks.
TEST_F(ZrkProgram, FoldersPackedOnWorkersAreCountedAsFolders) {
    Write("src/a.bin", std::string(1536 * 1024, 'a'));
    Write("src/b.bin", std::string(1536 * 1024, 'b'));
    fs::create_directories(root / "src/z.dir");
    for (const char* level : {"-1", "-2"}) {
        fs::remove(root / "f.zrk");
        ZrkRun packed = Zrk(std::string("a -v -j 3 ") + level + " f.zrk src");
        ASSERT_EQ(packed.status, 0) << packed.output;
        EXPECT_TRUE(Mentions(packed, "packing src/a.bin\n")) << packed.output;
        EXPECT_TRUE(Mentions(packed, "packing src/z.dir/\n")) << packed.output;
        EXPECT_TRUE(Mentions(packed, "f.zrk: 2 files and 1 folder packed\n")) << packed.output;
    }
}

// The table of names that land on one path: zrk x writes every other entry,
// names each refused one with its cause and exits 2.
TEST_F(ZrkProgram, EntriesThatCannotBeWrittenAreNamedAndTheRestUnpacked) {
    // Counts the runs over all cases and levels, so that each unpacks into a folder of its own.
    int run = 0;
    for (const NameCase& c : NameCases()) {
        for (const NameCaseLevel& level : kNameCaseLevels) {
            SCOPED_TRACE(std::string(c.title) + ", " + level.name);
            const std::vector<FixtureEntry> entries = NameCaseEntries(c);
            const Bytes archive = NameCaseArchive(entries, level);
            Write("c.zrk", std::string(archive.begin(), archive.end()));
            const std::string out = "o" + std::to_string(run++);
            // Some cases depend on folders that exist before zrk starts. Their names are in stored
            // form and have to be converted before the file system can be asked to create them.
            for (const std::string& folder : c.foldersBefore) {
                std::string native;
                ASSERT_TRUE(StoredToNativeName(folder, &native));
                fs::create_directories(root / out / native);
            }
            // The -y rules out questions about existing files, so every entry that is not written
            // is refused for its name.
            const ZrkRun unpacked = Zrk("x -y -o " + out + " c.zrk");
            EXPECT_EQ(unpacked.status, AnyRefusedHere(c) ? 2 : 0) << unpacked.output;
            size_t refused = 0;
            for (size_t i = 0; i < c.entries.size(); ++i) {
                std::string native;
                // An entry whose stored name has no native form cannot be looked up in the output
                // by that name, but it still counts as refused below.
                const bool valid = StoredToNativeName(c.entries[i].name, &native);
                if (RefusedHere(c.entries[i].outcome)) {
                    ++refused;
                    if (valid) {
                        EXPECT_NE(unpacked.output.find("cannot unpack '" + out + "/" + native + "': "), std::string::npos)
                            << native << "\n" << unpacked.output;
                    }
                } else if (!c.entries[i].folder) {
                    // The fixture entries must be in the same order as those of the case, since
                    // both are reached with the same index.
                    EXPECT_TRUE(Read(out + "/" + native) == std::string(entries[i].content.begin(), entries[i].content.end()))
                        << native;
                }
            }
            size_t named = 0;
            // Counts how often the message occurs, moving one character on after each hit. Equal
            // numbers mean that no entry was refused beyond those in the table, which the search
            // for single names would not show.
            for (size_t at = 0; (at = unpacked.output.find("cannot unpack '", at)) != std::string::npos; ++at) ++named;
            EXPECT_EQ(named, refused) << unpacked.output;
        }
    }
}
