#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct SplitCase {
    const char* text;
    std::vector<std::string> tokens;
};

TEST(SplitCommandLine, TokensAsTheShellPassesThem) {
    const SplitCase cases[] = {
        {"", {}},
        {"    ", {}},
        {"\"\"", {}},
        {"a.txt", {"a.txt"}},
        {"\"C:\\My Files\\a b.txt\"", {"C:\\My Files\\a b.txt"}},
        {"\"C:\\x y\" \"D:\\z\"", {"C:\\x y", "D:\\z"}},
        {"  one   two ", {"one", "two"}},
        {"ab\"cd ef", {"ab\"cd", "ef"}},         // a quote inside a token is a byte
        {"\"unterminated path", {"unterminated path"}},
        {"tab\there", {"tab\there"}},            // tabs do not separate
        {"\"\" x", {"x"}},
        {"\"a\"b", {"a", "b"}},                  // the closing quote ends the token
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(SplitCommandLine(c.text), c.tokens) << "text: " << c.text;
    }
}

TEST(SplitCommandLine, KeepsDoubleByteCharactersWhole) {
    // Shift-JIS "表" is 0x95 0x5C: its second byte looks like a backslash.
    std::string text = "\"C:\\\x95\x5C\\a.zrk\"";
    EXPECT_EQ(SplitCommandLine(text), (std::vector<std::string>{"C:\\\x95\x5C\\a.zrk"}));
}

TEST(TextOfDataBlock, StopsAtZeroByteOrLength) {
    const char withZero[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(TextOfDataBlock(withZero, sizeof(withZero)), "ab");
    const char noZero[] = {'x', 'y', 'z'};
    EXPECT_EQ(TextOfDataBlock(noZero, 2), "xy");  // never beyond the block's length
    EXPECT_EQ(TextOfDataBlock(nullptr, 5), "");
    EXPECT_EQ(TextOfDataBlock(noZero, 0), "");
}
