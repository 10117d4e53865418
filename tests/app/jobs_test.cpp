// Compression and extraction requests from submission to finished job, with
// a scripted user and the real engine; every archive written is unpacked
// again and compared with its sources.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>
#include <memory>
#include <thread>

#include "app/jobs.h"
#include "app/user_messages.h"
#include "app/work_cycles.h"
#include "archive/archive_engine.h"
#include "archive/archive_lock.h"
#include "archive/self_extract_format.h"
#include "archive_test_support.h"
#include "platform/paths.h"
#include "platform/system_thread.h"
#include "file_contents.h"
#include "name_cases.h"
#include "scratch_folder.h"
#include "tests/app/scripted_host.h"

class JobsTest : public ::testing::Test {
protected:
    // Lays out the sources that the tests pack: in\a.txt with 5009 bytes, in\folder\one.txt and
    // in\folder\sub\two.bin. Parents are created before the files in them.
    void SetUp() override {
        root = scratch.Path();
        ASSERT_FALSE(root.empty());
        input = JoinPath(root, "in");
        CreateDirectoryChain(input);
        WriteWholeFile(JoinPath(input, "a.txt"), std::string(5000, 'a') + "tail of a");
        CreateDirectoryChain(JoinPath(input, "folder"));
        CreateDirectoryChain(JoinPath(JoinPath(input, "folder"), "sub"));
        WriteWholeFile(JoinPath(JoinPath(input, "folder"), "one.txt"), "first file");
        // The length is given because the contents begin with a zero byte; built from the bare
        // literal, the string would end there and be empty.
        WriteWholeFile(JoinPath(JoinPath(JoinPath(input, "folder"), "sub"), "two.bin"), std::string("\0\1\2\3", 4));
        application.host = &host;
    }

    // One request through the request cycle and the job cycle.
    void Run(int action, std::vector<std::string> paths) {
        // The order matters: submitting hands over the paths, the request cycle asks the questions
        // and prepares a job, and the job cycle carries it out. Each step is called directly, so
        // when Run returns the files and messages can be checked at once. A test that must act
        // between the cycles makes the three calls itself.
        SubmitPaths(application, action, paths);
        RunRequestCycleOnce(application);
        RunJobCycleOnce(application, nullptr);
    }

    // Unpacks an archive with a fresh engine (no callbacks) into a folder.
    bool Unpack(const std::string& archive, const std::string& folder, const std::string& key = "",
                int crypto = 0, uint32_t start = 0) {
        std::unique_ptr<ArchiveEngine> engine(new ArchiveEngine());
        EngineOptions options = UnpackOptions(archive, folder);
        options.encryptFiles = crypto;
        options.encryptHeader = crypto;
        options.key = key;
        options.archiveStart = start;
        CreateDirectoryChain(folder);
        return ReadyEngine(*engine, options) && engine->ExtractAll();
    }

    // Writes an archive of the input folder's "folder" with the engine.
    std::string MakeArchive(const std::string& name, const std::string& password = "", int level = 1) {
        // Goes straight to RunCompressionJob and so skips the request cycle with its questions and
        // checks. The path is returned even when the job fails, since EXPECT_TRUE records the
        // failure and carries on.
        JobRequest job;
        job.action = kActionCompress;
        job.level = level;
        job.paths = {JoinPath(input, "folder")};
        job.pathCount = 1;
        job.sourceFolder = input;
        job.outputName = name;
        // An empty password here means no encryption; it doesn't produce an archive locked with an
        // empty password.
        job.cryptoType = password.empty() ? kCryptoNone : kCryptoPassword;
        job.password = password;
        EXPECT_TRUE(RunCompressionJob(host, job));
        return JoinPath(input, name + ".ZRK");
    }

    // Keeps the order in which the messages were shown, so comparing the whole list also proves
    // that nothing else was said. Captions and buttons are left out and have to be checked on
    // host.messages.
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        for (const ShownMessage& m : host.messages) texts.push_back(m.text);
        return texts;
    }

    ScratchFolder scratch;  // removed after everything below
    std::string root, input;
    ScriptedHost host;
    // Members are destroyed in reverse order, so the application goes before the host it points
    // to.
    ApplicationCore application;
};

TEST_F(JobsTest, CompressesAFileNextToItWithTheDefaults) {
    // With kActionNone the paths decide what happens: a.txt is packed, while later tests pass a
    // .ZRK file the same way and get it extracted.
    Run(kActionNone, {JoinPath(input, "a.txt")});
    std::string archive = JoinPath(input, "a.ZRK");
    ASSERT_TRUE(PathExists(archive));
    EXPECT_TRUE(host.messages.empty());  // EndArcMB off: silent
    std::string out = JoinPath(root, "check");
    ASSERT_TRUE(Unpack(archive, out));
    EXPECT_EQ(ReadWholeFileText(JoinPath(out, "a.txt")), ReadWholeFileText(JoinPath(input, "a.txt")));
}

// Packs the same folder at levels 0, 1 and 2 and compares the whole unpacked tree each time. The
// folder's name has no extension to keep, so the effect of keepExtension shows only in the last
// step, where a.txt becomes a.txt.ZRK instead of a.ZRK.
TEST_F(JobsTest, KeepExtensionAndLevelsReachTheArchive) {
    for (int level = 0; level <= 2; ++level) {
        host.compressDefaults.keepExtension = 1;
        host.compressDefaults.level = level;
        Run(kActionCompress, {JoinPath(input, "folder")});
        std::string archive = JoinPath(input, "folder.ZRK");
        ASSERT_TRUE(PathExists(archive)) << level;
        std::string out = JoinPath(root, "check" + std::to_string(level));
        ASSERT_TRUE(Unpack(archive, out)) << level;
        EXPECT_EQ(ReadTree(JoinPath(out, "folder")), ReadTree(JoinPath(input, "folder"))) << level;
        // The next round writes the same name; an archive left here would bring up the overwrite
        // question.
        std::remove(archive.c_str());
    }
    host.compressDefaults.level = 1;
    Run(kActionNone, {JoinPath(input, "a.txt")});
    EXPECT_TRUE(PathExists(JoinPath(input, "a.txt.ZRK")));
}

// The archive takes the first path's name without its extension, a.ZRK, and must hold the second
// path as well, with the folder's contents below it.
TEST_F(JobsTest, SeveralPathsAreNamedAfterTheFirst) {
    Run(kActionNone, {JoinPath(input, "a.txt"), JoinPath(input, "folder")});
    std::string archive = JoinPath(input, "a.ZRK");
    ASSERT_TRUE(PathExists(archive));
    std::string out = JoinPath(root, "check");
    ASSERT_TRUE(Unpack(archive, out));
    EXPECT_EQ(ReadWholeFileText(JoinPath(out, "a.txt")), ReadWholeFileText(JoinPath(input, "a.txt")));
    EXPECT_EQ(ReadWholeFileText(JoinPath(JoinPath(out, "folder"), "one.txt")), "first file");
}

TEST_F(JobsTest, CompletionMessageShowsTheTimeWithThreeDecimals) {
    host.endArcMB = 1;
    Run(kActionNone, {JoinPath(input, "a.txt")});
    ASSERT_EQ(host.messages.size(), 1u);
    const std::wstring& text = host.messages[0].text;
    const std::wstring head = L"圧縮処理が終了しました。(処理時間 ";
    ASSERT_EQ(text.compare(0, head.size(), head), 0);
    // The search starts behind the fixed opening text, so the point found belongs to the time.
    // Skipping 4 characters passes the point and three digits: in "0.123" the point is at 1 and
    // the rest starts at 5. Fewer or more decimals would break the comparison.
    size_t dot = text.find(L'.', head.size());
    ASSERT_NE(dot, std::wstring::npos);
    EXPECT_EQ(text.substr(dot + 4), L"秒)\n");
    EXPECT_EQ(host.messages[0].caption, L"おしらせ");
    EXPECT_EQ(host.frontCount, 1);
}

TEST_F(JobsTest, OverwriteQuestionNoShowsTheDialogAgainYesReplaces) {
    WriteWholeFile(JoinPath(input, "a.ZRK"), "old");
    // The answers are used in order. No leads to the dialog, the unchanged request then meets the
    // same file and asks again, and Yes lets it be replaced. That makes two messages but one
    // dialog.
    host.answers = {false, true};  // No, then Yes
    Run(kActionNone, {JoinPath(input, "a.txt")});
    // SetupArc is off: the dialog appears only after the No.
    EXPECT_EQ(host.dialogsShown, (std::vector<int>{kActionCompress}));
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, ArchiveExistsQuestion(host.TextOfPath(JoinPath(input, "a.ZRK"))));
    EXPECT_EQ(host.messages[0].buttons, kButtonsYesNo);
    std::string out = JoinPath(root, "check");
    // The old contents were no archive, so unpacking succeeds only if the file was really
    // replaced.
    ASSERT_TRUE(Unpack(JoinPath(input, "a.ZRK"), out));
    EXPECT_EQ(ReadWholeFileText(JoinPath(out, "a.txt")), ReadWholeFileText(JoinPath(input, "a.txt")));
}

TEST_F(JobsTest, CancellingTheDialogDropsTheRequestSilently) {
    WriteWholeFile(JoinPath(input, "a.ZRK"), "old");
    host.answers = {false};
    // Setting the action to kActionNone is how a scripted dialog cancels. The request must then
    // end without a job, so the existing file keeps its contents and no failure message follows
    // the question.
    host.dialog = [](int, JobRequest& request, int) { request.action = kActionNone; };
    Run(kActionNone, {JoinPath(input, "a.txt")});
    EXPECT_EQ(ReadWholeFileText(JoinPath(input, "a.ZRK")), "old");
    EXPECT_EQ(host.messages.size(), 1u);  // only the question
}

// When packing, an unreadable key file shows up as a failed job with the general text alone.
// Extraction checks the key file earlier and names it, as
// MissingKeyFileInThePreCheckDropsTheRequest expects.
TEST_F(JobsTest, MissingKeyFileFailsWithTheGenericMessageOnly) {
    host.compressDefaults.cryptoType = kCryptoKeyFile;
    host.compressDefaults.keyFilePath = JoinPath(root, "no-such-key");
    Run(kActionNone, {JoinPath(input, "a.txt")});
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{kTextCompressionFailed}));
}

// An empty key file would key the archive with the SHA-1 of nothing: the
// request is refused with its own message before any job runs, for plain
// and self-extracting archives alike; archives keyed that way still open.
TEST_F(JobsTest, EmptyKeyFileIsRefusedForPackingButStillOpens) {
    const std::string emptyKey = JoinPath(root, "empty.key");
    WriteWholeFile(emptyKey, "");
    host.compressDefaults.cryptoType = kCryptoKeyFile;
    host.compressDefaults.keyFilePath = emptyKey;
    for (int selfExtract : {0, 1}) {
        // The host lives through both rounds, so without this the second would count the first
        // one's message too.
        host.messages.clear();
        host.compressDefaults.selfExtract = selfExtract;
        Run(kActionNone, {JoinPath(input, "a.txt")});
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, kTextKeyFileEmpty);
        EXPECT_EQ(host.messages[0].caption, L"エラー");
        EXPECT_FALSE(PathExists(JoinPath(input, "a.ZRK")));
        EXPECT_FALSE(PathExists(JoinPath(input, "a.exe")));
    }
    // Keyed with the empty key file's text, as made elsewhere.
    host.messages.clear();
    // Packed with a password instead of a key file, which gets around the refusal tested above.
    // The extraction below uses the empty key file and must still open it, so both kinds of
    // protection have to come down to the same key text.
    MakeArchive("made-elsewhere", "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    host.extractDefaults.cryptoType = kCryptoKeyFile;
    host.extractDefaults.keyFilePath = emptyKey;
    // The flag puts outputPath into effect. Without it the files would go next to the archive,
    // where the source folder already exists, and the request would stop to ask about overwriting.
    host.extractDefaults.outputPathFlag = 1;
    host.extractDefaults.outputPath = JoinPath(root, "out");
    Run(kActionNone, {JoinPath(input, "made-elsewhere.ZRK")});
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(PathExists(JoinPath(JoinPath(root, "out"), "folder")));
}

// An empty password would make an archive anyone opens: refused like the
// empty key file, with its own message.
TEST_F(JobsTest, EmptyPasswordIsRefusedForPacking) {
    // The type asks for a password but none is given. The request has to be refused with one
    // message and leave no archive, rather than fall back to packing without encryption.
    host.compressDefaults.cryptoType = kCryptoPassword;
    host.compressDefaults.password.clear();
    Run(kActionNone, {JoinPath(input, "a.txt")});
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, kTextPasswordEmpty);
    EXPECT_EQ(host.messages[0].caption, L"エラー");
    EXPECT_FALSE(PathExists(JoinPath(input, "a.ZRK")));
}

// A compression job whose archive another run is writing waits for that
// run, without a message, and then writes it.
TEST_F(JobsTest, CompressionWaitsForAnotherWriterOfTheArchive) {
    const std::string archive = JoinPath(input, "a.ZRK");
    ArchiveWriterLock other;
    // The lock is taken before the thread starts; otherwise the job could get to the archive first
    // and finish without waiting.
    ASSERT_EQ(other.TryTake(archive), kLockTaken);
    std::atomic<bool> done(false);
    std::thread job([&] {
        Run(kActionNone, {JoinPath(input, "a.txt")});
        done = true;
    });
    // Gives the job time to run into the lock. A slow machine can't make the checks below fail,
    // since a job that hasn't got that far isn't done either. They are EXPECT checks because an
    // early return would destroy a thread that is still joinable, which ends the process.
    SleepMilliseconds(300);
    EXPECT_FALSE(done.load());
    EXPECT_FALSE(PathExists(archive));
    other.Release();
    // The job's thread writes to the host, so its messages may be read only after the join.
    job.join();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(Unpack(archive, JoinPath(root, "out")));
}

// A source that vanished between preparation and job: whatever the engine
// says about it comes first, the job's failure message last.
TEST_F(JobsTest, VanishedSourceEndsWithTheFailureMessage) {
    std::string doomed = JoinPath(input, "gone.txt");
    WriteWholeFile(doomed, "soon gone");
    SubmitPaths(application, kActionNone, {doomed});
    RunRequestCycleOnce(application);
    std::remove(doomed.c_str());
    RunJobCycleOnce(application, nullptr);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().text, kTextCompressionFailed);
    for (size_t i = 0; i + 1 < host.messages.size(); ++i) {
        EXPECT_EQ(host.messages[i].text,
                  L"ファイルをオープンできませんでした。\n" + host.TextOfPath(doomed) + L"\n見つかりません。");
        EXPECT_EQ(host.messages[i].caption, L"エラー");
    }
    EXPECT_FALSE(PathExists(JoinPath(input, "gone.ZRK")));
}

#ifdef _WIN32
// A file another program holds open without sharing cannot be read: it is
// named with the cause and left out, the rest is packed and the job ends
// as a success.
TEST_F(JobsTest, AFileInUseIsNamedAndLeftOut) {
    const std::string folder = JoinPath(input, "folder");
    const std::string locked = JoinPath(folder, "locked.db");
    WriteWholeFile(locked, "held by another program");
    HANDLE held = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Run(kActionCompress, {folder});
    CloseHandle(held);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"読み込めないため、圧縮しませんでした。\n" + host.TextOfPath(locked) +
                                                  L"\nアクセスが拒否されました。"}));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, L"おしらせ");
    std::remove(locked.c_str());
    const std::string out = JoinPath(root, "out");
    ASSERT_TRUE(Unpack(JoinPath(input, "folder.ZRK"), out));
    EXPECT_EQ(ReadTree(JoinPath(out, "folder")), ReadTree(folder));
}
#endif

// Inputs that would meet when unpacked (the shared packing table: a file
// and a folder of one path, names that differ only in case): the one left
// out is named in a notice with the earlier input it meets, the rest is
// packed and the job ends as a success. A pair that this system keeps
// apart (case, on POSIX) is packed without a word.
TEST_F(JobsTest, InputsThatUnpackToOnePathAreNamedAndTheRestPacked) {
    for (const PackingNameFile& file : PackingNameFiles()) {
        ASSERT_TRUE(WriteWholeFileMakingFolders(scratch.At(file.path), file.content));
    }
    int n = 0;
    for (const PackingNameCase& c : PackingNameCases()) {
        SCOPED_TRACE(c.title);
        host.messages.clear();
        std::vector<std::string> paths;
        for (const std::string& path : c.inputs) paths.push_back(scratch.At(path));
        Run(kActionCompress, paths);
        std::vector<std::wstring> expected;
        if (c.leftOut != nullptr) {
            expected.push_back(SourceClashMessage(host.TextOfPath(scratch.At(c.leftOut)),
                                                  host.TextOfPath(scratch.At(c.other))));
        }
        EXPECT_EQ(Texts(), expected);
        for (const ShownMessage& m : host.messages) EXPECT_EQ(m.caption, L"おしらせ");
        // The archive is named after the first input, beside it.
        std::string archive = paths[0];
        const size_t dot = archive.rfind('.');
        if (dot != std::string::npos && dot > archive.find_last_of("\\/")) archive.resize(dot);
        const std::string out = JoinPath(root, "out" + std::to_string(n++));
        ASSERT_TRUE(Unpack(archive + ".ZRK", out));
        EXPECT_EQ(ReadTree(out), PackedTree(c));
    }
}

// Packs and extracts through the same key file, first by passing a.txt and then the a.ZRK made
// from it. The last check shows that the key is needed: an engine without one must fail on that
// archive.
TEST_F(JobsTest, KeyFileProtectsTheArchive) {
    std::string keyFile = JoinPath(root, "key.bin");
    WriteWholeFile(keyFile, "secret key file contents");
    host.compressDefaults.cryptoType = kCryptoKeyFile;
    host.compressDefaults.keyFilePath = keyFile;
    host.extractDefaults.cryptoType = kCryptoKeyFile;
    host.extractDefaults.keyFilePath = keyFile;
    host.extractDefaults.outputPathFlag = 1;
    host.extractDefaults.outputPath = JoinPath(root, "out");
    Run(kActionNone, {JoinPath(input, "a.txt")});
    Run(kActionNone, {JoinPath(input, "a.ZRK")});
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadWholeFileText(JoinPath(JoinPath(root, "out"), "a.txt")), ReadWholeFileText(JoinPath(input, "a.txt")));
    EXPECT_FALSE(Unpack(JoinPath(input, "a.ZRK"), JoinPath(root, "nokey")));
}

TEST_F(JobsTest, ExtractsNextToTheArchiveOrIntoItsOwnFolder) {
    std::string archive = MakeArchive("pack");
    std::string moved = JoinPath(root, "pack.zrk");
    // Moved out of the input folder, because extracting next to the archive there would meet the
    // original files and ask about them.
    ASSERT_EQ(std::rename(archive.c_str(), moved.c_str()), 0);
    host.endExtMB = 1;
    Run(kActionNone, {moved});
    EXPECT_EQ(ReadTree(JoinPath(root, "folder")), ReadTree(JoinPath(input, "folder")));
    ASSERT_EQ(host.messages.size(), 1u);
    const std::wstring head = L"展開処理が終了しました。(処理時間 ";
    EXPECT_EQ(host.messages[0].text.compare(0, head.size(), head), 0);
    // The last three characters are the unit, the bracket and the line break; the time before them
    // changes from run to run.
    EXPECT_EQ(host.messages[0].text.substr(host.messages[0].text.size() - 3), L"秒)\n");

    host.messages.clear();
    host.endExtMB = 0;
    host.extractDefaults.makeFolder = 1;
    Run(kActionNone, {moved});
    // makeFolder adds a level named after the archive, so pack.zrk now extracts to pack\folder.
    // The first run wrote to root\folder, so nothing is in the way and no question comes up.
    EXPECT_EQ(ReadTree(JoinPath(JoinPath(root, "pack"), "folder")), ReadTree(JoinPath(input, "folder")));
    EXPECT_TRUE(host.messages.empty());  // EndExtMB off: silent
}

TEST_F(JobsTest, ExistingFilesNoAsksAgainYesOverwrites) {
    std::string archive = MakeArchive("pack");
    std::string target = JoinPath(JoinPath(input, "folder"), "one.txt");
    // The archive lies beside its own sources, so extraction meets them as existing files. The
    // changed text shows whether one.txt was really overwritten.
    WriteWholeFile(target, "changed");
    // No brings up the dialog, which changes nothing here, so the same question comes a second
    // time and Yes goes ahead.
    host.answers = {false, true};
    Run(kActionNone, {archive});
    EXPECT_EQ(host.dialogsShown, (std::vector<int>{kActionExtract}));
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{kTextOutputFilesExist, kTextOutputFilesExist}));
    EXPECT_EQ(ReadWholeFileText(target), "first file");
}

TEST_F(JobsTest, WrongPasswordThenTheRightOne) {
    std::string archive = MakeArchive("locked", "right");
    host.extractDefaults.cryptoType = kCryptoPassword;
    host.extractDefaults.password = "wrong";
    host.extractDefaults.outputPathFlag = 1;
    host.extractDefaults.outputPath = JoinPath(root, "out");
    // The dialog corrects only the password and leaves the action alone, so the request is tried
    // again. The output folder and the other settings must survive that second try. One message
    // and one dialog show that the right password went through at once.
    host.dialog = [](int, JobRequest& request, int) { request.password = "right"; };
    Run(kActionNone, {archive});
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"暗号が違うか、暗号解除に失敗しました"}));
    EXPECT_EQ(host.dialogsShown.size(), 1u);
    EXPECT_EQ(ReadTree(JoinPath(JoinPath(root, "out"), "folder")), ReadTree(JoinPath(input, "folder")));
}

TEST_F(JobsTest, EncryptedArchiveWithoutKeyShowsTheNoticeThenTheDialog) {
    std::string archive = MakeArchive("locked", "pw");
    // The extraction defaults name no key, so the notice comes first and the dialog offers the
    // chance to enter one. Cancelling there must end the request without a further message.
    host.dialog = [](int, JobRequest& request, int) { request.action = kActionNone; };  // Cancel
    Run(kActionNone, {archive});
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"このアーカイブは暗号化されています"}));
    EXPECT_EQ(host.dialogsShown.size(), 1u);
}

TEST_F(JobsTest, UnknownFileIsNotOpened) {
    std::string fake = JoinPath(root, "fake.zrk");
    WriteWholeFile(fake, std::string(4000, 'x'));
    Run(kActionNone, {fake});
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().text, std::wstring(kTextArchiveOpenFailed) + L"\n" + host.TextOfPath(fake) +
                                             L"\nZRKのアーカイブではありません。");
    // An unknown format ends the request at once, unlike a wrong password, which leads to the
    // dialog.
    EXPECT_EQ(host.dialogsShown.size(), 0u);
}

// The archive isn't encrypted, yet a key file that is asked for and can't be read still stops the
// request. The message names the key file, not the archive, and gives the cause on a third line.
TEST_F(JobsTest, MissingKeyFileInThePreCheckDropsTheRequest) {
    std::string archive = MakeArchive("pack");
    host.extractDefaults.cryptoType = kCryptoKeyFile;
    host.extractDefaults.keyFilePath = JoinPath(root, "missing.key");
    Run(kActionNone, {archive});
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{std::wstring(kTextKeyFileOpenFailed) + L"\n" +
                                                  host.TextOfPath(host.extractDefaults.keyFilePath) +
                                                  L"\n見つかりません。"}));
}

// Damages every byte of the archive's tail (its directory) in turn and
// checks that the request ends with a message instead of a crash, whether
// the damage shows as a CRC error, a read failure or an unknown format.
TEST_F(JobsTest, DamagedArchiveEndsTheRequestWithAMessage) {
    std::string archive = MakeArchive("pack");
    std::string original = ReadWholeFileText(archive);
    size_t tail = std::min<size_t>(original.size(), 96);
    // Counts back from the last byte in steps of 7, so with a tail of 96 it damages the bytes at
    // 1, 8, 15 and so on up to 92. Each round starts from the intact bytes, so exactly one byte is
    // wrong at a time.
    for (size_t back = 1; back <= tail; back += 7) {
        std::string damaged = original;
        // XOR with a value other than zero changes the byte whatever it held, so no round runs on
        // an intact archive.
        damaged[damaged.size() - back] = static_cast<char>(damaged[damaged.size() - back] ^ 0x5A);
        std::string path = JoinPath(root, "damaged.zrk");
        WriteWholeFile(path, damaged);
        host.messages.clear();
        // Cancels if the dialog appears, so that damage which looks like encryption or a wrong
        // password ends the request instead of asking again.
        host.dialog = [](int, JobRequest& request, int) { request.action = kActionNone; };
        host.extractDefaults.outputPathFlag = 1;
        host.extractDefaults.outputPath = JoinPath(root, "damaged-out");
        Run(kActionNone, {path});
        EXPECT_TRUE(application.jobs.Count() == 0);
        // Either it still opened (the byte did not matter) or the user was told.
        if (!host.messages.empty()) {
            // File messages name the file on a second line.
            std::wstring last = host.messages.back().text;
            // Without a line break find returns npos and substr keeps the whole text, so messages
            // of one line and of several compare alike.
            last = last.substr(0, last.find(L'\n'));
            EXPECT_TRUE(last == kTextArchiveOpenFailed || last == L"ヘッダのCRCエラー" ||
                        last == kTextExtractionFailed || last == L"ファイルのCRCエラー" ||
                        last == L"暗号が違うか、暗号解除に失敗しました")
                << back;
        }
    }
}

// Two damaged entries in a per-file archive: the user hears of the read
// failure once, then of the failed job, and every intact file is there.
TEST_F(JobsTest, DamagedEntriesAreToldOnceAndTheIntactOnesExtracted) {
    const std::string many = JoinPath(input, "many");
    CreateDirectoryChain(many);
    for (int i = 0; i < 6; ++i) {
        WriteWholeFile(JoinPath(many, "f" + std::to_string(i) + ".txt"), std::string(2000 + i, 'a' + i));
    }
    JobRequest job;
    job.action = kActionCompress;
    job.level = 1;
    job.paths = {many};
    job.pathCount = 1;
    job.sourceFolder = input;
    job.outputName = "many";
    ASSERT_TRUE(RunCompressionJob(host, job));
    const std::string archive = JoinPath(input, "many.ZRK");
    std::string bytes = ReadWholeFileText(archive);
    std::unique_ptr<ArchiveEngine> probe(new ArchiveEngine());
    EngineOptions probeOptions;
    probeOptions.archivePath = archive;
    probe->SetOptions(probeOptions);
    ASSERT_TRUE(probe->Open());
    // Cut the block heads of the first and the fourth entry.
    size_t offset = 16;
    for (size_t i = 0; i < probe->Results().entries.size(); ++i) {
        if (i == 0 || i == 3) bytes.replace(offset, 8, "XXXXXXXX");
        offset += static_cast<size_t>(probe->Results().entries[i].storedSize);
    }
    probe.reset();
    const std::string damaged = JoinPath(root, "damaged.zrk");
    WriteWholeFile(damaged, bytes);
    host.messages.clear();
    host.extractDefaults.outputPathFlag = 1;
    host.extractDefaults.outputPath = JoinPath(root, "damaged-out");
    Run(kActionNone, {damaged});
    // Told once, naming the archive; the job fails with the count of the
    // damaged files.
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{
                           L"アーカイブの読み込みエラー\n" + host.TextOfPath(damaged) + L"\nアーカイブが壊れています。",
                           L"展開処理に失敗しました。\n壊れているファイルが2個ありました。"}));
    for (int i : {1, 2, 4, 5}) {
        EXPECT_EQ(ReadWholeFileText(
                      JoinPath(JoinPath(JoinPath(root, "damaged-out"), "many"), "f" + std::to_string(i) + ".txt")),
                  std::string(2000 + i, 'a' + i));
    }
}

TEST_F(JobsTest, SelfExtractingArchiveStartsWithTheStubAndExtractsAgain) {
    // Any bytes will do as a stub, since it is only copied here and not run. Its size of 3000
    // fixes the offsets checked below.
    host.stub.assign(3000, 0x4D);
    host.stub[0] = 'M';
    host.stub[1] = 'Z';
    host.compressDefaults.selfExtract = 1;
    host.compressDefaults.selfExtractOptionsOn = 1;
    host.compressDefaults.selfExtractFlags[1] = 1;
    host.compressDefaults.selfExtractData[1] = "Title";
    Run(kActionCompress, {JoinPath(input, "folder")});
    std::string exe = JoinPath(input, "folder.exe");
    ASSERT_TRUE(PathExists(exe));
    std::string bytes = ReadWholeFileText(exe);
    EXPECT_EQ(bytes.substr(0, 3000), std::string(host.stub.begin(), host.stub.end()));
    EXPECT_EQ(bytes.substr(3000, 4), "ZRKS");
    uint32_t start = FindSelfExtractArchive(exe);
    // The archive begins at 3025. The stub gives the 3000 and the title "Title" the 5, so the
    // start moves with the length of the option text and has to be searched for rather than
    // assumed.
    EXPECT_EQ(start, 3000u + 16u + 4u + 5u);

    host.extractDefaults.outputPathFlag = 1;
    host.extractDefaults.outputPath = JoinPath(root, "sfx-out");
    host.extractDefaults.makeFolder = 1;
    Run(kActionExtractSelf, {exe});
    EXPECT_TRUE(host.messages.empty());
    // The outer folder comes from makeFolder and is named after folder.exe; the inner one is the
    // packed folder itself.
    EXPECT_EQ(ReadTree(JoinPath(JoinPath(JoinPath(root, "sfx-out"), "folder"), "folder")),
              ReadTree(JoinPath(input, "folder")));
}

TEST_F(JobsTest, SelfExtractWithoutStubFails) {
    // The host is given no stub, so there is nothing to put in front of the archive. The job must
    // fail with its general message.
    host.compressDefaults.selfExtract = 1;
    Run(kActionNone, {JoinPath(input, "a.txt")});
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{kTextCompressionFailed}));
}

TEST_F(JobsTest, ExecutableWithoutArchiveIsRefused) {
    std::string exe = JoinPath(root, "plain.exe");
    // The text contains ZRKS on purpose: finding those letters somewhere in an executable must not
    // be enough to take it for a self-extracting archive.
    WriteWholeFile(exe, "MZ not a self-extracting file ZRKS....");
    Run(kActionExtractSelf, {exe});
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{kTextNotSelfExtracting}));
    EXPECT_EQ(application.jobs.Count(), 0u);
    // The same executable dropped on the window is compressed.
    host.messages.clear();
    // The action makes the difference: kActionExtractSelf insists on an archive inside, while
    // kActionNone treats the file as a source to pack.
    Run(kActionNone, {exe});
    EXPECT_TRUE(PathExists(JoinPath(root, "plain.ZRK")));
}

// The engine's own message comes first, the job's failure message last.
TEST_F(JobsTest, FolderThatCannotBeMadeIsNamedBeforeTheFailure) {
    std::string archive = MakeArchive("pack");
    std::string blocker = JoinPath(root, "blocker");
    WriteWholeFile(blocker, "a file where the output folder should be");
    host.extractDefaults.outputPathFlag = 1;
    // A file already has the name of the output folder, so creating the folder must fail.
    host.extractDefaults.outputPath = blocker;
    Run(kActionNone, {archive});
    ASSERT_GE(host.messages.size(), 2u);
    const std::wstring& first = host.messages.front().text;
    // The five characters compared are the word for folder and the opening bracket. The path after
    // them is left unchecked.
    EXPECT_EQ(first.compare(0, 5, L"フォルダ("), 0);
    EXPECT_NE(first.find(L")の作成に失敗しました"), std::wstring::npos);
    EXPECT_EQ(host.messages.back().text, kTextExtractionFailed);
}

// The user cancels while the job runs (here: while the job reads the stub,
// just before the build): no archive, no failure message. Answering No
// lets the job finish.
TEST_F(JobsTest, CancelledCompressionLeavesNothingAndSaysNothing) {
    host.stub.assign(3000, 0x4D);
    host.compressDefaults.selfExtract = 1;
    for (bool yes : {true, false}) {
        host.messages.clear();
        host.answers = {yes};
        host.whileStubIsRead = [this] { AskToCancelRunningJob(application); };
        Run(kActionCompress, {JoinPath(input, "folder")});
        ASSERT_EQ(host.messages.size(), 1u) << yes;
        EXPECT_EQ(host.messages[0].text, kTextCancelQuestion);
        EXPECT_EQ(host.messages[0].caption, kCaptionNotice);
        EXPECT_EQ(host.messages[0].buttons, kButtonsYesNo);
        EXPECT_EQ(PathExists(JoinPath(input, "folder.exe")), !yes);
        EXPECT_EQ(LeftoversBelow(input), std::vector<std::string>());
    }
}

// The user cancels while the first file's CRC error is shown: that file
// stays as it came out, the next one is never written, and the job ends
// without its failure message.
TEST_F(JobsTest, CancelledExtractionKeepsWhatWasWrittenAndSaysNothingMore) {
    std::string archive = MakeArchive("pack", "", 0);
    uint32_t dataStart = 0;
    {
        std::unique_ptr<ArchiveEngine> engine(new ArchiveEngine());
        EngineOptions options;
        options.archivePath = archive;
        engine->SetOptions(options);
        ASSERT_TRUE(engine->Open());
        dataStart = engine->Results().dataStart;
        // Stored by extension: sub\two.bin comes first.
        ASSERT_EQ(engine->Results().entryNames.back(), "folder\\one.txt");
    }
    std::string bytes = ReadWholeFileText(archive);
    bytes[dataStart] = static_cast<char>(bytes[dataStart] ^ 0x01);
    WriteWholeFile(archive, bytes);
    std::string out = JoinPath(root, "out");
    host.extractDefaults.outputPathFlag = 1;
    host.extractDefaults.outputPath = out;
    host.answers = {true};
    host.whileMessageShows = [this](const std::wstring& text) {
        if (text.compare(0, 11, L"ファイルのCRCエラー") == 0) AskToCancelRunningJob(application);
    };
    Run(kActionNone, {archive});
    const std::string damaged = JoinPath(JoinPath(JoinPath(out, "folder"), "sub"), "two.bin");
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"ファイルのCRCエラー\n" + host.TextOfPath(damaged),
                                                  kTextCancelQuestion}));
    EXPECT_TRUE(PathExists(damaged));
    EXPECT_FALSE(PathExists(JoinPath(JoinPath(out, "folder"), "one.txt")));
}
