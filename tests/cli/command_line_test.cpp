// The command line of zrk: what each form means, and the mistakes it names.
#include <gtest/gtest.h>

#include "cli/command_line.h"
#include "cli/listing.h"

// Cuts a line at spaces only. Runs of spaces yield no empty arguments and quotes have no meaning,
// so a case here cannot hold an argument that is empty or contains a space. An empty line gives an
// empty vector, which the "no command" case relies on.
static std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> args;
    size_t at = 0;
    while (at < line.size()) {
        size_t end = line.find(' ', at);
        if (end == std::string::npos) end = line.size();
        if (end > at) args.push_back(line.substr(at, end - at));
        // After the last word this is one past the line's length, which ends the loop.
        at = end + 1;
    }
    return args;
}

// Each row is parsed into fresh options, so the columns a line does not mention check the
// defaults: level 1, no password, ask about existing files.
TEST(CommandLine, AcceptedForms) {
    struct Case {
        const char* line;
        char command;
        int level;
        const char* archive;
        // The number of names besides the archive: `a -2 out.zrk d1 d2 f.txt` gives 3.
        size_t paths;
        // These two tell an empty password from none: `--password=` sets only the first, a bare
        // `-p` sets both, and a line without either option leaves both false.
        bool passwordGiven, prompt;
        const char* password;
        ExistingFilePolicy existing;
    } cases[] = {
        {"a out.zrk dir", 'a', 1, "out.zrk", 1, false, false, "", kExistingAsk},
        {"a -2 out.zrk d1 d2 f.txt", 'a', 2, "out.zrk", 3, false, false, "", kExistingAsk},
        {"a out.zrk -0 dir", 'a', 0, "out.zrk", 1, false, false, "", kExistingAsk},
        {"a -psecret out.zrk dir", 'a', 1, "out.zrk", 1, true, false, "secret", kExistingAsk},
        {"a -p out.zrk dir", 'a', 1, "out.zrk", 1, true, true, "", kExistingAsk},
        {"a --password= out.zrk dir", 'a', 1, "out.zrk", 1, true, false, "", kExistingAsk},
        {"x in.zrk -o there -y", 'x', 1, "in.zrk", 0, false, false, "", kExistingOverwriteAll},
        {"x -n in.zrk", 'x', 1, "in.zrk", 0, false, false, "", kExistingSkipAll},
        {"l in.zrk", 'l', 1, "in.zrk", 0, false, false, "", kExistingAsk},
        {"t -j 4 in.zrk", 't', 1, "in.zrk", 0, false, false, "", kExistingAsk},
        {"a out.zrk -- -strange-name", 'a', 1, "out.zrk", 1, false, false, "", kExistingAsk},
        {"d -psecret in.zrk dir/a.txt b", 'd', 1, "in.zrk", 2, true, false, "secret", kExistingAsk},
    };
    for (const Case& c : cases) {
        CliOptions o;
        std::string error;
        // A failed parse ends the test here, since the fields compared below would mean nothing.
        ASSERT_TRUE(ParseCommandLine(Split(c.line), &o, &error)) << c.line << ": " << error;
        EXPECT_EQ(o.command, c.command) << c.line;
        EXPECT_EQ(o.level, c.level) << c.line;
        EXPECT_EQ(o.archive, c.archive) << c.line;
        EXPECT_EQ(o.paths.size(), c.paths) << c.line;
        EXPECT_EQ(o.passwordGiven, c.passwordGiven) << c.line;
        EXPECT_EQ(o.promptPassword, c.prompt) << c.line;
        EXPECT_EQ(o.password, c.password) << c.line;
        EXPECT_EQ(o.existing, c.existing) << c.line;
    }
    // A value attached or as the next argument: the same options.
    const char* const sameForms[][2] = {
        {"x a.zrk -oout", "x a.zrk -o out"},
        {"x a.zrk -j4", "x a.zrk -j 4"},
        {"x a.zrk -kkey.bin", "x a.zrk -k key.bin"},
        {"x a.zrk --keyfile=key.bin", "x a.zrk --keyfile key.bin"},
        {"x a.zrk --codepage=1252", "x a.zrk --codepage 1252"},
        {"x a.zrk --password=s", "x a.zrk --password s"},
        {"x a.zrk -x*.o", "x a.zrk -x *.o"},
        {"x a.zrk -x!*.o", "x a.zrk -x *.o"},
    };
    // The two parses are compared with each other, not with expected values; the parse after this
    // loop pins the actual values of three of these options.
    for (const auto& forms : sameForms) {
        CliOptions attached, separate;
        std::string error;
        ASSERT_TRUE(ParseCommandLine(Split(forms[0]), &attached, &error)) << forms[0] << ": " << error;
        ASSERT_TRUE(ParseCommandLine(Split(forms[1]), &separate, &error)) << forms[1] << ": " << error;
        EXPECT_EQ(attached.outputFolder, separate.outputFolder) << forms[0];
        EXPECT_EQ(attached.jobs, separate.jobs) << forms[0];
        EXPECT_EQ(attached.keyFile, separate.keyFile) << forms[0];
        EXPECT_EQ(attached.codePage, separate.codePage) << forms[0];
        EXPECT_EQ(attached.password, separate.password) << forms[0];
        EXPECT_EQ(attached.excludes, separate.excludes) << forms[0];
        // Equal paths also show that a separate value was consumed by its option: had `-o` not
        // taken `out`, it would turn up here as a name to unpack.
        EXPECT_EQ(attached.paths, separate.paths) << forms[0];
    }
    CliOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(Split("x a.zrk --codepage 1252 -k key.bin -o out"), &o, &error));
    EXPECT_EQ(o.codePage, 1252u);
    EXPECT_EQ(o.keyFile, "key.bin");
    EXPECT_EQ(o.outputFolder, "out");
    // Neither `--help` nor `--version` needs a command or an archive. The options still hold the
    // previous parse here, so only the help flag is looked at.
    ASSERT_TRUE(ParseCommandLine(Split("--help"), &o, &error));
    EXPECT_TRUE(o.help);
    CliOptions v;
    ASSERT_TRUE(ParseCommandLine(Split("--version"), &v, &error));
    EXPECT_TRUE(v.version);
}

TEST(CommandLine, NamesExclusionsStreamsAndVerbosity) {
    CliOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(Split("x a.zrk src/* -x *.o -x@skip.lst -x!*.tmp b.txt -v"), &o, &error))
        << error;
    // The archive is not among the paths, and options between the names do not end the list.
    // Vector equality checks the order as well.
    EXPECT_EQ(o.paths, (std::vector<std::string>{"src/*", "b.txt"}));
    EXPECT_EQ(o.excludes, (std::vector<std::string>{"*.o", "*.tmp"}));
    EXPECT_EQ(o.excludeLists, std::vector<std::string>{"skip.lst"});
    EXPECT_EQ(o.verbosity, kVerbosityNames);

    // `-bb1` must give the same verbosity as `-v` above, and `-bb0` the same as no option at all.
    struct Case {
        const char* line;
        int verbosity;
        bool toStandardOutput, technicalListing;
    } cases[] = {
        {"t a.zrk -q", kVerbosityQuiet, false, false},
        {"t a.zrk -bb1", kVerbosityNames, false, false},
        {"t a.zrk -bb0", kVerbosityNormal, false, false},
        {"x -so a.zrk f.txt", kVerbosityNormal, true, false},
        {"l -slt a.zrk", kVerbosityNormal, false, true},
    };
    for (const Case& c : cases) {
        CliOptions parsed;
        ASSERT_TRUE(ParseCommandLine(Split(c.line), &parsed, &error)) << c.line << ": " << error;
        EXPECT_EQ(parsed.verbosity, c.verbosity) << c.line;
        EXPECT_EQ(parsed.toStandardOutput, c.toStandardOutput) << c.line;
        EXPECT_EQ(parsed.technicalListing, c.technicalListing) << c.line;
    }
}

// Each line must be refused with a message containing the given fragment, so the wording around it
// may change freely. Mistakes of combination need the whole line: `-o` is valid alone but not
// beside `-so`.
TEST(CommandLine, MistakesAreNamed) {
    struct Case {
        const char* line;
        const char* mentions;
    } cases[] = {
        {"", "no command"},
        {"z a.zrk", "unknown command 'z'"},
        {"a", "no archive"},
        {"a out.zrk", "nothing to pack"},
        {"x a.zrk -w", "unknown option -w"},
        {"a - dir", "cannot be written to a pipe"},
        {"x -", "cannot be read from a pipe"},
        {"t a.zrk -so f", "-so is not an option of the command t (it is one of x and e)"},
        {"x a.zrk -so", "-so writes one file"},
        {"x a.zrk -so f -o out", "either -so or -o"},
        {"x a.zrk -slt", "-slt is not an option of the command x"},
        {"x a.zrk -x", "-x needs a value"},
        {"d in.zrk", "nothing to delete"},
        {"x a.zrk -o", "-o needs a value"},
        {"a out.zrk d -psecret -k key", "either a password"},
        {"x a.zrk --sfx", "--sfx is not an option of the command x"},
        {"x a.zrk --codepage cp932", "--codepage"},
        {"t a.zrk -j 0", "-j"},
        {"a out.zrk d -o there", "-o is not an option of the command a"},
        {"t a.zrk -n", "-n is not an option of the command t"},
        {"x a.zrk -2", "-2 is not an option of the command x"},
        {"l a.zrk -j 2", "-j is not an option of the command l"},
        {"x a.zrk -y -n", "either -y (overwrite) or -n"},
        {"x a.zrk -q -v", "contradict"},
        {"a out.zrk d -0 -2", "give one level"},
        {"x a.zrk -o one -o two", "give one output folder: 'one' and 'two' were both given"},
        {"x a.zrk -k one --keyfile two", "give one key file: 'one' and 'two' were both given"},
        {"x a.zrk --keyfile=", "--keyfile= needs the name of a key file"},
        {"x a.zrk -bb2", "unknown option -bb2"},
        {"x a.zrk --password", "--password needs a value"},
    };
    for (const Case& c : cases) {
        CliOptions o;
        std::string error;
        // Expectations, not assertions, so one wrong message does not hide the rows after it.
        EXPECT_FALSE(ParseCommandLine(Split(c.line), &o, &error)) << c.line;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.line << ": " << error;
    }
}

TEST(Listing, AttributesAndNames) {
    // 0x21 is read-only (0x01) plus archive (0x20); 0x16 is hidden (0x02), system (0x04) and
    // directory (0x10). Each attribute keeps its own column, with a dot where it is absent.
    EXPECT_EQ(FormatAttributes(0x21), "R...A");
    EXPECT_EQ(FormatAttributes(0x16), ".HSD.");
    // Only the last part of the name is looked for, so the test does not settle how the backslash
    // is shown.
    EXPECT_EQ(DisplayName("plain\\name.txt").find("name.txt") != std::string::npos, true);
    // 116444736000000000 is 1970-01-01 00:00:00 UTC.
    EXPECT_EQ(FormatFileTime(116444736000000000ull).size(), 19u);
    // File times count steps of 100 nanoseconds from 1601, so 10000000 make a second. The second
    // row adds 86461 seconds, a day, a minute and a second, to 1970. The year 2000 has a leap day
    // because 400 divides it; 2100 has none, so one second after 28 February 23:59:59 is 1 March.
    struct Case {
        uint64_t fileTime;
        const char* text;
    } times[] = {
        {0, "1601-01-01T00:00:00Z"},
        {116444736000000000ull + 10000000ull * 86461, "1970-01-02T00:01:01Z"},
        {116444736000000000ull + 10000000ull * 951782400, "2000-02-29T00:00:00Z"},  // a leap day
        {116444736000000000ull + 10000000ull * 4107542399, "2100-02-28T23:59:59Z"},  // no leap day
        {116444736000000000ull + 10000000ull * 4107542400, "2100-03-01T00:00:00Z"},
        {130000000000000000ull, "2012-12-14T23:06:40Z"},
    };
    for (const Case& c : times) EXPECT_EQ(FormatFileTimeUtc(c.fileTime), c.text) << c.fileTime;
}

TEST(Listing, ControlCharactersAreSpelledOut) {
    EXPECT_EQ(EscapeControlCharacters("a\nb\tc\x7F"), "a\\x0Ab\\x09c\\x7F");
    // Bytes from 0x80 up must pass unchanged, or double-byte and UTF-8 names would be unreadable.
    // Where char is signed they are negative, so a plain comparison with 0x20 would wrongly escape
    // them.
    EXPECT_EQ(EscapeControlCharacters("plain \xE8\xA1\xA8"), "plain \xE8\xA1\xA8");
    // A name with a line break must not be able to start a new line in the output.
    EXPECT_EQ(DisplayName("new\nline").find('\n'), std::string::npos);
}
