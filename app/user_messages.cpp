#include "app/user_messages.h"

#include <cstdio>

#include "app/failure_causes.h"
#include "archive/archive_engine.h"

const wchar_t kCaptionNotice[] = L"おしらせ";
const wchar_t kCaptionError[] = L"エラー";
const wchar_t kCaptionVersion[] = L"ZRKのバージョン情報";

const wchar_t kTextCompressionFailed[] = L"圧縮処理に失敗しました。";
const wchar_t kTextExtractionFailed[] = L"展開処理に失敗しました。";
const wchar_t kTextOutputFilesExist[] = L"出力先にファイルが、既に存在します。\n上書きしますか？";
const wchar_t kTextKeyFileOpenFailed[] = L"キーファイルのオープンに失敗しました。";
const wchar_t kTextKeyFileEmpty[] =
    L"キーファイルが空です。\n空のキーファイルでは誰でも解読できるため、暗号化できません。\n中身のあるファイルを指定してください。";
const wchar_t kTextPasswordEmpty[] =
    L"パスワードが空です。\n空のパスワードでは誰でも解読できるため、暗号化できません。\nパスワードを入力してください。";
const wchar_t kTextArchiveOpenFailed[] = L"ファイルのオープンに失敗しました。";
const wchar_t kTextNotSelfExtracting[] = L"指定されたファイルはZRKの自己展開形式ではありません。";
const wchar_t kTextForceQuit[] = L"強制終了しますか？";
const wchar_t kTextCancelQuestion[] = L"処理を中止しますか？";
// The systems on a line of their own: beside the version the line grows
// wider than a message box and wraps inside "NT 4.0".
const wchar_t kTextVersion[] =
    L"Zirkonpack Version 1.0.0\n"
    L"Windows 95/98/Me/NT 4.0/2000/XP\n"
    L"Copyright (C) Quorim. All rights reserved.";

static const wchar_t kFolderPrefix[] = L"フォルダ(";
static const wchar_t kFolderSuffix[] = L")の作成に失敗しました";
// An entry whose stored name would leave the output folder is not written;
// a source whose name the archive cannot hold is left out.
static const wchar_t kUnsafeNamePrefix[] = L"安全でない名前のため、展開しませんでした(";
static const wchar_t kUnstorableNamePrefix[] = L"ファイル名をアーカイブに格納できません(";
static const wchar_t kNameSuffix[] = L")";
// Only a file is ever replaced by an archive: never a folder, a device or a
// link that happens to carry the archive's name.
static const wchar_t kNotFilePrefix[] = L"出力先(";
static const wchar_t kNotFileSuffix[] = L")はファイルではないため、アーカイブで置き換えられません";

// The old archive that a replacement cut off had moved aside is back.
static const wchar_t kRestoredPrefix[] = L"中断された置き換えから、アーカイブを元に戻しました(";
static const wchar_t kRestoredSuffix[] = L")";

struct EventRow {
    uint32_t code;
    EngineEventReaction reaction;
};

static const EventRow kEventTable[] = {
    {kEventKeyMissing, {L"このアーカイブは暗号化されています", kCaptionNotice, kEventTextLeftOut, 1, nullptr}},
    {kEventSourceOpenFailed, {L"ファイルをオープンできませんでした。", kCaptionError, kEventTextSecondLine, 1, nullptr}},
    // A file the walk cannot read, a folder it cannot list, a path too long
    // for the system: named with its cause and left out, and the rest is
    // packed.
    {kEventSourceSkipped, {L"読み込めないため、圧縮しませんでした。", kCaptionNotice, kEventTextSecondLine, 0, nullptr}},
    {kEventArchiveReadFailed, {L"アーカイブの読み込みエラー", kCaptionNotice, kEventTextSecondLine, 1, nullptr}},
    {kEventSourceReadFailed, {L"ファイルの読み込みエラー", kCaptionNotice, kEventTextSecondLine, 1, nullptr}},
    {kEventArchiveWriteFailed, {L"アーカイブへの書き込みエラー", kCaptionNotice, kEventTextSecondLine, 1, nullptr}},
    {kEventOutputWriteFailed, {L"ファイルの書き込みエラー", kCaptionNotice, kEventTextSecondLine, 1, nullptr}},
    {kEventHeaderCrcMismatch, {L"ヘッダのCRCエラー", kCaptionNotice, kEventTextSecondLine, 1, nullptr}},
    {kEventFileCrcMismatch, {L"ファイルのCRCエラー", kCaptionNotice, kEventTextSecondLine, 0, nullptr}},
    {kEventWrongKey, {L"暗号が違うか、暗号解除に失敗しました", kCaptionNotice, kEventTextLeftOut, 1, nullptr}},
    {kEventFolderCreateFailed, {kFolderPrefix, kCaptionNotice, kEventTextInside, 1, kFolderSuffix}},
    {kEventUnsafeEntryName, {kUnsafeNamePrefix, kCaptionNotice, kEventTextInside, 0, kNameSuffix}},
    {kEventEntryNotWritten, {L"ファイルを作成できませんでした。", kCaptionNotice, kEventTextSecondLine, 0, nullptr}},
    // A name the archive cannot hold is left out and the rest packed, as is
    // an input that would meet an earlier one (SourceClashMessage names both).
    {kEventSourceNameNotStorable, {kUnstorableNamePrefix, kCaptionNotice, kEventTextInside, 0, kNameSuffix}},
    {kEventUnknownFormat, {L"未知の形式のアーカイブです", kCaptionNotice, kEventTextSecondLine, 1, nullptr}},
    {kEventArchivePathNotFile, {kNotFilePrefix, kCaptionError, kEventTextInside, 1, kNotFileSuffix}},
    // A read-only archive is never replaced: the same words as any write
    // failure of the archive.
    {kEventArchiveReadOnly, {L"アーカイブへの書き込みエラー", kCaptionNotice, kEventTextSecondLine, 1, nullptr}},
    {kEventArchiveRestored, {kRestoredPrefix, kCaptionNotice, kEventTextInside, 0, kRestoredSuffix}},
};

EngineEventReaction ReactionToEngineEvent(uint32_t code) {
    for (const EventRow& row : kEventTable) {
        if (row.code == code) return row.reaction;
    }
    // Notices and the existing-file question: nothing shown, answer 0
    // (an existing output file is overwritten after its attributes are reset).
    // A cancelled job (kEventCancelled) ends without a word as well.
    return EngineEventReaction{nullptr, nullptr, kEventTextLeftOut, 0, nullptr};
}

std::wstring EngineEventMessage(uint32_t code, const std::wstring& eventText, const std::wstring& cause) {
    EngineEventReaction reaction = ReactionToEngineEvent(code);
    if (reaction.text == nullptr) return std::wstring();
    if (reaction.place == kEventTextInside) {
        return MessageNamingFile(reaction.text + eventText + reaction.suffix, std::wstring(), cause);
    }
    if (reaction.place == kEventTextSecondLine) return MessageNamingFile(reaction.text, eventText, cause);
    return reaction.text;
}

bool EventConcernsArchive(uint32_t code) {
    switch (code) {
    case kEventArchiveReadFailed:
    case kEventArchiveWriteFailed:
    case kEventArchiveReadOnly:
    case kEventHeaderCrcMismatch:
    case kEventUnknownFormat:
        return true;
    default:
        return false;
    }
}

std::wstring EngineEventCause(uint32_t code, const std::string& file) {
    switch (code) {
    case kEventArchiveWriteFailed:
    case kEventArchiveReadOnly: return ArchiveWriteCause(file);
    case kEventArchiveReadFailed:
    case kEventHeaderCrcMismatch: return kCauseDamaged;
    case kEventUnknownFormat: return kCauseNotArchive;
    case kEventSourceSkipped: return SourceLeftOutCause(file);
    case kEventSourceOpenFailed:
    case kEventSourceReadFailed:
    case kEventOutputWriteFailed:
    case kEventFolderCreateFailed: return FileFailureText(LastFileFailure());
    default: return std::wstring();
    }
}

// Digits by hand: the runtime's wide formatting imports functions that
// Windows 95's C runtime lacks.
static std::wstring DecimalText(size_t value) {
    std::wstring digits;
    do {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
}

std::wstring ExtractionFailedText(size_t damagedFiles) {
    if (damagedFiles == 0) return kTextExtractionFailed;
    return std::wstring(kTextExtractionFailed) + L"\n壊れているファイルが" + DecimalText(damagedFiles) +
           L"個ありました。";
}

std::wstring EntryNotWrittenMessage(int failureKind, const std::wstring& path) {
    const wchar_t* cause = L"ファイルを作成できませんでした。";
    switch (failureKind) {
    case kFailureSameOutput: cause = L"同じ名前のファイルを既に展開したため、展開しませんでした。"; break;
    case kFailureFolderInTheWay: cause = L"同じ名前のフォルダが既に存在するため、展開できませんでした。"; break;
    case kFailureFileInTheWay: cause = L"フォルダの場所に同じ名前のファイルがあるため、展開できませんでした。"; break;
    case kFailureNameTooLong: cause = L"名前が長すぎるため、展開できませんでした。"; break;
    case kFailureNameInvalid: cause = L"このシステムでは使えない名前のため、展開できませんでした。"; break;
    default: break;
    }
    return cause + (L"\n" + path);
}

std::wstring SourceClashMessage(const std::wstring& leftOut, const std::wstring& earlier) {
    return L"展開先が重なるため、圧縮しませんでした。\n" + leftOut + L"\n重なる相手：" + earlier;
}

MessageIcon IconForMessage(const std::wstring& caption, MessageButtons buttons) {
    if (caption == kCaptionError) return kIconError;
    if (buttons == kButtonsYesNo) return kIconQuestion;
    return kIconInformation;
}

std::wstring ArchiveExistsQuestion(const std::wstring& path) {
    return L"出力ファイル(" + path + L")が、既に存在します。\n上書きしますか？";
}

std::string FormatSeconds(uint32_t elapsedMilliseconds) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.3f", elapsedMilliseconds * 0.001);
    return buffer;
}

static std::wstring WidenAscii(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

std::wstring CompressionFinishedText(uint32_t elapsedMilliseconds) {
    return L"圧縮処理が終了しました。(処理時間 " + WidenAscii(FormatSeconds(elapsedMilliseconds)) + L"秒)\n";
}

std::wstring ExtractionFinishedText(uint32_t elapsedMilliseconds) {
    return L"展開処理が終了しました。(処理時間 " + WidenAscii(FormatSeconds(elapsedMilliseconds)) + L"秒)\n";
}
