#include "app/user_messages.h"

#include <gtest/gtest.h>

#include "archive/archive_engine.h"

// A few events through all the user sees: the message with the event's
// path where it belongs, the caption, the icon of its box and the answer
// the engine gets.
TEST(EngineEventReaction, ChosenEventsGiveTheirTextCaptionIconAndAnswer) {
    const struct {
        uint32_t code;
        const wchar_t* path;
        const wchar_t* shown;
        const wchar_t* caption;
        MessageIcon icon;
        int answer;
    } cases[] = {
        // A source that cannot be opened is an error and stops the build.
        {kEventSourceOpenFailed, L"C:\\in\\a.txt", L"ファイルをオープンできませんでした。\nC:\\in\\a.txt", kCaptionError,
         kIconError, 1},
        // A damaged file is told of and stays; extraction goes on.
        {kEventFileCrcMismatch, L"C:\\out\\a.txt", L"ファイルのCRCエラー\nC:\\out\\a.txt", kCaptionNotice,
         kIconInformation, 0},
        {kEventWrongKey, L"", L"暗号が違うか、暗号解除に失敗しました", kCaptionNotice, kIconInformation, 1},
        {kEventUnknownFormat, L"", L"未知の形式のアーカイブです", kCaptionNotice, kIconInformation, 1},
    };
    for (const auto& c : cases) {
        const EngineEventReaction reaction = ReactionToEngineEvent(c.code);
        ASSERT_NE(reaction.caption, nullptr) << std::hex << c.code;
        EXPECT_EQ(EngineEventMessage(c.code, c.path), std::wstring(c.shown)) << std::hex << c.code;
        EXPECT_EQ(std::wstring(reaction.caption), std::wstring(c.caption)) << std::hex << c.code;
        EXPECT_EQ(IconForMessage(reaction.caption, kButtonsOk), c.icon) << std::hex << c.code;
        EXPECT_EQ(reaction.answer, c.answer) << std::hex << c.code;
    }
}

// Every event the engine raises gets a deliberate reaction: each error
// (class 0x0C) shows a message under one of the two captions, with or
// without a path; notices and questions that show nothing are answered 0,
// which lets the engine go on (an existing output file is overwritten). A
// code the engine does not know shows nothing either.
TEST(EngineEventReaction, EveryEngineEventHasAReaction) {
    const uint32_t engineEvents[] = {
        kEventCompressingFile,     kEventExtractingEntry,     kEventEntryExtracted,
        kEventKeyMissing,          kEventSourceOpenFailed,    kEventArchiveReadFailed,
        kEventSourceReadFailed,    kEventArchiveWriteFailed,  kEventOutputWriteFailed,
        kEventHeaderCrcMismatch,   kEventFileCrcMismatch,     kEventWrongKey,
        kEventFolderCreateFailed,  kEventUnsafeEntryName,     kEventSourceNameNotStorable,
        kEventSourceSkipped,       kEventNameNotPortable,     kEventUnknownFormat,
        kEventCancelled,           kEventOutputExists,        kEventArchivePathNotFile,
        kEventExistingNotArchive,  kEventStaleTemporaryRemoved, kEventStaleTemporaryKept,
        kEventSourceIsArchive,
    };
    const std::wstring notice = kCaptionNotice;
    const std::wstring error = kCaptionError;
    for (uint32_t code : engineEvents) {
        const EngineEventReaction reaction = ReactionToEngineEvent(code);
        const bool isError = (code >> 24) == 0x0C;
        if (reaction.text == nullptr) {
            EXPECT_FALSE(isError) << "an error that shows nothing: " << std::hex << code;
            EXPECT_EQ(reaction.answer, 0) << std::hex << code;
            EXPECT_EQ(EngineEventMessage(code, L"C:\\x"), L"") << std::hex << code;
            continue;
        }
        ASSERT_NE(reaction.caption, nullptr) << std::hex << code;
        EXPECT_TRUE(reaction.caption == notice || reaction.caption == error) << std::hex << code;
        EXPECT_FALSE(EngineEventMessage(code, L"").empty()) << std::hex << code;
        EXPECT_FALSE(EngineEventMessage(code, L"C:\\x").empty()) << std::hex << code;
    }
    EXPECT_EQ(ReactionToEngineEvent(0x12345678).text, nullptr);
    EXPECT_EQ(ReactionToEngineEvent(0x12345678).answer, 0);
}

// Failure messages keep their text as the first line, name the file (the
// archive for the archive's own events) on the second and the cause, when
// known, on the third.
TEST(EngineEventReaction, FailuresNameTheFileThenTheCause) {
    const struct {
        uint32_t code;
        const wchar_t* cause;
        const wchar_t* shown;
    } cases[] = {
        {kEventSourceOpenFailed, L"", L"ファイルをオープンできませんでした。\nC:\\in\\a.txt"},
        {kEventSourceReadFailed, L"", L"ファイルの読み込みエラー\nC:\\in\\a.txt"},
        {kEventOutputWriteFailed, L"ディスクの空き容量が足りません。",
         L"ファイルの書き込みエラー\nC:\\in\\a.txt\nディスクの空き容量が足りません。"},
        {kEventFileCrcMismatch, L"", L"ファイルのCRCエラー\nC:\\in\\a.txt"},
        {kEventArchiveReadFailed, L"アーカイブが壊れています。",
         L"アーカイブの読み込みエラー\nC:\\in\\a.txt\nアーカイブが壊れています。"},
        {kEventArchiveWriteFailed, L"読み取り専用のファイルです。",
         L"アーカイブへの書き込みエラー\nC:\\in\\a.txt\n読み取り専用のファイルです。"},
        {kEventHeaderCrcMismatch, L"", L"ヘッダのCRCエラー\nC:\\in\\a.txt"},
        {kEventWrongKey, L"", L"暗号が違うか、暗号解除に失敗しました"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EngineEventMessage(c.code, L"C:\\in\\a.txt", c.cause), std::wstring(c.shown)) << std::hex << c.code;
    }
    // Without a path the text stands alone.
    EXPECT_EQ(EngineEventMessage(kEventSourceReadFailed, L""), L"ファイルの読み込みエラー");
    for (uint32_t code : {kEventArchiveReadFailed, kEventArchiveWriteFailed, kEventHeaderCrcMismatch,
                          kEventUnknownFormat}) {
        EXPECT_TRUE(EventConcernsArchive(code)) << std::hex << code;
    }
    EXPECT_FALSE(EventConcernsArchive(kEventSourceOpenFailed));
    EXPECT_EQ(EngineEventCause(kEventUnknownFormat, ""), L"ZRKのアーカイブではありません。");
    EXPECT_EQ(EngineEventCause(kEventArchiveReadFailed, ""), L"アーカイブが壊れています。");
}

TEST(CompletionText, ExtractionFailureCountsTheDamagedFiles) {
    EXPECT_EQ(ExtractionFailedText(0), L"展開処理に失敗しました。");
    EXPECT_EQ(ExtractionFailedText(3), L"展開処理に失敗しました。\n壊れているファイルが3個ありました。");
}

TEST(MessageIcons, ErrorsQuestionsAndNotices) {
    EXPECT_EQ(IconForMessage(kCaptionError, kButtonsOk), kIconError);
    EXPECT_EQ(IconForMessage(kCaptionNotice, kButtonsOk), kIconInformation);
    EXPECT_EQ(IconForMessage(kCaptionNotice, kButtonsYesNo), kIconQuestion);
    EXPECT_EQ(IconForMessage(kCaptionVersion, kButtonsOk), kIconInformation);
    EXPECT_EQ(std::wstring(kTextCancelQuestion), L"処理を中止しますか？");
}

TEST(EngineEventReaction, FolderMessageCarriesThePath) {
    EXPECT_EQ(EngineEventMessage(0x0C280C00, L"C:\\out\\sub"), L"フォルダ(C:\\out\\sub)の作成に失敗しました");
    EXPECT_EQ(ReactionToEngineEvent(0x0C280C00).answer, 1);
}

// Entries and sources refused for their names are never skipped silently;
// either way the rest goes on.
TEST(EngineEventReaction, RefusedNamesAreShownWithTheName) {
    EXPECT_EQ(EngineEventMessage(kEventUnsafeEntryName, L"..\\evil.txt"),
              L"安全でない名前のため、展開しませんでした(..\\evil.txt)");
    EXPECT_EQ(ReactionToEngineEvent(kEventUnsafeEntryName).answer, 0);
    EXPECT_EQ(EngineEventMessage(kEventSourceNameNotStorable, L"C:\\long"),
              L"ファイル名をアーカイブに格納できません(C:\\long)");
    EXPECT_EQ(ReactionToEngineEvent(kEventSourceNameNotStorable).answer, 0);  // left out
    EXPECT_EQ(std::wstring(ReactionToEngineEvent(kEventSourceNameNotStorable).caption), L"おしらせ");
    EXPECT_EQ(EngineEventMessage(kEventArchivePathNotFile, L"C:\\work\\photos"),
              L"出力先(C:\\work\\photos)はファイルではないため、アーカイブで置き換えられません");
}

// A source that would meet an earlier one when unpacked: the notice says
// it was not packed, names it on its second line and the earlier source at
// the end of its third.
TEST(EngineEventReaction, AClashNamesTheSourceLeftOutThenTheOneItMeets) {
    const std::wstring leftOut = L"C:\\w2\\d\\x\\y", earlier = L"C:\\w1\\d\\x";
    const std::wstring message = SourceClashMessage(leftOut, earlier);
    const size_t first = message.find(L'\n'), last = message.rfind(L'\n');
    ASSERT_NE(first, last);
    EXPECT_NE(message.substr(0, first).find(L"圧縮しませんでした"), std::wstring::npos);
    EXPECT_EQ(message.substr(first + 1, last - first - 1), leftOut);
    const std::wstring third = message.substr(last + 1);
    ASSERT_GT(third.size(), earlier.size());
    EXPECT_EQ(third.substr(third.size() - earlier.size()), earlier);
}

// What the walk could not take (a file it cannot read, a folder it cannot
// list) is named with its cause and left out, and the build goes on; a
// name only other systems can unpack shows nothing.
TEST(EngineEventReaction, LeftOutSourcesAreNamedAndTheRestPacked) {
    EXPECT_EQ(EngineEventMessage(kEventSourceSkipped, L"C:\\in\\locked.db", L"アクセスが拒否されました。"),
              L"読み込めないため、圧縮しませんでした。\nC:\\in\\locked.db\nアクセスが拒否されました。");
    EXPECT_EQ(std::wstring(ReactionToEngineEvent(kEventSourceSkipped).caption), L"おしらせ");
    EXPECT_EQ(ReactionToEngineEvent(kEventSourceSkipped).answer, 0);
    EXPECT_EQ(EngineEventMessage(kEventNameNotPortable, L"CON.txt"), L"");
}

TEST(CompletionText, ElapsedSecondsWithThreeDecimals) {
    EXPECT_EQ(FormatSeconds(1250), "1.250");
    EXPECT_EQ(FormatSeconds(0), "0.000");
    EXPECT_EQ(FormatSeconds(7), "0.007");
    EXPECT_EQ(FormatSeconds(4294967295u), "4294967.295");
    EXPECT_EQ(CompressionFinishedText(1250), L"圧縮処理が終了しました。(処理時間 1.250秒)\n");
    EXPECT_EQ(ExtractionFinishedText(61001), L"展開処理が終了しました。(処理時間 61.001秒)\n");
}

TEST(Questions, ArchiveExistsNamesThePath) {
    EXPECT_EQ(ArchiveExistsQuestion(L"C:\\a.ZRK"), L"出力ファイル(C:\\a.ZRK)が、既に存在します。\n上書きしますか？");
    EXPECT_EQ(std::wstring(kTextOutputFilesExist), L"出力先にファイルが、既に存在します。\n上書きしますか？");
}
