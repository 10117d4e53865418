// zrk as people script it: pack a folder, list, test and unpack it again,
// and the exit codes and messages of what goes wrong.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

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
    ZrkRun Zrk(const std::string& arguments, const std::string& input = "") {
        const std::string log = (root / "zrk.log").string();
        std::string command = "cd '" + root.string() + "' && ";
        if (!input.empty()) command += "printf '" + input + "' | ";
        command += std::string("'") + ZRK_PROGRAM + "' " + arguments + " > '" + log + "' 2>&1";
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

TEST_F(ZrkProgram, NamesWithoutAFormInTheCodePageAreErrors) {
    Write("e/smile-\xF0\x9F\x98\x80.txt", "no code page 932 form");
    ZrkRun refused = Zrk("a e.zrk e");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.output.find("smile-"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("code page 932"), std::string::npos) << refused.output;
    EXPECT_FALSE(fs::exists(root / "e.zrk"));
    // In UTF-8 (code page 65001) the name has a form.
    ASSERT_EQ(Zrk("a --codepage 65001 e.zrk e").status, 0);
    ASSERT_EQ(Zrk("x --codepage 65001 e.zrk -o out").status, 0);
    EXPECT_EQ(Read("out/e/smile-\xF0\x9F\x98\x80.txt"), "no code page 932 form");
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
