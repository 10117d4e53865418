// Choosing entries by name and wildcard: what "*", "?" and "**" match,
// folders choosing what lies below them, double-byte characters, and the
// names and exclusions that chose nothing.
#include <gtest/gtest.h>

#include "archive/entry_patterns.h"

TEST(EntryPatterns, WildcardsMatchWithinAPartAndDoubleStarAcrossParts) {
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
    } cases[] = {
        {"a.txt", "a.txt", true},
        {"a.txt", "A.txt", false},          // case matters
        {"*.txt", "a.txt", true},
        {"*.txt", "src/deep/a.txt", false},  // "*" stays inside its part
        {"*.txt", "a.txt.bak", false},
        {"src/*", "src/a", true},
        {"src/*", "src/a/b.c", false},
        {"src/*", "srcx/a", false},
        {"*/*.txt", "a/b.txt", true},       // wildcards in every part
        {"*/*.txt", "b.txt", false},
        {"*/*.txt", "a/b/c.txt", false},
        {"?.c", "a.c", true},
        {"?.c", "ab.c", false},
        {"a?b", "a/b", false},              // "?" is no separator
        {"src\\a.c", "src/a.c", true},      // either separator in a pattern
        {"src/a.c", "src\\a.c", true},
        {"src//a.c/", "src/a.c", true},     // empty parts do not count
        {"**", "a/b/c", true},
        {"**/*.txt", "a.txt", true},        // "**" matches no part too
        {"**/*.txt", "a/b/c.txt", true},
        {"src/**/c.txt", "src/c.txt", true},
        {"src/**/c.txt", "src/a/b/c.txt", true},
        {"src/**/c.txt", "lib/a/c.txt", false},
        {"**/b/**", "a/b/c", true},
        {"**/b/**/d", "a/b/c/e", false},
        {"a**", "a/b", false},              // "**" inside a part is "*"
        {"a**", "axx", true},
        {"*", "", false},                   // an empty path has no part to match
        {"", "", true},
        {"", "a", false},
        {"**a", "xxa", true},
        {"*a*b*c", "zzazzbzzc", true},
        {"*a*b*c", "zzazzczzb", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WildcardMatch(c.pattern, c.path, NameEncoding::kUtf8), c.matches)
            << c.pattern << " / " << c.path;
        EXPECT_EQ(WildcardMatch(c.pattern, c.path, NameEncoding::kShiftJis), c.matches)
            << c.pattern << " / " << c.path;
    }
}

TEST(EntryPatterns, AMultiByteCharacterIsOneCharacter) {
    // 表 in Shift-JIS is 0x95 0x5C: its second byte is no separator and
    // "?" takes both bytes.
    const std::string sjis = "\x95\x5C";
    EXPECT_TRUE(WildcardMatch("?", sjis, NameEncoding::kShiftJis));
    EXPECT_TRUE(WildcardMatch("?.txt", sjis + ".txt", NameEncoding::kShiftJis));
    EXPECT_FALSE(WildcardMatch("\x95/", sjis, NameEncoding::kShiftJis));
    EXPECT_FALSE(PatternChooses("\x95", sjis + "x", NameEncoding::kShiftJis));
    // 表 in UTF-8: three bytes, one character.
    const std::string utf8 = "\xE8\xA1\xA8";
    EXPECT_TRUE(WildcardMatch("?", utf8, NameEncoding::kUtf8));
    EXPECT_TRUE(WildcardMatch("d/?.txt", "d/" + utf8 + ".txt", NameEncoding::kUtf8));
    EXPECT_FALSE(WildcardMatch("??", utf8, NameEncoding::kUtf8));
}

TEST(EntryPatterns, AFolderChoosesWhatLiesBelowIt) {
    struct Case {
        const char* pattern;
        const char* path;
        bool chooses;
    } cases[] = {
        {"src", "src/a.c", true},
        {"src/", "src/sub/a.c", true},
        {"src", "srcx/a.c", false},
        {"s?c", "src/a.c", true},
        {"src/sub", "src/sub/deep/a.c", true},
        {"src/sub", "src/subway.c", false},
        {"sub", "src/sub/a.c", false},  // a folder is named from the top
        {"*/sub", "src/sub/a.c", true},
        {"*", "src/sub/a.c", true},     // "*" chooses every top folder, so everything
        {"src/*", "src/sub/a.c", true}, // and src/* everything below src
        {"**/sub", "x/y/sub/a.c", true},
        {"src/*.c", "src/sub/a.c", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PatternChooses(c.pattern, c.path, NameEncoding::kUtf8), c.chooses)
            << c.pattern << " / " << c.path;
    }
}

TEST(EntryPatterns, ChooseEntriesAppliesNamesThenExclusions) {
    // Stored names in code page 932's ASCII subset, "\"-separated.
    const std::vector<std::string> stored = {"t\\a.txt", "t\\b.bin", "t\\sub\\c.txt", "u\\d.txt"};
    PatternList all, names, excludes;
    std::vector<std::string> unmatched;
    EXPECT_EQ(ChooseEntries(stored, all, all, &unmatched), std::vector<bool>(4, true));
    EXPECT_TRUE(unmatched.empty());

    names.patterns = {"t/*.txt", "nothing*", "u", "t/sub"};
    excludes.patterns = {"*/sub/*", "u/none"};
    std::vector<std::string> unmatchedExcludes;
    EXPECT_EQ(ChooseEntries(stored, names, excludes, &unmatched, &unmatchedExcludes),
              (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(unmatched, std::vector<std::string>{"nothing*"});
    EXPECT_EQ(unmatchedExcludes, std::vector<std::string>{"u/none"});

    // A name whose entries are all excluded still counts as matched.
    names.patterns = {"t/sub"};
    EXPECT_EQ(ChooseEntries(stored, names, excludes, &unmatched), std::vector<bool>(4, false));
    EXPECT_TRUE(unmatched.empty());
    EXPECT_EQ(excludes.FirstChoosing("t/sub/c.txt"), 0);
    EXPECT_EQ(excludes.FirstChoosing("t/c.txt"), -1);
}

TEST(EntryPatterns, AListRemembersWhichPatternsNeverChose) {
    PatternList list;
    list.patterns = {"a/*", "**/b.txt", "never"};
    EXPECT_TRUE(list.ChoosesNoting("a/x"));
    EXPECT_TRUE(list.ChoosesNoting("a/b.txt"));  // both of the first two
    EXPECT_FALSE(list.ChoosesNoting("c/d"));
    EXPECT_EQ(list.NeverChosen(), std::vector<size_t>{2});
    PatternList fresh;
    fresh.patterns = {"x"};
    EXPECT_EQ(fresh.NeverChosen(), std::vector<size_t>{0});
}
