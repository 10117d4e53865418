#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/stored_names.h"

#ifdef _WIN32

TEST(StoredNamesTest, WindowsNamesAreStoredAsTheyAre) {
    const std::string kName = "docs\\\x95\x5C\\a.txt";
    std::string converted;
    ASSERT_TRUE(NativeToStoredName(kName, &converted));
    EXPECT_EQ(converted, kName);
    ASSERT_TRUE(StoredToNativeName(kName, &converted));
    EXPECT_EQ(converted, kName);
}

#else

// Sets a code page for one test and restores the previous one.
class StoredNamesTest : public ::testing::Test {
protected:
    void SetUp() override { saved = GetArchiveCodePage(); }
    void TearDown() override { SetArchiveCodePage(saved); }
    unsigned saved = 0;
};

struct NameCase {
    const char* walkName;  // UTF-8, "\"-separated, as the walk yields it
    const char* stored;    // code page 932, "\"-separated
    const char* native;    // UTF-8, "/"-separated
};

TEST_F(StoredNamesTest, CodePage932RoundTrips) {
    EXPECT_EQ(GetArchiveCodePage(), 932u);  // the default
    const NameCase kCases[] = {
        {"a.txt", "a.txt", "a.txt"},
        {"docs\\sub\\a.txt", "docs\\sub\\a.txt", "docs/sub/a.txt"},
        // 表 (U+8868) is 95 5C: its trail byte must not become a "/".
        {"\xE8\xA1\xA8\\x", "\x95\x5C\\x", "\xE8\xA1\xA8/x"},
        {"\xE8\xA1\xA8\xE7\xA4\xBA", "\x95\x5C\x8E\xA6", "\xE8\xA1\xA8\xE7\xA4\xBA"},
        // Half-width katakana ｱ (U+FF71) is the single byte B1.
        {"\xEF\xBD\xB1", "\xB1", "\xEF\xBD\xB1"},
        // The full-width tilde U+FF5E is what 81 60 reads back as.
        {"\xEF\xBD\x9E" "a", "\x81\x60" "a", "\xEF\xBD\x9E" "a"},
        {"", "", ""},
    };
    for (const NameCase& c : kCases) {
        std::string stored;
        ASSERT_TRUE(NativeToStoredName(c.walkName, &stored)) << c.walkName;
        EXPECT_EQ(stored, c.stored) << c.walkName;
        std::string native;
        ASSERT_TRUE(StoredToNativeName(c.stored, &native)) << c.walkName;
        EXPECT_EQ(native, c.native) << c.walkName;
    }
}

TEST_F(StoredNamesTest, LongNamesConvertWhole) {
    std::string walkName;
    std::string stored;
    for (int i = 0; i < 400; ++i) {
        walkName += "\xE8\xA1\xA8\\";  // 表 and a separator: 4 bytes in, 3 out
        stored += "\x95\x5C\\";
    }
    std::string converted;
    ASSERT_TRUE(NativeToStoredName(walkName, &converted));
    EXPECT_EQ(converted, stored);
    ASSERT_TRUE(StoredToNativeName(stored, &converted));
    EXPECT_EQ(converted.size(), walkName.size());
}

TEST_F(StoredNamesTest, UnconvertibleNamesFailAndLeaveTheOutputAlone) {
    const char* kBadWalkNames[] = {
        "\xC3\xA9t\xC3\xA9",          // é has no code page 932 form
        "\xF0\x9F\x98\x80",           // an emoji neither
        "\xFF\xFE",                   // not UTF-8 at all
        "\xE8\xA1",                   // UTF-8 cut short
        // One-way mappings: each has a code page 932 form, but that form
        // reads back as another character, so the name would not come back.
        "a\xC2\xA5" "b.txt",            // yen sign -> 5C, a separator
        "\xE3\x80\x9C" "a.txt",        // wave dash U+301C -> 81 60, read as U+FF5E
        "\xE2\x88\x92",               // minus sign U+2212 -> 81 7C, read as U+FF0D
        "\xE2\x80\x96",               // double vertical line U+2016 -> read as U+2225
        "\xC2\xA2",                   // cent sign -> read as U+FFE0
        "\xC2\xAC",                   // not sign -> read as U+FFE2
    };
    for (const char* name : kBadWalkNames) {
        std::string stored = "untouched";
        EXPECT_FALSE(NativeToStoredName(name, &stored)) << name;
        EXPECT_EQ(stored, "untouched");
    }
    const char* kBadStoredNames[] = {
        "abc\x81",      // a lead byte without its trail byte
        "\x81\x20",     // a lead byte followed by a non-trail byte
    };
    for (const char* name : kBadStoredNames) {
        std::string native = "untouched";
        EXPECT_FALSE(StoredToNativeName(name, &native)) << name;
        EXPECT_EQ(native, "untouched");
    }
}

TEST_F(StoredNamesTest, EmbeddedZeroBytesFail) {
    std::string withZero("a\0b", 3);
    std::string out;
    EXPECT_FALSE(NativeToStoredName(withZero, &out));
    EXPECT_FALSE(StoredToNativeName(withZero, &out));
    SetArchiveCodePage(65001);
    EXPECT_FALSE(NativeToStoredName(withZero, &out));
    EXPECT_FALSE(StoredToNativeName(withZero, &out));
}

TEST_F(StoredNamesTest, Utf8CodePageKeepsBytesAndTurnsSeparators) {
    SetArchiveCodePage(65001);
    std::string out;
    ASSERT_TRUE(NativeToStoredName("\xC3\xA9\\b", &out));
    EXPECT_EQ(out, "\xC3\xA9\\b");
    ASSERT_TRUE(StoredToNativeName("\xC3\xA9\\b", &out));
    EXPECT_EQ(out, "\xC3\xA9/b");
}

TEST_F(StoredNamesTest, OtherCodePagesByNumber) {
    SetArchiveCodePage(1252);
    std::string out;
    ASSERT_TRUE(NativeToStoredName("caf\xC3\xA9\\x", &out));
    EXPECT_EQ(out, "caf\xE9\\x");
    ASSERT_TRUE(StoredToNativeName("caf\xE9\\x", &out));
    EXPECT_EQ(out, "caf\xC3\xA9/x");
    SetArchiveCodePage(4000000000u);  // no such code page
    EXPECT_FALSE(NativeToStoredName("a", &out));
    EXPECT_FALSE(StoredToNativeName("a", &out));
}

// ASCII names are their own conversion only where the code page spells
// ASCII as ASCII; in an EBCDIC code page they must still be converted.
TEST_F(StoredNamesTest, AsciiNamesConvertInACodePageOfOtherBytes) {
    SetArchiveCodePage(500);
    std::string out;
    ASSERT_TRUE(NativeToStoredName("ab/", &out));
    EXPECT_EQ(out, "\x81\x82\x61");
    ASSERT_TRUE(StoredToNativeName("\x81\x61", &out));
    EXPECT_EQ(out, "a/");
    std::u32string text;
    ASSERT_TRUE(StoredNameToText("a", &text));
    EXPECT_EQ(text, U"/");
    // Back in code page 932 the same thread's names are kept as they are.
    SetArchiveCodePage(932);
    ASSERT_TRUE(NativeToStoredName("ab/", &out));
    EXPECT_EQ(out, "ab/");
    ASSERT_TRUE(StoredNameToText("a\\b", &text));
    EXPECT_EQ(text, U"a\\b");
}

TEST_F(StoredNamesTest, ConvertsOnManyThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&failures, t] {
            for (int i = 0; i < 500; ++i) {
                std::string stored, native;
                if (!NativeToStoredName("\xE8\xA1\xA8\\x", &stored) || stored != "\x95\x5C\\x" ||
                    !StoredToNativeName(stored, &native) || native != "\xE8\xA1\xA8/x") {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int failed : failures) EXPECT_EQ(failed, 0);
}

#endif
