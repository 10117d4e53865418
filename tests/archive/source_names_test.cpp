// Names at both ends: the writer stores only names its reader gives back as
// they were, never two entries of one name, and says what it left out; the
// extractor refuses names Windows would turn into devices.
#include <gtest/gtest.h>

#include <algorithm>

#include "archive/safe_names.h"
#include "archive_test_support.h"
#include "fixture_writer.h"
#include "name_cases.h"
#include "platform/paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

static const uint64_t kTime = 132000000000000000ull;

TEST(SafeNames, WhatWindowsCannotCreate) {
    struct Case {
        const char* name;
        bool creatable;
    } cases[] = {
        {"a.txt", true},
        {"dir\\sub\\a.txt", true},
        {"CONSOLE.txt", true},
        {"COM10", true},
        {"COM0", true},
        {"LPT", true},
        {"xCON", true},
        {"\x95\x7C.txt", true},       // a trail byte 0x7C is no "|"
        {"a.b.c", true},
        {"CON", false},
        {"con", false},
        {"Con.txt", false},
        {"NUL.tar.gz", false},
        {"PRN", false},
        {"aux", false},
        {"COM1", false},
        {"com9.log", false},
        {"LPT1.txt", false},
        {"lpt9", false},
        {"CON .txt", false},
        {"NUL.", false},
        {"sub\\AUX\\x.txt", false},
        {"a?b", false},
        {"a*b", false},
        {"a\"b", false},
        {"a<b", false},
        {"a>b", false},
        {"a|b", false},
        {"a\tb", false},
        {"trailing.", false},
        {"trailing ", false},
        {"dir.\\x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WhyWindowsCannotCreate(c.name).empty(), c.creatable) << c.name;
    }
}

class SourceNames : public ::testing::Test {
protected:
    bool Build(const std::vector<std::string>& sources) {
        std::vector<std::string> paths;
        for (const std::string& source : sources) paths.push_back(scratch.At(source));
        ArchiveEngine writer;
        EXPECT_TRUE(ReadyEngine(writer, PackOptions(scratch.At("a.zrk"), paths), log));
        return writer.Build();
    }
    std::vector<std::string> StoredNames() {
        ArchiveEngine reader;
        reader.SetOptions(UnpackOptions(scratch.At("a.zrk")));
        EXPECT_TRUE(reader.Open());
        return reader.Results().entryNames;
    }
    // The detail of the only event of this code (and the earlier item it
    // names as the one it clashes with).
    std::string DetailOf(uint32_t code, std::string* text = nullptr, std::string* clashing = nullptr) {
        EXPECT_EQ(log.Count(code), 1) << std::hex << code;
        for (size_t i = 0; i < log.codes.size(); ++i) {
            if (log.codes[i] != code) continue;
            if (text != nullptr) *text = log.texts[i];
            if (clashing != nullptr) *clashing = log.clashing[i];
            return log.details[i];
        }
        return std::string();
    }
    ScratchFolder scratch;
    EventLog log;
};

TEST_F(SourceNames, TwoSourcesOfOneStoredNameKeepTheFirst) {
    MakeFile(scratch.At("a\\f.txt"), MakeData(DataKind::kMixed, 100, 1), kTime);
    MakeFile(scratch.At("b\\f.txt"), MakeData(DataKind::kMixed, 100, 2), kTime);
    MakeFile(scratch.At("b\\g.txt"), MakeData(DataKind::kMixed, 100, 3), kTime);
    ASSERT_TRUE(Build({"a\\f.txt", "b\\f.txt", "b\\g.txt"}));
    std::string text, clashing;
    const std::string detail = DetailOf(kEventSourceNameNotStorable, &text, &clashing);
    EXPECT_EQ(text, scratch.At("b\\f.txt"));
    EXPECT_NE(detail.find(scratch.At("a\\f.txt")), std::string::npos) << detail;
    EXPECT_EQ(clashing, scratch.At("a\\f.txt"));
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"f.txt", "g.txt"}));

    // A non-zero answer ends the build.
    log.Clear();
    log.answers[kEventSourceNameNotStorable] = 1;
    EXPECT_FALSE(Build({"a\\f.txt", "b\\f.txt"}));
}

// A folder and a file of one stored name would meet at extraction as well.
TEST_F(SourceNames, AFolderAndAFileOfOneNameAreNotBothStored) {
    MakeFile(scratch.At("one\\x\\inner.txt"), MakeData(DataKind::kMixed, 10, 1), kTime);
    ASSERT_TRUE(CreateDirectoryChain(scratch.At("two\\x")));
    ASSERT_TRUE(CreateDirectoryChain(scratch.At("three")));
    MakeFile(scratch.At("three\\x"), MakeData(DataKind::kMixed, 10, 2), kTime);
    ASSERT_TRUE(Build({"two\\x", "three\\x", "one\\x"}));
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"x", "x\\inner.txt"}));
    EXPECT_EQ(log.Count(kEventSourceNameNotStorable), 1);
}

// Inputs that would land on one path when unpacked (the shared packing
// table): the one left out is named with the input it meets; one packed
// with a warning names it too and says that Windows does not tell case
// apart.
TEST_F(SourceNames, InputsThatUnpackToOnePath) {
    for (const PackingNameFile& file : PackingNameFiles()) {
        MakeFile(scratch.At(file.path), Bytes(file.content.begin(), file.content.end()), kTime);
    }
    for (const PackingNameCase& c : PackingNameCases()) {
        SCOPED_TRACE(c.title);
        log.Clear();
        std::remove(scratch.At("a.zrk").c_str());
        ASSERT_TRUE(Build(c.inputs));
        std::vector<std::string> stored = StoredNames(), expected;
        std::sort(stored.begin(), stored.end());
        for (const PackingNameFile& file : c.stored) expected.push_back(file.path);
        EXPECT_EQ(stored, expected);
        std::string text, clashing;
        if (c.leftOut != nullptr) {
            const std::string detail = DetailOf(kEventSourceNameNotStorable, &text, &clashing);
            EXPECT_EQ(detail.find(c.reason), 0u) << detail;
            EXPECT_NE(detail.find(scratch.At(c.other)), std::string::npos) << detail;
            EXPECT_EQ(text, scratch.At(c.leftOut));
            EXPECT_EQ(clashing, scratch.At(c.other));
        } else {
            EXPECT_EQ(log.Count(kEventSourceNameNotStorable), 0);
        }
        if (c.warned != nullptr) {
            const std::string detail = DetailOf(kEventNameNotPortable, &text);
            EXPECT_EQ(detail.find(c.reason), 0u) << detail;
            EXPECT_NE(detail.find(scratch.At(c.other)), std::string::npos) << detail;
            EXPECT_NE(detail.find("case"), std::string::npos) << detail;
            EXPECT_EQ(text, scratch.At(c.warned));
        } else {
            EXPECT_EQ(log.Count(kEventNameNotPortable), 0);
        }
    }
}

#ifndef _WIN32
// Only POSIX file systems hold these names at all.
TEST_F(SourceNames, NamesExtractionWouldRefuseAreNotStored) {
    MakeFile(scratch.At("s\\10:30 notes.txt"), MakeData(DataKind::kMixed, 10, 1), kTime);
    MakeFile(scratch.At("s\\CON.txt"), MakeData(DataKind::kMixed, 10, 2), kTime);
    MakeFile(scratch.At("s\\fine.txt"), MakeData(DataKind::kMixed, 10, 3), kTime);
    ASSERT_TRUE(Build({"s"}));
    std::string text, clashing = "none given";
    EXPECT_NE(DetailOf(kEventSourceNameNotStorable, &text, &clashing).find("':'"), std::string::npos);
    EXPECT_EQ(clashing, "");  // a refused name meets no other item
    EXPECT_EQ(text, scratch.At("s\\10:30 notes.txt"));
    EXPECT_NE(DetailOf(kEventNameNotPortable, &text).find("device name"), std::string::npos);
    EXPECT_EQ(text, scratch.At("s\\CON.txt"));
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"s\\CON.txt", "s\\fine.txt"}));
}

TEST_F(SourceNames, WhatTheWalkLeavesOutIsReportedAndTheRestStored) {
    MakeFile(scratch.At("s\\fine.txt"), MakeData(DataKind::kMixed, 10, 3), kTime);
    ASSERT_EQ(mkfifo(scratch.At("s\\pipe").c_str(), 0600), 0);
    ASSERT_TRUE(Build({"s"}));
    std::string text;
    EXPECT_NE(DetailOf(kEventSourceSkipped, &text).find("pipe"), std::string::npos);
    EXPECT_EQ(text, scratch.At("s\\pipe"));
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"s\\fine.txt"}));
    log.Clear();
    log.answers[kEventSourceSkipped] = 1;
    EXPECT_FALSE(Build({"s"}));
}
#endif

// On Windows a component named for a device opens the device: such entries
// are refused, wherever they sit, and the rest is extracted. Elsewhere they
// are ordinary names. (The Wine prefix of the tests maps every serial and
// parallel port to a plain file, so a fault here writes to no hardware.)
TEST_F(SourceNames, DeviceNamesAreRefusedByWindowsExtraction) {
    const std::vector<std::string> deviceNames = {"AUX",      "PRN.txt",     "sub\\COM1", "LPT1.txt",        "nul",
                                                  "CON .txt", "com9.tar.gz", "NUL.",      "Aux\\inside.txt"};
    const std::vector<FixtureEntry> entries = BadNamesAndOneGoodEntry(deviceNames, 500, "sub\\kept.txt", 700);
    const FixtureEntry& good = entries.back();
    for (bool solid : {false, true}) {
        FixtureOptions options;
        options.solid = solid;
        ASSERT_TRUE(WriteWholeFile(scratch.At("d.zrk"), BuildCurrentArchive(entries, options)));
        ArchiveEngine reader;
        log.Clear();
        log.fallback = 0;  // overwrite whatever "exists"
        const EngineOptions readerOptions = UnpackOptions(scratch.At("d.zrk"), scratch.At(solid ? "solid" : "perfile"));
        ASSERT_TRUE(CreateDirectoryChain(readerOptions.outputFolder));
        ASSERT_TRUE(ReadyEngine(reader, readerOptions, log));
        // The window program's question before extraction: nothing is there.
        EXPECT_FALSE(reader.AnyEntryExists());
        EXPECT_TRUE(reader.ExtractAll());
        EXPECT_TRUE(ReadWholeFile(reader.Options().outputFolder + kPathSeparator + NativeSeparators("sub\\kept.txt")) ==
                    good.content);
        EXPECT_FALSE(log.Saw(kEventOutputExists));
        EXPECT_FALSE(log.Saw(kEventFileCrcMismatch));
#ifdef _WIN32
        EXPECT_EQ(log.Count(kEventUnsafeEntryName), static_cast<int>(deviceNames.size()));
        EXPECT_EQ(ListEverything(reader.Options().outputFolder).size(), 2u);  // sub and sub\kept.txt
#else
        EXPECT_EQ(log.Count(kEventUnsafeEntryName), 0);
#endif
    }
}

#ifdef _WIN32
// A drive's root, with or without its separator, is a folder that exists.
TEST_F(SourceNames, ExtractionIntoADriveRoot) {
    const std::string unique = "zrk-root-" + std::to_string(GetCurrentProcessId());
    const std::vector<FixtureEntry> entries =
        MixedEntries({{unique + ".txt", 300}, {unique + "\\inner.txt", 300}});
    ASSERT_TRUE(WriteWholeFile(scratch.At("r.zrk"), BuildCurrentArchive(entries, FixtureOptions())));
    // The root itself, and a folder to be made below it given with its separator.
    const std::string folderBelow = "C:\\" + unique + "-dest\\";
    for (const std::string& root : {std::string("C:\\"), folderBelow}) {
        ArchiveEngine reader;
        log.Clear();
        log.fallback = 0;
        ASSERT_TRUE(ReadyEngine(reader, UnpackOptions(scratch.At("r.zrk"), root), log));
        EXPECT_TRUE(reader.ExtractAll()) << root;
        EXPECT_FALSE(log.Saw(kEventFolderCreateFailed)) << root;
        const std::string base = root + unique;
        EXPECT_TRUE(ReadWholeFile(base + ".txt") == entries[0].content) << root;
        EXPECT_TRUE(ReadWholeFile(base + "\\inner.txt") == entries[1].content) << root;
        DeleteFileA((base + "\\inner.txt").c_str());
        RemoveDirectoryA(base.c_str());
        DeleteFileA((base + ".txt").c_str());
    }
    RemoveDirectoryA(folderBelow.c_str());
}
#endif
