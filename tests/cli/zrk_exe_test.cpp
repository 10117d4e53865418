// zrk.exe as scripts on Windows run it, through the command interpreter:
// chosen entries with wildcards (a double-byte name among them), one file to
// standard output, the listing for programs, the version and its resource,
// and the empty key file.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "archive_test_support.h"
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
