/*
 * Runs tables of inputs and expected results through the functions that join paths and make them
 * full, for Windows and POSIX syntax. No platform switch surrounds the tests, so both syntaxes are
 * checked on every system. The functions work on bytes, and the Windows ones must step over
 * double-byte characters to find real separators.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/path_syntax.h"

struct JoinCase {
    const char* folder;
    const char* name;
    const char* joined;
};

// A backslash is added unless the folder is empty, ends in a colon or already ends in a real
// separator. An empty name still gets one, so "dir" becomes "dir\".
TEST(PathSyntaxTest, JoinWindowsPath) {
    const JoinCase kCases[] = {
        {"C:", "x", "C:x"},
        {"C:\\", "x", "C:\\x"},
        {"", "x", "x"},
        {"C:\\dir", "x", "C:\\dir\\x"},
        {"\\\\server\\share", "x", "\\\\server\\share\\x"},
        {"dir", "", "dir\\"},
        // The trail byte 0x5C of a double-byte character is no separator.
        {"C:\\\x95\x5C", "x", "C:\\\x95\x5C\\x"},
        {"C:\\\x95\x5C\\", "x", "C:\\\x95\x5C\\x"},
    };
    for (const JoinCase& c : kCases) {
        EXPECT_EQ(JoinWindowsPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
    }
}

struct FullPathCase {
    const char* path;
    const char* base;
    const char* full;
};

// Paths with a drive or a leading double backslash stay as they are, even the drive-relative
// "D:x". A single leading backslash takes just the drive of the base, and other names are joined
// to the whole base.
TEST(PathSyntaxTest, MakeWindowsFullPath) {
    const FullPathCase kCases[] = {
        {"a\\b", "C:\\prog", "C:\\prog\\a\\b"},
        {"\\a", "C:\\prog", "C:\\a"},
        {"D:x", "C:\\prog", "D:x"},
        {"D:\\x", "C:\\prog", "D:\\x"},
        {"\\\\server\\share\\x", "C:\\prog", "\\\\server\\share\\x"},
        {"a", "C:\\", "C:\\a"},
        {"a", "", "a"},
        // A base without a drive lends no drive part.
        {"\\a", "\\\\server\\share", "\\a"},
        {"\x95\x5C\\f", "C:\\prog", "C:\\prog\\\x95\x5C\\f"},
    };
    for (const FullPathCase& c : kCases) {
        EXPECT_EQ(MakeWindowsFullPath(c.path, c.base), c.full) << c.path << " on " << c.base;
    }
}

TEST(PathSyntaxTest, JoinPosixPath) {
    const JoinCase kCases[] = {
        {"/usr", "x", "/usr/x"},
        {"/", "x", "/x"},
        {"", "x", "x"},
        {"dir/", "x", "dir/x"},
        {"dir", "a/b", "dir/a/b"},
        // UTF-8 continuation bytes are never a separator.
        {"/\xE8\xA1\xA8", "x", "/\xE8\xA1\xA8/x"},
    };
    for (const JoinCase& c : kCases) {
        EXPECT_EQ(JoinPosixPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
    }
}

// Only a leading slash makes a path absolute here; backslashes and colons pass through as part of
// the name.
TEST(PathSyntaxTest, MakePosixFullPath) {
    const FullPathCase kCases[] = {
        {"a/b", "/opt/prog", "/opt/prog/a/b"},
        {"/a", "/opt/prog", "/a"},
        {"a", "/", "/a"},
        {"a:b", "/opt/prog", "/opt/prog/a:b"},  // a colon is an ordinary character
        {"a\\b", "/opt/prog", "/opt/prog/a\\b"},
    };
    for (const FullPathCase& c : kCases) {
        EXPECT_EQ(MakePosixFullPath(c.path, c.base), c.full) << c.path << " on " << c.base;
    }
}
