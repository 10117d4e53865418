// The stub's road through a self-extracting executable: the marker search on
// its own file, the key loop, the overwrite question and the extraction, with
// the messages the user sees, against real archives the engine builds. The
// user interface is a script of answers that records what was shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_engine.h"
#include "archive/self_extract_format.h"
#include "archive_test_support.h"
#include "crypto/key_file.h"
#include "name_cases.h"
#include "platform/paths.h"
#include "platform/stored_names.h"
#include "stub/stub_extraction.h"
#include "stub/stub_marker.h"
#include "file_contents.h"

namespace fs = std::filesystem;

// Answers the stub's questions from a script and records every message.
class ScriptedDialogs : public StubDialogs {
public:
    // Both lists grow by one entry in each call, so files[i] is what messages[i] named. Tests
    // compare the two lists in order and rely on that pairing.
    void ShowMessage(StubMessage message, const std::string& file) override {
        messages.push_back(message);
        files.push_back(file);
    }
    bool AskOverwrite() override {
        ++overwriteQuestions;
        return overwriteAnswer;
    }
    bool AskKey(StubKeyChoice* choice) override {
        // A script that runs out answers Cancel instead of failing. That also ends the stub's key
        // loop, so a test whose keys are all refused still terminates.
        if (keyAnswers.empty()) return false;  // Cancel
        *choice = keyAnswers.front();
        keyAnswers.erase(keyAnswers.begin());
        // Only answered dialogs are counted. Two scripted keys followed by a Cancel give 2, not 3.
        ++keyDialogs;
        return true;
    }
    void ShowProgress(uint64_t done, uint64_t total) override {
        lastDone = done;
        lastTotal = total;
        ++progressCalls;
    }

    std::vector<StubMessage> messages;
    std::vector<std::string> files;  // what each message named
    std::vector<StubKeyChoice> keyAnswers;
    bool overwriteAnswer = true;
    int overwriteQuestions = 0;
    int keyDialogs = 0;
    // lastDone starts at a value that no test expects, so finding 0 in it proves that ShowProgress
    // was really called with 0 and that the field was not merely left untouched.
    uint64_t lastDone = 99, lastTotal = 0;
    int progressCalls = 0;
};

// Fills only the field that belongs to the chosen kind; keyFilePath keeps its default.
static StubKeyChoice Password(const std::string& text) {
    StubKeyChoice choice;
    choice.kind = kCryptoPassword;
    choice.password = text;
    return choice;
}

static StubKeyChoice KeyFile(const std::string& path) {
    StubKeyChoice choice;
    choice.kind = kCryptoKeyFile;
    choice.keyFilePath = path;
    return choice;
}

class StubExtraction : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder name, which keeps the tests of this fixture apart.
        // A folder of the same name may remain from a run that was broken off, so it is removed
        // before anything is written.
        root = fs::temp_directory_path() /
               ("zrk_stub_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "out");
        WriteWholeFileMakingFolders((root / "src" / "pack" / "readme.txt").string(), "read me first\n");
        // The long run of one byte value makes a file of 300003 bytes, and the different ending
        // shows whether its very last bytes arrive too.
        WriteWholeFileMakingFolders((root / "src" / "pack" / "data" / "table.bin").string(),
                                    std::string(300000, '\x5C') + "end");
        WriteWholeFileMakingFolders((root / "src" / "pack" / "empty.txt").string(), "");
        stubBytes.assign(4096, 0x90);
        // A stub may hold the tag by chance; the search must pass over it.
        const char chance[] = "ZRKS\x10\x00\x00\x00";
        // The decoy is the tag followed by 16, low byte first, which is the size of a block
        // without entries, so it looks plausible until the bytes after it are checked. Stopping at
        // chance + 8 leaves out the literal's closing zero. The stub grows from 4096 to 4104
        // bytes, so tests must use stubBytes.size() rather than 4096.
        stubBytes.insert(stubBytes.begin() + 100, chance, chance + 8);
    }
    // GoogleTest calls this even when an ASSERT has ended the test body early, so failed tests
    // clear their folder as well.
    void TearDown() override { fs::remove_all(root); }

    // Builds root/setup.exe: stub, marker block and archive of src/pack.
    std::string MakeSelfExtractor(const std::string& key = "", int optionsOn = 0,
                                  const int* flags = nullptr, const std::string* texts = nullptr) {
        static const int kNoFlags[7] = {0, 0, 0, 0, 0, 0, 0};
        static const std::string kNoTexts[7];
        std::vector<uint8_t> prefix;
        EXPECT_TRUE(BuildSelfExtractPrefix(stubBytes.data(), static_cast<uint32_t>(stubBytes.size()),
                                           optionsOn, flags ? flags : kNoFlags, texts ? texts : kNoTexts,
                                           &prefix));
        const std::string path = (root / "setup.exe").string();
        EngineOptions options = PackOptions(path, {(root / "src" / "pack").string()}, stored ? 0 : 1);
        SetEnginePrefix(options, prefix);
        if (!key.empty()) SetEngineKeyText(options, kCryptoPassword, key);
        EXPECT_TRUE(BuildArchiveWith(options));
        return path;
    }

    // Follows the stub's own order: find the marker, then extract from the offset it gives. The
    // dialogs are passed by reference because the run uses up the scripted keys and the test reads
    // the records afterwards. Tests that examine the marker itself call LoadStubMarker directly.
    StubExtractionResult Run(const std::string& path, ScriptedDialogs& dialogs) {
        StubMarker marker;
        EXPECT_TRUE(LoadStubMarker(path, &marker));
        return RunStubExtraction(path, marker.archiveStart, (root / "out").string(), dialogs);
    }

    // The source given to the engine is the folder pack itself, so its name is expected again
    // below out.
    void ExpectExtracted() {
        EXPECT_EQ(ReadWholeFileText((root / "out" / "pack" / "readme.txt").string()), "read me first\n");
        EXPECT_EQ(ReadWholeFileText((root / "out" / "pack" / "data" / "table.bin").string()),
                  std::string(300000, '\x5C') + "end");
        EXPECT_TRUE(fs::exists(root / "out" / "pack" / "empty.txt"));
    }

    fs::path root;
    // Stands for the executable code in front of the marker block. Its size is the offset at which
    // the real block starts, and the tests derive their expected positions from it.
    std::vector<uint8_t> stubBytes;
    bool stored = false;  // the next archive stores its files as they are
};

TEST_F(StubExtraction, FindsTheArchiveBehindTheStubAndExtractsIt) {
    const std::string path = MakeSelfExtractor();
    StubMarker marker;
    ASSERT_TRUE(LoadStubMarker(path, &marker));
    // A block without entries is 16 bytes long, so the archive starts at 4104 + 16 = 4120. Had the
    // search accepted the decoy at offset 100, the result would be far smaller.
    EXPECT_EQ(marker.archiveStart, stubBytes.size() + 16);
    EXPECT_EQ(marker.options.windowTitle, "ZRK SelfExtractor");
    EXPECT_FALSE(marker.options.temporaryExtraction);

    ScriptedDialogs dialogs;
    EXPECT_EQ(RunStubExtraction(path, marker.archiveStart, (root / "out").string(), dialogs), kStubExtracted);
    ExpectExtracted();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.overwriteQuestions, 0);
    EXPECT_EQ(dialogs.keyDialogs, 0);
    EXPECT_GT(dialogs.progressCalls, 1);
    EXPECT_EQ(dialogs.lastDone, 0u) << "the bar is drawn once more with nothing done";
}

TEST_F(StubExtraction, OptionEntriesWrittenByTheArchiverReachTheStub) {
    // The index selects the option: 0 hides the window, 1 is the title, 2 the picker caption, 4
    // the file to open, 5 the command and 6 temporary extraction. Entry 2 has a text but the value
    // 2, so its caption must still come back empty.
    const int flags[7] = {1, 1, 2, 0, 1, 1, 1};  // 2 is not "on"
    const std::string texts[7] = {"", "My setup", "caption not used", "", "readme.txt", "setup.exe /q", ""};
    StubMarker marker;
    ASSERT_TRUE(LoadStubMarker(MakeSelfExtractor("", 1, flags, texts), &marker));
    EXPECT_TRUE(marker.options.hideWindow);
    EXPECT_EQ(marker.options.windowTitle, "My setup");
    EXPECT_EQ(marker.options.pickerCaption, "");
    EXPECT_TRUE(marker.options.openFile);
    EXPECT_EQ(marker.options.openFilePath, "readme.txt");
    EXPECT_TRUE(marker.options.runCommand);
    EXPECT_EQ(marker.options.commandLine, "setup.exe /q");
    EXPECT_TRUE(marker.options.temporaryExtraction);
}

TEST_F(StubExtraction, OptionsSwitchedOffWriteNoEntries) {
    // Every flag is set and the texts are filled in, but the general switch passed below is 0. It
    // has to win: the block stays at 16 bytes and the title keeps its default.
    const int flags[7] = {1, 1, 1, 1, 1, 1, 1};
    const std::string texts[7] = {"", "My setup", "a", "b", "c", "d", ""};
    StubMarker marker;
    ASSERT_TRUE(LoadStubMarker(MakeSelfExtractor("", 0, flags, texts), &marker));
    EXPECT_EQ(marker.archiveStart, stubBytes.size() + 16);
    EXPECT_EQ(marker.options.windowTitle, "ZRK SelfExtractor");
    EXPECT_FALSE(marker.options.runCommand);
}

TEST_F(StubExtraction, ATextTooLongForItsEntryIsRefusedNotCut) {
    const int flags[7] = {0, 0, 0, 0, 0, 1, 0};
    std::string texts[7];
    // 65536 is one more than the largest 16-bit number. After pop_back the text has 65535
    // characters, the longest that fits, and must come back complete.
    texts[5] = std::string(65536, 'x');
    std::vector<uint8_t> prefix;
    // Calls the builder directly, because MakeSelfExtractor expects it to succeed and would record
    // the refusal as a test failure.
    EXPECT_FALSE(BuildSelfExtractPrefix(stubBytes.data(), static_cast<uint32_t>(stubBytes.size()), 1, flags,
                                        texts, &prefix));
    texts[5].pop_back();
    StubMarker marker;
    ASSERT_TRUE(LoadStubMarker(MakeSelfExtractor("", 1, flags, texts), &marker));
    EXPECT_EQ(marker.options.commandLine, texts[5]);
}

TEST_F(StubExtraction, AMarkerBlockWithOneByteChangedIsNotFound) {
    const int flags[7] = {0, 1, 0, 0, 0, 0, 0};
    const std::string texts[7] = {"", "Title"};
    const std::string path = MakeSelfExtractor("", 1, flags, texts);
    const std::string original = ReadWholeFileText(path);
    const size_t block = stubBytes.size();
    // 16 fixed bytes, 4 bytes in front of the entry's text and the 5 letters of "Title" make 25,
    // so the last CRC byte is at block + 24.
    const size_t length = 16 + 4 + 5;
    struct Case {
        const char* what;
        size_t offset;
    };
    // One offset for each part of the block. The text of the entry starts at block + 16, so adding
    // 2 hits the "t" in the middle of "Title", which becomes "u".
    const Case cases[] = {{"tag", block}, {"length", block + 4}, {"count", block + 8},
                          {"entry id", block + 12}, {"entry text", block + 16 + 2},
                          {"CRC", block + length - 1}};
    for (const Case& c : cases) {
        // Starts again from the intact bytes each time, so exactly one byte is wrong in each case
        // and a field cannot be covered by damage left from the case before.
        std::string damaged = original;
        damaged[c.offset] ^= 0x01;
        WriteWholeFile(path, damaged);
        StubMarker marker;
        EXPECT_FALSE(LoadStubMarker(path, &marker)) << c.what;
    }
}

// The stub still contains the decoy tag, so this also shows that a tag alone does not count as a
// marker. A file that cannot be opened gives the same plain false.
TEST_F(StubExtraction, TheStubAloneHasNoMarker) {
    const std::string path = (root / "stub.exe").string();
    WriteWholeFile(path, std::string(stubBytes.begin(), stubBytes.end()));
    StubMarker marker;
    EXPECT_FALSE(LoadStubMarker(path, &marker));
    EXPECT_FALSE(LoadStubMarker((root / "missing.exe").string(), &marker));
}

TEST_F(StubExtraction, EncryptedArchiveAsksUntilTheKeyIsRight) {
    const std::string path = MakeSelfExtractor("secret");
    ScriptedDialogs dialogs;
    dialogs.keyAnswers = {Password("wrong"), Password("secret")};
    EXPECT_EQ(Run(path, dialogs), kStubExtracted);
    ExpectExtracted();
    EXPECT_EQ(dialogs.keyDialogs, 2);
    // The first message comes before the first dialog and the second one after the refused key.
    // The accepted key adds none.
    EXPECT_EQ(dialogs.messages,
              (std::vector<StubMessage>{kStubMessageEncrypted, kStubMessageWrongKey}));
}

TEST_F(StubExtraction, NoKeyChosenInTheDialogAsksAgain) {
    const std::string path = MakeSelfExtractor("secret");
    ScriptedDialogs dialogs;
    // A default StubKeyChoice stands for pressing OK without choosing a key. The stub repeats the
    // first message instead of reporting a wrong key, since no key was tried.
    dialogs.keyAnswers = {StubKeyChoice(), Password("secret")};
    EXPECT_EQ(Run(path, dialogs), kStubExtracted);
    EXPECT_EQ(dialogs.messages,
              (std::vector<StubMessage>{kStubMessageEncrypted, kStubMessageEncrypted}));
}

TEST_F(StubExtraction, CancellingThePasswordDialogEndsWithoutTheFailureMessage) {
    const std::string path = MakeSelfExtractor("secret");
    ScriptedDialogs dialogs;
    dialogs.keyAnswers = {Password("wrong")};  // then Cancel
    // Cancel is reported as stopped, not failed, and kStubMessageExtractFailed must not appear in
    // the list.
    EXPECT_EQ(Run(path, dialogs), kStubStopped);
    EXPECT_EQ(dialogs.messages,
              (std::vector<StubMessage>{kStubMessageEncrypted, kStubMessageWrongKey}));
    EXPECT_FALSE(fs::exists(root / "out" / "pack"));
}

TEST_F(StubExtraction, KeyFileIsHashedIntoTheKey) {
    const std::string keyPath = (root / "key.bin").string();
    WriteWholeFile(keyPath, std::string(70000, 'k'));  // more than one 64 KiB piece
    std::string keyText;
    // The archive is built with the text that ReadKeyFile derives, while the stub is given only
    // the path. Extraction succeeds only if the stub arrives at the same key by itself.
    ASSERT_EQ(kKeyFileRead, ReadKeyFile(keyPath, &keyText));
    const std::string path = MakeSelfExtractor(keyText);
    ScriptedDialogs dialogs;
    dialogs.keyAnswers = {KeyFile(keyPath)};
    EXPECT_EQ(Run(path, dialogs), kStubExtracted);
    ExpectExtracted();
}

TEST_F(StubExtraction, UnreadableKeyFileFailsWithItsMessage) {
    const std::string path = MakeSelfExtractor("secret");
    ScriptedDialogs dialogs;
    dialogs.keyAnswers = {KeyFile((root / "no such key").string())};
    // The script holds a single answer, so a second question would have been cancelled and ended
    // as kStubStopped. Getting kStubFailed shows that the stub gives up here and does not ask
    // again.
    EXPECT_EQ(Run(path, dialogs), kStubFailed);
    EXPECT_EQ(dialogs.messages, (std::vector<StubMessage>{kStubMessageEncrypted, kStubMessageKeyFileOpenFailed,
                                                          kStubMessageExtractFailed}));
    // Only the key file message names a file; the other two are recorded with an empty name.
    EXPECT_EQ(dialogs.files, (std::vector<std::string>{"", (root / "no such key").string(), ""}));
}

TEST_F(StubExtraction, ExistingFilesAreReplacedOnlyAfterYes) {
    const std::string path = MakeSelfExtractor();
    WriteWholeFileMakingFolders((root / "out" / "pack" / "readme.txt").string(), "old");
    ScriptedDialogs declined;
    declined.overwriteAnswer = false;
    EXPECT_EQ(Run(path, declined), kStubStopped);
    EXPECT_EQ(declined.overwriteQuestions, 1);
    EXPECT_TRUE(declined.messages.empty());
    EXPECT_EQ(ReadWholeFileText((root / "out" / "pack" / "readme.txt").string()), "old");

    // The second run meets the same old file, now write-protected, so answering yes must replace
    // it in spite of its attributes. The new dialogs object keeps its default answer, which is
    // yes, and starts its question count at 0.
    fs::permissions(root / "out" / "pack" / "readme.txt", fs::perms::owner_read);  // read-only
    ScriptedDialogs accepted;
    EXPECT_EQ(Run(path, accepted), kStubExtracted);
    EXPECT_EQ(accepted.overwriteQuestions, 1);
    ExpectExtracted();
}

TEST_F(StubExtraction, DamagedArchiveBehindAValidMarkerFailsWithMessages) {
    const std::string path = MakeSelfExtractor();
    std::string bytes = ReadWholeFileText(path);
    const size_t archiveStart = stubBytes.size() + 16;
    struct Case {
        const char* what;
        size_t from;
    };
    // The lead record, and the directory at the end of the file.
    const Case cases[] = {{"lead record", archiveStart}, {"directory", bytes.size() - 40}};
    for (const Case& c : cases) {
        std::string damaged = bytes;
        // Changes 24 bytes, and XOR with a value other than zero alters each of them. For the
        // directory case these are the bytes from size - 40 to size - 17; the last 16 bytes of the
        // file stay intact.
        for (size_t i = c.from; i < c.from + 24 && i < damaged.size(); ++i) damaged[i] ^= 0x5A;
        WriteWholeFile(path, damaged);
        ScriptedDialogs dialogs;
        StubMarker marker;
        ASSERT_TRUE(LoadStubMarker(path, &marker)) << c.what;
        EXPECT_EQ(RunStubExtraction(path, marker.archiveStart, (root / "out").string(), dialogs), kStubFailed)
            << c.what;
        // This has to be an ASSERT, because back() on an empty vector is undefined. Only the last
        // message is checked, so other messages may come before it.
        ASSERT_FALSE(dialogs.messages.empty()) << c.what;
        EXPECT_EQ(dialogs.messages.back(), kStubMessageExtractFailed) << c.what;
    }
}

// A file whose bytes changed in the archive: the CRC message names it, the
// other files come out, and the extraction ends as a failure.
TEST_F(StubExtraction, DamagedFileIsNamedAndTheExtractionFails) {
    // Must be set before MakeSelfExtractor, which reads it. Without compression the text of
    // readme.txt stands in the executable as it is, and the search below can find it.
    stored = true;
    const std::string path = MakeSelfExtractor();
    std::string bytes = ReadWholeFileText(path);
    const size_t at = bytes.find("read me first");
    ASSERT_NE(at, std::string::npos);
    // Turns the "r" of "read" into "R". The length and the structure of the archive stay the same,
    // so only the checksum can reveal the change.
    bytes[at] ^= 0x20;
    WriteWholeFile(path, bytes);
    ScriptedDialogs dialogs;
    EXPECT_EQ(Run(path, dialogs), kStubFailed);
    EXPECT_EQ(dialogs.messages, (std::vector<StubMessage>{kStubMessageCrcError, kStubMessageExtractFailed}));
    ASSERT_EQ(dialogs.files.size(), 2u);
    // Compares just the last part of the path, so the test does not depend on how the folder in
    // front of it is written.
    EXPECT_EQ(fs::path(dialogs.files[0]).filename(), "readme.txt");
    EXPECT_EQ(ReadWholeFileText((root / "out" / "pack" / "data" / "table.bin").string()),
              std::string(300000, '\x5C') + "end");
}

// A stored name as this system writes it.
static std::string NativeName(const std::string& stored) {
    std::string native;
    return StoredToNativeName(stored, &native) ? native : NativeSeparators(stored);
}

// The table of names that land on one path, or that the system cannot
// create, through the stub at the three levels: each entry not written is
// named with its path, every other comes back byte-identical, and the run
// ends with the failure message only after the rest is written.
TEST_F(StubExtraction, EntriesThatCannotBeWrittenAreNamedAndTheRestExtracted) {
    static const int kNoFlags[7] = {0, 0, 0, 0, 0, 0, 0};
    static const std::string kNoTexts[7];
    std::vector<uint8_t> prefix;
    ASSERT_TRUE(BuildSelfExtractPrefix(stubBytes.data(), static_cast<uint32_t>(stubBytes.size()), 0, kNoFlags,
                                       kNoTexts, &prefix));
    const std::string path = (root / "names.exe").string();
    int run = 0;
    for (const NameCase& c : NameCases()) {
        for (const NameCaseLevel& level : kNameCaseLevels) {
            SCOPED_TRACE(std::string(c.title) + ", " + level.name);
            const std::vector<FixtureEntry> entries = NameCaseEntries(c);
            Bytes bytes(prefix.begin(), prefix.end());
            const Bytes archive = NameCaseArchive(entries, level);
            bytes.insert(bytes.end(), archive.begin(), archive.end());
            ASSERT_TRUE(WriteWholeFile(path, bytes));
            const std::string out = (root / ("o" + std::to_string(run++))).string();
            for (const std::string& folder : c.foldersBefore) {
                ASSERT_TRUE(CreateDirectoryChain(JoinPath(out, NativeName(folder))));
            }
            StubMarker marker;
            ASSERT_TRUE(LoadStubMarker(path, &marker));
            ScriptedDialogs dialogs;
            const bool refusing = AnyRefusedHere(c);
            EXPECT_EQ(RunStubExtraction(path, marker.archiveStart, out, dialogs),
                      refusing ? kStubFailed : kStubExtracted);

            std::vector<StubMessage> messages;
            std::vector<std::string> files;
            for (size_t i = 0; i < c.entries.size(); ++i) {
                const std::string written = JoinPath(out, NativeName(c.entries[i].name));
                if (RefusedHere(c.entries[i].outcome)) {
                    messages.push_back(kStubMessageEntryNotWritten);
                    files.push_back(written);
                } else if (!c.entries[i].folder) {
                    EXPECT_TRUE(ReadWholeFile(written) == entries[i].content) << written;
                }
            }
            if (refusing) {
                messages.push_back(kStubMessageExtractFailed);
                files.push_back(std::string());
            }
            EXPECT_EQ(dialogs.messages, messages);
            EXPECT_EQ(dialogs.files, files);
        }
    }
}

TEST(StubEvents, AnswersAndMessagesFollowTheEventTable) {
    struct Case {
        uint32_t code;
        int answer;
        bool hasMessage;
        StubMessage message;
    };
    const Case cases[] = {
        {0x04240400, 1, true, kStubMessageEncrypted},
        {0x0C200400, 1, true, kStubMessageCrcError},
        {0x0C200800, 1, true, kStubMessageCrcError},
        {0x0C240400, 1, true, kStubMessageWrongKey},
        {0x0C1C0800, 1, true, kStubMessageWriteFailed},
        {0x0C3C0800, 0, true, kStubMessageEntryNotWritten},  // the rest goes on
        {0x0C300800, 0, true, kStubMessageUnsafeName},
        {0x100C0800, 0, false, kStubMessageEncrypted},  // existing file: reset attributes, overwrite
        {0x0C800400, 0, false, kStubMessageEncrypted},
        {0x040A0800, 0, false, kStubMessageEncrypted},
    };
    for (const Case& c : cases) {
        bool hasMessage = !c.hasMessage;
        StubMessage message = kStubMessageEncrypted;
        EXPECT_EQ(StubEventAnswer(c.code, &hasMessage, &message), c.answer) << std::hex << c.code;
        EXPECT_EQ(hasMessage, c.hasMessage) << std::hex << c.code;
        if (c.hasMessage) {
            EXPECT_EQ(message, c.message) << std::hex << c.code;
        }
    }
}
