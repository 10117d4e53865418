// zrk as people script it: pack a folder, list, test and unpack it again,
// and the exit codes and messages of what goes wrong.
#include <gtest/gtest.h>

#include <poll.h>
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

namespace fs = std::filesystem;

struct ZrkRun {
    int status;
    std::string output;  // standard output and error together
};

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
    ZrkRun Zrk(const std::string& arguments, const std::string& input = "", const std::string& folder = "",
               const std::string& wrapper = "") {
        const std::string log = (root / "zrk.log").string();
        std::string command = "cd '" + (root / folder).string() + "' && ";
        if (!input.empty()) command += "printf '" + input + "' | ";
        command += wrapper + std::string(" '") + ZRK_PROGRAM + "' " + arguments + " > '" + log + "' 2>&1";
        if (input.empty()) command += " < /dev/null";
        const int raw = std::system(command.c_str());
        ZrkRun run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        run.output = text.str();
        return run;
    }
    void Write(const std::string& relative, const std::string& content) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << content;
    }
    std::string Read(const std::string& relative) {
        std::ifstream in(root / relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path root;
};

TEST_F(ZrkProgram, PackListTestUnpack) {
    Write("tree/a.txt", "hello");
    Write("tree/sub/b.bin", std::string(200000, 'b'));
    Write("tree/\xE8\xA1\xA8\xE7\xA4\xBA.txt", "double-byte name");
    fs::create_directories(root / "tree/empty");
    for (const char* level : {"-0", "-1", "-2"}) {
        ZrkRun packed = Zrk(std::string("a ") + level + " out.zrk tree");
        ASSERT_EQ(packed.status, 0) << packed.output;
        ZrkRun listed = Zrk("l out.zrk");
        EXPECT_EQ(listed.status, 0);
        EXPECT_NE(listed.output.find("tree/sub/b.bin"), std::string::npos) << listed.output;
        EXPECT_NE(listed.output.find("200000"), std::string::npos);
        EXPECT_NE(listed.output.find("3 files, 1 folders"), std::string::npos) << listed.output;
        EXPECT_EQ(Zrk("t out.zrk").status, 0);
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
    ZrkRun wrong = Zrk("x -pwrong p.zrk -o w");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.output.find("wrong password or key file"), std::string::npos) << wrong.output;
    ZrkRun missing = Zrk("x p.zrk -o w");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("is protected"), std::string::npos) << missing.output;
    ASSERT_EQ(Zrk("x -pOpenSesame p.zrk -o right").status, 0);
    EXPECT_EQ(Read("right/s/secret.txt"), "top secret");
    // -p without a value reads the password from the input.
    ASSERT_EQ(Zrk("x -p p.zrk -o typed", "OpenSesame\\n").status, 0);
    EXPECT_EQ(Read("typed/s/secret.txt"), "top secret");

    ASSERT_EQ(Zrk("a -k key.bin k.zrk s").status, 0);
    ASSERT_EQ(Zrk("x -k key.bin k.zrk -o keyed").status, 0);
    EXPECT_EQ(Read("keyed/s/secret.txt"), "top secret");
    ZrkRun noKeyFile = Zrk("x -k nowhere.bin k.zrk");
    EXPECT_EQ(noKeyFile.status, 2);
    EXPECT_NE(noKeyFile.output.find("nowhere.bin"), std::string::npos);
}

TEST_F(ZrkProgram, ExistingFilesAskOrFollowTheSwitch) {
    Write("s/f.txt", "new");
    ASSERT_EQ(Zrk("a e.zrk s").status, 0);
    Write("out/s/f.txt", "old");
    ZrkRun asked = Zrk("x e.zrk -o out");  // no terminal to ask on
    EXPECT_EQ(asked.status, 2);
    EXPECT_NE(asked.output.find("already exists"), std::string::npos) << asked.output;
    EXPECT_EQ(Zrk("x -n e.zrk -o out").status, 0);
    EXPECT_EQ(Read("out/s/f.txt"), "old");
    EXPECT_EQ(Zrk("x -y e.zrk -o out").status, 0);
    EXPECT_EQ(Read("out/s/f.txt"), "new");
}

TEST_F(ZrkProgram, FailuresNameTheFileAndSetTheStatus) {
    ZrkRun noSource = Zrk("a x.zrk no-such-folder");
    EXPECT_EQ(noSource.status, 2);
    EXPECT_NE(noSource.output.find("no-such-folder"), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "x.zrk"));

    Write("not-an-archive.zrk", "just some text, long enough to be looked at");
    ZrkRun notArchive = Zrk("l not-an-archive.zrk");
    EXPECT_EQ(notArchive.status, 2);
    EXPECT_NE(notArchive.output.find("not-an-archive.zrk"), std::string::npos);

    Write("s/f.txt", std::string(5000, 'q'));
    ASSERT_EQ(Zrk("a -0 d.zrk s").status, 0);
    {   // Damage the raw content: a checksum warning, status 1.
        std::fstream file(root / "d.zrk", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(100);
        file.put('!');
    }
    ZrkRun damaged = Zrk("t d.zrk");
    EXPECT_EQ(damaged.status, 1) << damaged.output;
    EXPECT_NE(damaged.output.find("f.txt"), std::string::npos);
    EXPECT_NE(damaged.output.find("checksum"), std::string::npos);
    EXPECT_EQ(Zrk("x d.zrk -o dd").status, 1);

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
    ASSERT_EQ(Zrk("a -1 d.zrk t").status, 0);
    {   // Cut the head of the first entry's block (its data starts at 16).
        std::fstream file(root / "d.zrk", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(16);
        file.write("XXXXXXXX", 8);
    }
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

static bool Mentions(const ZrkRun& run, const std::string& part) {
    return run.output.find(part) != std::string::npos;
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
    ZrkRun wrongPage = Zrk("x e8.zrk -o other");
    EXPECT_EQ(wrongPage.status, 1) << wrongPage.output;
    EXPECT_TRUE(Mentions(wrongPage, "not valid in code page 932")) << wrongPage.output;
    EXPECT_TRUE(Mentions(wrongPage, "--codepage")) << wrongPage.output;
    EXPECT_FALSE(Mentions(wrongPage, "outside the output folder")) << wrongPage.output;
    EXPECT_EQ(Read("other/e/kept.txt"), "kept");
}

// Each name that would come back as another name, or not at all, is left
// out and named; what is stored comes back exactly.
TEST_F(ZrkProgram, NamesComeBackExactlyOrAreLeftOut) {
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
    for (const Case& c : cases) Write(std::string("n/") + c.name, c.name);
    ZrkRun packed = Zrk("a n.zrk n");
    EXPECT_EQ(packed.status, 1) << packed.output;
    for (const Case& c : cases) {
        if (c.mentions == nullptr) continue;
        EXPECT_TRUE(Mentions(packed, c.name)) << c.name << "\n" << packed.output;
    }
    EXPECT_TRUE(Mentions(packed, "':'")) << packed.output;
    EXPECT_TRUE(Mentions(packed, "n/...': unpacking refuses")) << packed.output;
    ASSERT_EQ(Zrk("x n.zrk -o out").status, 0);
    std::vector<std::string> unpacked;
    for (const auto& item : fs::recursive_directory_iterator(root / "out")) {
        unpacked.push_back(fs::relative(item.path(), root / "out").string());
    }
    std::sort(unpacked.begin(), unpacked.end());
    EXPECT_EQ(unpacked, (std::vector<std::string>{"n", "n/plain.txt", "n/\xEF\xBD\x9E" "a.txt"}));
    EXPECT_EQ(Read("out/n/\xEF\xBD\x9E" "a.txt"), "\xEF\xBD\x9E" "a.txt");
}

TEST_F(ZrkProgram, TwoInputsOfOneStoredNameKeepTheFirst) {
    Write("a/f.txt", "first");
    Write("b/f.txt", "second");
    ZrkRun packed = Zrk("a dup.zrk a/f.txt b/f.txt");
    EXPECT_EQ(packed.status, 1) << packed.output;
    EXPECT_TRUE(Mentions(packed, (root / "a/f.txt").string())) << packed.output;
    EXPECT_TRUE(Mentions(packed, (root / "b/f.txt").string())) << packed.output;
    ZrkRun listed = Zrk("l dup.zrk");
    EXPECT_TRUE(Mentions(listed, "1 files")) << listed.output;
    ASSERT_EQ(Zrk("x dup.zrk -o out").status, 0);
    EXPECT_EQ(Read("out/f.txt"), "first");
}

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
    ZrkRun link = Zrk("a l.zrk s/link");
    EXPECT_EQ(link.status, 2) << link.output;
    EXPECT_TRUE(Mentions(link, "symbolic link")) << link.output;
    EXPECT_FALSE(Mentions(link, "no permission")) << link.output;
    EXPECT_FALSE(fs::exists(root / "l.zrk"));
}

TEST_F(ZrkProgram, AFolderThatCannotBeListedIsNamedAndTheRestPacked) {
    Write("u/open/a.txt", "a");
    Write("u/closed/b.txt", "b");
    fs::permissions(root / "u/closed", fs::perms::none);
    // Root reads every folder unless it gives up the two capabilities.
    const char* withoutOverride = "setpriv --bounding-set -dac_override,-dac_read_search";
    ZrkRun packed = Zrk("a u.zrk u", "", "", geteuid() == 0 ? withoutOverride : "");
    fs::permissions(root / "u/closed", fs::perms::owner_all);
    EXPECT_EQ(packed.status, 1) << packed.output;
    EXPECT_TRUE(Mentions(packed, "u/closed': the folder cannot be listed")) << packed.output;
    ASSERT_EQ(Zrk("x u.zrk -o out").status, 0);
    EXPECT_EQ(Read("out/u/open/a.txt"), "a");
}

TEST_F(ZrkProgram, DotAndDotDotPackTheFolderContents) {
    Write("top/in/a.txt", "a");
    Write("top/in/sub/b.txt", "b");
    ASSERT_EQ(Zrk("a ../dots.zrk ..", "", "top/in/sub").status, 0);
    ASSERT_EQ(Zrk("a ../dot.zrk .", "", "top/in").status, 0);
    for (const char* archive : {"top/in/dots.zrk", "top/dot.zrk"}) {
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
    Write("out/g/a1.txt", "other file");
    Write("out/g/b.txt", "other file");
    ZrkRun skipping = Zrk("x -n g.zrk -o out");
    ASSERT_EQ(skipping.status, 0) << skipping.output;
    EXPECT_EQ(Read("out/g/a[1].txt"), "bracketed");
    EXPECT_EQ(Read("out/g/[bc].txt"), "class");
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
    ZrkRun noForm = Zrk("a -p\xC3\xA9t\xC3\xA9 q.zrk s");
    EXPECT_EQ(noForm.status, 2) << noForm.output;
    EXPECT_TRUE(Mentions(noForm, "password has no exact form in code page 932")) << noForm.output;
    EXPECT_FALSE(fs::exists(root / "q.zrk"));
}

TEST_F(ZrkProgram, APromptThatAsksTwiceSaysWhenTheInputEnded) {
    Write("s/f.txt", "f");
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
    std::ifstream in(ZRK_STUB_IMAGE_PATH, std::ios::binary);
    std::stringstream stub;
    stub << in.rdbuf();
    ASSERT_GT(stub.str().size(), 0u);
    EXPECT_TRUE(Read("s.exe").compare(0, stub.str().size(), stub.str()) == 0);
#endif
}

// Waits (at most about ten seconds) until the terminal's echo flag is `on`.
static bool WaitForEcho(int terminal, bool on) {
    for (int i = 0; i < 1000; ++i) {
        termios settings;
        if (tcgetattr(terminal, &settings) == 0 && ((settings.c_lflag & ECHO) != 0) == on) return true;
        // Drain what the program writes, so it never blocks on a full terminal.
        pollfd ready = {terminal, POLLIN, 0};
        char sink[256];
        if (poll(&ready, 1, 10) > 0 && read(terminal, sink, sizeof sink) < 0) return false;
    }
    return false;
}

// Ctrl-C at the password prompt ends zrk as it always did, and the terminal
// gets its echo back.
TEST_F(ZrkProgram, CtrlCAtThePasswordPromptGivesTheEchoBack) {
    Write("s/f.txt", "f");
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (chdir(root.c_str()) == 0) execl(ZRK_PROGRAM, "zrk", "a", "-p", "p.zrk", "s", static_cast<char*>(nullptr));
        _exit(127);
    }
    EXPECT_TRUE(WaitForEcho(terminal, false));  // the prompt waits for the password
    const char interrupt = '\x03';              // the terminal turns it into SIGINT
    EXPECT_EQ(write(terminal, &interrupt, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    termios settings;
    ASSERT_EQ(tcgetattr(terminal, &settings), 0);
    EXPECT_NE(settings.c_lflag & ECHO, 0u);
    close(terminal);
    EXPECT_FALSE(fs::exists(root / "p.zrk"));
}
