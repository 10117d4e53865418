// Entries that land on one path, or that the system cannot create: each is
// refused on its own and named with its cause, every other entry comes back
// byte-identical, and nothing one entry wrote is changed by another. The
// same table runs natively and under Wine, at the three levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>

#include "archive/output_names.h"
#include "name_cases.h"
#include "platform/file_info.h"
#include "platform/base_directory.h"
#include "platform/file_lock.h"
#include "platform/file_attributes.h"
#include "platform/paths.h"
#include "platform/process_id.h"
#include "platform/stored_names.h"

namespace {

const bool kWindows = kPathSeparator == '\\';
const uint64_t kSomeTime = 131000000000000000ull;

class OutputConflicts : public ::testing::Test {
protected:
    // Meant for names that can be converted, as a failure here also fails the test. The loop below
    // converts refused names itself for that reason.
    std::string NativeOf(const std::string& stored) {
        std::string native;
        EXPECT_TRUE(StoredToNativeName(stored, &native)) << stored;
        return native;
    }
    ScratchFolder scratch;
};

TEST_F(OutputConflicts, EveryEntryOutsideAConflictComesBackAndEveryRefusedOneIsNamed) {
    int run = 0;
    for (const NameCase& c : NameCases()) {
        for (const NameCaseLevel& level : kNameCaseLevels) {
            SCOPED_TRACE(std::string(c.title) + ", " + level.name);
            const std::vector<FixtureEntry> entries = NameCaseEntries(c);
            const std::string archive = scratch.At("c.zrk");
            ASSERT_TRUE(WriteWholeFile(archive, NameCaseArchive(entries, level)));
            const std::string out = scratch.At("out-" + std::to_string(run++));
            for (const std::string& folder : c.foldersBefore) ASSERT_TRUE(CreateDirectoryChain(JoinPath(out, NativeOf(folder))));

            ArchiveEngine reader;
            EventLog log;
            ASSERT_TRUE(ReadyEngine(reader, UnpackOptions(archive, out), log));
            EXPECT_EQ(reader.ExtractAll(), !AnyRefusedHere(c));

            std::set<size_t> unwritten(reader.Results().unwrittenEntries.begin(), reader.Results().unwrittenEntries.end());
            std::vector<std::string> namedPaths;
            for (size_t k = 0; k < log.codes.size(); ++k) {
                if (log.codes[k] == kEventEntryNotWritten) namedPaths.push_back(log.texts[k]);
            }
            EXPECT_EQ(namedPaths.size(), unwritten.size());
            for (size_t i = 0; i < c.entries.size(); ++i) {
                const NameCaseEntry& e = c.entries[i];
                SCOPED_TRACE(i);
                EXPECT_EQ(unwritten.count(i) != 0, RefusedHere(e.outcome));
                if (RefusedHere(e.outcome)) {
                    std::string native;
                    if (!StoredToNativeName(e.name, &native)) native = NativeSeparators(e.name);
                    const std::string path = JoinPath(out, native);
                    EXPECT_NE(std::find(namedPaths.begin(), namedPaths.end(), path), namedPaths.end()) << path;
                    continue;
                }
                const std::string path = JoinPath(out, NativeOf(e.name));
                if (e.folder) {
                    EXPECT_EQ(GetPathKind(path), kPathFolder) << path;
                } else {
                    EXPECT_TRUE(ReadWholeFile(path) == entries[i].content) << path;
                }
            }
            // The cause of each refusal, in the order they came.
            std::vector<EntryFailureKind> expectedKinds;
            for (const NameCaseEntry& e : c.entries) {
                if (RefusedHere(e.outcome)) expectedKinds.push_back(e.kind);
            }
            EXPECT_EQ(log.Count(kEventEntryNotWritten), static_cast<int>(expectedKinds.size()));
            for (size_t k = 0; k < log.details.size(); ++k) {
                if (log.codes[k] == kEventEntryNotWritten) EXPECT_FALSE(log.details[k].empty());
            }
        }
    }
}

// The kind of each refusal travels in entryFailure while its event is raised.
struct KindLog {
    std::vector<EntryFailureKind> kinds;
};
int RecordKind(uint32_t code, std::string, ArchiveEngine* engine) {
    if (code == kEventEntryNotWritten) static_cast<KindLog*>(engine->Context())->kinds.push_back(engine->Results().entryFailure);
    return 0;
}

TEST_F(OutputConflicts, EachRefusalSaysItsCause) {
    for (const NameCase& c : NameCases()) {
        SCOPED_TRACE(c.title);
        std::vector<FixtureEntry> entries;
        for (const NameCaseEntry& e : c.entries) {
            FixtureEntry entry;
            entry.name = e.name;
            if (e.folder) entry.attributes = kAttributeDirectory;
            else entry.content = BytesOf("content of " + e.name);
            entries.push_back(entry);
        }
        const std::string archive = scratch.At("k.zrk");
        ASSERT_TRUE(WriteWholeFile(archive, BuildCurrentArchive(entries, FixtureOptions())));
        ScratchFolder target;
        for (const std::string& folder : c.foldersBefore) {
            ASSERT_TRUE(CreateDirectoryChain(JoinPath(target.Path(), NativeOf(folder))));
        }
        ArchiveEngine reader;
        KindLog log;
        EngineCallbacks readerCallbacks;
        readerCallbacks.eventCallback = RecordKind;
        readerCallbacks.context = &log;
        ASSERT_TRUE(ReadyEngine(reader, UnpackOptions(archive, target.Path()), readerCallbacks));
        reader.ExtractAll();
        std::vector<EntryFailureKind> expected;
        for (const NameCaseEntry& e : c.entries) {
            if (RefusedHere(e.outcome)) expected.push_back(e.kind);
        }
        EXPECT_EQ(log.kinds, expected);
    }
}

// Two stored names stand for one output path when their keys are equal. The plain rule compares
// the decoded text, so two codes of one character match but case counts. The Windows rule also
// ignores case, full-width, Greek and Cyrillic letters included, and trailing dots and spaces.
TEST(OutputKeys, TheRuleOfEachSystem) {
    struct Case {
        std::string a, b;
        bool sameText, sameOnWindows;
    } cases[] = {
        {"a.txt", "a.txt", true, true},
        {"A.txt", "a.txt", false, true},
        {"dir\\Notes.TXT", "DIR\\notes.txt", false, true},
        {"a.txt.", "a.txt", false, true},
        {"a.txt ", "a.txt", false, true},
        {"\xED\x40", "\xFA\x5C", true, true},            // one character, two codes
        {"\x82\x60", "\x82\x81", false, true},           // full-width A and a
        {"\x83\x9F", "\x83\xBF", false, true},           // Greek Alpha and alpha
        {"\x84\x40", "\x84\x70", false, true},           // Cyrillic A and a
        {"\x83\x41", "\x83\x40", false, false},          // katakana a and small a: no case
        {"a\\b", "a\\c", false, false},
        {"\x95\x5C\\x", "\x95\x5C\\X", false, true},     // 0x5C as a trail byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        // The keys are compared only with each other, so the test does not depend on what a key
        // looks like.
        EXPECT_EQ(OutputKey(c.a, kRuleSameText) == OutputKey(c.b, kRuleSameText), c.sameText);
        EXPECT_EQ(OutputKey(c.a, kRuleWindows) == OutputKey(c.b, kRuleWindows), c.sameOnWindows);
    }
    EXPECT_EQ(OutputKey("bad\x81", kRuleSameText), "");
    // The rule follows the same build-time separator as the table, so both must expect the same
    // system.
    EXPECT_EQ(RunningSystemRule(), kWindows ? kRuleWindows : kRuleSameText);
}

}  // namespace

namespace {

// Cancels the extraction once its first piece is done.
std::atomic<int> g_control{kControlRun};
// A report with nothing done yet is passed over, so the cancel comes after some output exists.
// Looking at the low half alone is enough, because the content is only 1572864 bytes.
int CancelAtFirstProgress(uint32_t doneLow, uint32_t, uint32_t, uint32_t, ArchiveEngine*) {
    if (doneLow > 0) g_control.store(kControlCancel);
    return 0;
}

// An old file is replaced only by a complete, intact entry: after a damaged
// entry or a cancel it is byte-identical, and no temporary file is left.
// Where no file was, a damaged entry's output stays under its name.
TEST(OldFiles, AreReplacedOnlyByACompleteEntry) {
    ScratchFolder scratch;
    const Bytes content = MakeData(DataKind::kMixed, 3 * 1048576 / 2, 7);
    const Bytes old = BytesOf("the user's old file");
    std::vector<FixtureEntry> entries(1);
    entries[0].name = "a.txt";
    entries[0].content = content;
    FixtureOptions stored;
    stored.compressData = false;
    Bytes damaged = BuildCurrentArchive(entries, stored);
    damaged[16 + 100] ^= 0xFF;  // inside the raw content: a checksum mismatch
    ASSERT_TRUE(WriteWholeFile(scratch.At("damaged.zrk"), damaged));
    ASSERT_TRUE(WriteWholeFile(scratch.At("intact.zrk"), BuildCurrentArchive(entries, FixtureOptions())));
    struct Case {
        const char* archive;
        bool cancel;
        bool oldThere;
        bool result;
        size_t sizeAfter;  // of a.txt; 0: none
    } cases[] = {
        {"damaged.zrk", false, true, true, 0},
        {"damaged.zrk", false, false, true, content.size()},
        {"intact.zrk", true, true, false, 0},
        {"intact.zrk", true, false, false, 0},
        {"intact.zrk", false, true, true, content.size()},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.archive) + (c.cancel ? " cancelled" : "") + (c.oldThere ? " over an old file" : ""));
        const std::string out = scratch.At("o" + std::to_string(run++));
        ASSERT_TRUE(CreateDirectoryChain(out));
        if (c.oldThere) ASSERT_TRUE(WriteWholeFile(JoinPath(out, "a.txt"), old));
        ArchiveEngine reader;
        EventLog log;
        EngineCallbacks readerCallbacks = LoggingTo(log);
        g_control.store(kControlRun);
        if (c.cancel) {
            readerCallbacks.control = &g_control;
            readerCallbacks.progressCallback = CancelAtFirstProgress;
        }
        ASSERT_TRUE(ReadyEngine(reader, UnpackOptions(scratch.At(c.archive), out), readerCallbacks));
        EXPECT_EQ(reader.ExtractAll(), c.result);
        const std::vector<std::string> left = ListEverything(out);
        if (c.sizeAfter == content.size() && !c.cancel && std::string(c.archive) == "intact.zrk") {
            EXPECT_TRUE(ReadWholeFile(JoinPath(out, "a.txt")) == content);
        } else if (c.oldThere) {
            EXPECT_TRUE(ReadWholeFile(JoinPath(out, "a.txt")) == old);
        } else if (c.sizeAfter > 0) {
            EXPECT_EQ(ReadWholeFile(JoinPath(out, "a.txt")).size(), c.sizeAfter);
        }
        const size_t expectedItems = (c.oldThere || c.sizeAfter > 0) ? 1u : 0u;
        EXPECT_EQ(left.size(), expectedItems);  // no temporary beside it
    }
}

// A killed run leaves its temporary beside the file it was writing. The
// next run that puts that file in place deletes only the temporaries that
// are provably unfinished copies of it: the name fits, no one holds the
// lock, and its bytes, at least one, are the start of the finished file.
// A file at the run's own first temporary name is passed over, not opened.
TEST(OldFiles, LeftTemporariesGoOnlyWhenTheyAreUnfinishedCopies) {
    ScratchFolder scratch;
    const Bytes content = MakeData(DataKind::kMixed, 200000, 3);
    std::vector<FixtureEntry> entries(1);
    entries[0].name = "a.txt";
    entries[0].content = content;
    ASSERT_TRUE(WriteWholeFile(scratch.At("a.zrk"), BuildCurrentArchive(entries, FixtureOptions())));
    const std::string out = scratch.At("o");
    const Bytes start(content.begin(), content.begin() + 70000);
    Bytes longer = content;
    longer.push_back(0);
    Bytes strayByte = start;
    strayByte.back() ^= 1;
    struct Left {
        const char* name;
        Bytes bytes;
        bool removed;
    } lefts[] = {
        {"a.txt.99999996-0.partial", start, true},
        {"a.txt.99999996-1.partial", content, true},  // killed before its move
        {"a.txt.2024-05.partial", BytesOf("notes"), false},  // a user's file: its name fits
        {"a.txt.7-0.partial", Bytes(), false},  // empty: nothing shows it is ours
        {"a.txt.8-0.partial", longer, false},
        {"a.txt.9-0.partial", strayByte, false},
        {"a.txt.10-0.partial", start, false},  // its writer lives: it holds the lock
        {"a.txt.x-0.partial", start, false},
        {"b.txt.11-0.partial", start, false},
    };
    for (const Left& left : lefts) MakeFile(JoinPath(out, left.name), left.bytes, kSomeTime);
    // This run's own first name is taken: it writes under the next one and
    // leaves that file alone.
    const std::string ownFirst = JoinPath(out, "a.txt." + std::to_string(CurrentProcessId()) + "-0.partial");
    MakeFile(ownFirst, BytesOf("taken"), kSomeTime);
    FileLock writer;
    ASSERT_EQ(writer.TryLock(JoinPath(out, "a.txt.10-0.partial"), false), kLockTaken);
    ArchiveEngine reader;
    EngineOptions readerOptions;
    EngineCallbacks readerCallbacks;
    EventLog log;
    ASSERT_TRUE(reader.AllocateBuffers());
    AttachLog(readerCallbacks, log);
    readerOptions.archivePath = scratch.At("a.zrk");
    readerOptions.outputFolder = out;
    reader.SetCallbacks(readerCallbacks);
    reader.SetOptions(readerOptions);
    ASSERT_TRUE(reader.ExtractAll());
    EXPECT_TRUE(ReadWholeFile(JoinPath(out, "a.txt")) == content);
    writer.Release();
    std::set<std::string> removed;
    for (size_t i = 0; i < log.codes.size(); ++i) {
        if (log.codes[i] == kEventStaleTemporaryRemoved) removed.insert(log.texts[i]);
    }
    EXPECT_TRUE(ReadWholeFile(ownFirst) == BytesOf("taken"));
    EXPECT_EQ(removed.count(MakeFullPath(ownFirst)), 0u);
    for (const Left& left : lefts) {
        const std::string path = MakeFullPath(JoinPath(out, left.name));
        EXPECT_EQ(removed.count(path), left.removed ? 1u : 0u) << left.name;
        if (left.removed) {
            EXPECT_FALSE(PathExists(path)) << left.name;
        } else {
            EXPECT_TRUE(ReadWholeFile(path) == left.bytes) << left.name;
        }
    }
}

}  // namespace
