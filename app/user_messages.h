// Everything the application tells the user: the message texts, the
// reaction to each archive engine event (message, caption, answer) and the
// completion texts with their elapsed time. Texts are wide strings so that
// they show right whatever the system code page; paths inside them are
// widened by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/job_host.h"

extern const wchar_t kCaptionNotice[];  // "おしらせ"
extern const wchar_t kCaptionError[];   // "エラー"
extern const wchar_t kCaptionVersion[];

extern const wchar_t kTextCompressionFailed[];
extern const wchar_t kTextExtractionFailed[];
extern const wchar_t kTextOutputFilesExist[];
extern const wchar_t kTextKeyFileOpenFailed[];
extern const wchar_t kTextKeyFileEmpty[];
extern const wchar_t kTextPasswordEmpty[];
extern const wchar_t kTextArchiveOpenFailed[];
extern const wchar_t kTextNotSelfExtracting[];
extern const wchar_t kTextForceQuit[];
extern const wchar_t kTextVersion[];

// Where a message puts the event's text (a path).
enum EventTextPlace : int {
    kEventTextLeftOut = 0,
    kEventTextInside = 1,      // between the message's text and its suffix
    kEventTextSecondLine = 2,  // on a line of its own below the message
};

// What OnEngineEvent does for one event code: the message to show (none
// when text is null), its caption and the answer given to the engine.
struct EngineEventReaction {
    const wchar_t* text;
    const wchar_t* caption;
    EventTextPlace place;
    int answer;
    const wchar_t* suffix;  // what follows the event's text (kEventTextInside)
};

EngineEventReaction ReactionToEngineEvent(uint32_t code);
// The full message of an event: the path inside it for a folder that
// cannot be created or a refused name, on a second line for a file (when
// the engine named one), and the cause (when known) on the last line;
// empty when the event shows nothing.
std::wstring EngineEventMessage(uint32_t code, const std::wstring& eventText,
                                const std::wstring& cause = std::wstring());
// Events about the archive itself: their message names the archive (a read
// failure is told once per job, so it names the archive, not an entry).
bool EventConcernsArchive(uint32_t code);
// The cause of a failure event concerning `file`, as far as it is known
// now (on the engine's thread, right after the failure); empty otherwise.
std::wstring EngineEventCause(uint32_t code, const std::string& file);

// "展開処理に失敗しました。", with the count of damaged files below it when
// there were any.
std::wstring ExtractionFailedText(size_t damagedFiles);

// The message of an entry that could not be written (kEventEntryNotWritten):
// its cause, then its path on a line of its own. `failureKind` is the
// engine's EntryFailureKind.
std::wstring EntryNotWrittenMessage(int failureKind, const std::wstring& path);

// The notice of a source left out because it would be stored or unpacked
// where an earlier source is (kEventSourceNameNotStorable with the engine's
// ClashingSource()): the one left out on the second line, the earlier one it
// meets on the third.
std::wstring SourceClashMessage(const std::wstring& leftOut, const std::wstring& earlier);

extern const wchar_t kTextCancelQuestion[];  // "処理を中止しますか？"

// The icon of a message box: the error icon for the caption "エラー", the
// question icon for a Yes/No question, else the information icon.
enum MessageIcon : int {
    kIconInformation = 0,
    kIconQuestion = 1,
    kIconError = 2,
};
MessageIcon IconForMessage(const std::wstring& caption, MessageButtons buttons);

// "出力ファイル(" + path + ")が、既に存在します。\n上書きしますか？"
std::wstring ArchiveExistsQuestion(const std::wstring& path);

// The completion text of a job that took elapsedMilliseconds, the time as
// seconds with exactly three decimals and a line feed at the end.
std::wstring CompressionFinishedText(uint32_t elapsedMilliseconds);
std::wstring ExtractionFinishedText(uint32_t elapsedMilliseconds);
// The seconds of a millisecond count as printf's "%.3f" gives them.
std::string FormatSeconds(uint32_t elapsedMilliseconds);
