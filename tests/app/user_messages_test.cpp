#include "app/user_messages.h"

#include <gtest/gtest.h>

#include "archive/archive_engine.h"

struct ReactionCase {
    uint32_t code;
    const wchar_t* text;
    const wchar_t* caption;
    int answer;
};

TEST(EngineEventReaction, MessagesCaptionsAndAnswers) {
    const ReactionCase cases[] = {
        {0x04240400, L"このアーカイブは暗号化されています", L"おしらせ", 1},
        {0x0C100800, L"ファイルをオープンできませんでした。", L"エラー", 1},
        {0x0C180400, L"アーカイブの読み込みエラー", L"おしらせ", 1},
        {0x0C180800, L"ファイルの読み込みエラー", L"おしらせ", 1},
        {0x0C1C0400, L"アーカイブへの書き込みエラー", L"おしらせ", 1},
        {0x0C1C0800, L"ファイルの書き込みエラー", L"おしらせ", 1},
        {0x0C200400, L"ヘッダのCRCエラー", L"おしらせ", 1},
        {0x0C200800, L"ファイルのCRCエラー", L"おしらせ", 0},
        {0x0C240400, L"暗号が違うか、暗号解除に失敗しました", L"おしらせ", 1},
        {0x0C800400, L"未知の形式のアーカイブです", L"おしらせ", 1},
        {0x04060800, nullptr, nullptr, 0},
        {0x040A0800, nullptr, nullptr, 0},
        {0x040B0800, nullptr, nullptr, 0},
        {0x100C0800, nullptr, nullptr, 0},  // existing output: reset attributes, overwrite
        {0x04440400, nullptr, nullptr, 0},  // cancelled: the job ends without a word
        {0x12345678, nullptr, nullptr, 0},
    };
    for (const ReactionCase& c : cases) {
        EngineEventReaction reaction = ReactionToEngineEvent(c.code);
        std::wstring shown = EngineEventMessage(c.code, L"");
        EXPECT_EQ(reaction.answer, c.answer) << std::hex << c.code;
        if (c.text == nullptr) {
            EXPECT_EQ(reaction.text, nullptr) << std::hex << c.code;
            EXPECT_TRUE(shown.empty());
        } else {
            EXPECT_EQ(shown, std::wstring(c.text)) << std::hex << c.code;
            EXPECT_EQ(std::wstring(reaction.caption), std::wstring(c.caption)) << std::hex << c.code;
        }
    }
}

// Messages about one file keep their text as the first line and name the
// file on the second; messages about the archive name nothing.
TEST(EngineEventReaction, FileMessagesNameTheFileOnASecondLine) {
    const struct {
        uint32_t code;
        const wchar_t* shown;
    } cases[] = {
        {kEventSourceOpenFailed, L"ファイルをオープンできませんでした。\nC:\\in\\a.txt"},
        {kEventSourceReadFailed, L"ファイルの読み込みエラー\nC:\\in\\a.txt"},
        {kEventOutputWriteFailed, L"ファイルの書き込みエラー\nC:\\in\\a.txt"},
        {kEventFileCrcMismatch, L"ファイルのCRCエラー\nC:\\in\\a.txt"},
        {kEventArchiveReadFailed, L"アーカイブの読み込みエラー"},
        {kEventHeaderCrcMismatch, L"ヘッダのCRCエラー"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EngineEventMessage(c.code, L"C:\\in\\a.txt"), std::wstring(c.shown)) << std::hex << c.code;
    }
    // Without a path the text stands alone.
    EXPECT_EQ(EngineEventMessage(kEventSourceReadFailed, L""), L"ファイルの読み込みエラー");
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

// Entries the engine refuses for their names are never skipped silently.
TEST(EngineEventReaction, RefusedNamesAreShownWithTheName) {
    EXPECT_EQ(EngineEventMessage(kEventUnsafeEntryName, L"..\\evil.txt"),
              L"安全でない名前のため、展開しませんでした(..\\evil.txt)");
    EXPECT_EQ(ReactionToEngineEvent(kEventUnsafeEntryName).answer, 0);  // the rest goes on
    EXPECT_EQ(EngineEventMessage(kEventSourceNameNotStorable, L"C:\\long"),
              L"ファイル名をアーカイブに格納できません(C:\\long)");
    EXPECT_EQ(ReactionToEngineEvent(kEventSourceNameNotStorable).answer, 1);  // the build fails
    EXPECT_EQ(EngineEventMessage(kEventArchivePathNotFile, L"C:\\work\\photos"),
              L"出力先(C:\\work\\photos)はファイルではないため、アーカイブで置き換えられません");
}

// What the walk could not take ends the build with the source-file error,
// never an archive that looks complete; a name only other systems can
// unpack shows nothing.
TEST(EngineEventReaction, LeftOutSourcesFailTheBuild) {
    EXPECT_EQ(EngineEventMessage(kEventSourceSkipped, L"C:\\deep\\folder"),
              L"ファイルをオープンできませんでした。\nC:\\deep\\folder");
    EXPECT_EQ(std::wstring(ReactionToEngineEvent(kEventSourceSkipped).caption), L"エラー");
    EXPECT_EQ(ReactionToEngineEvent(kEventSourceSkipped).answer, 1);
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
