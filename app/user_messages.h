// Everything the application tells the user: the message texts, the
// reaction to each archive engine event (message, caption, answer) and the
// completion texts with their elapsed time. Texts are wide strings so that
// they show right whatever the system code page; paths inside them are
// widened by the caller.
#pragma once

#include <cstdint>
#include <string>

extern const wchar_t kCaptionNotice[];  // "おしらせ"
extern const wchar_t kCaptionError[];   // "エラー"
extern const wchar_t kCaptionVersion[];

extern const wchar_t kTextCompressionFailed[];
extern const wchar_t kTextExtractionFailed[];
extern const wchar_t kTextOutputFilesExist[];
extern const wchar_t kTextKeyFileOpenFailed[];
extern const wchar_t kTextArchiveOpenFailed[];
extern const wchar_t kTextNotSelfExtracting[];
extern const wchar_t kTextForceQuit[];
extern const wchar_t kTextVersion[];

// What OnEngineEvent does for one event code: the message to show (none
// when text is null), its caption and the answer given to the engine.
struct EngineEventReaction {
    const wchar_t* text;
    const wchar_t* caption;
    bool textIsFolderPattern;  // the event's text goes between text and suffix
    int answer;
    const wchar_t* suffix;     // what follows the event's text (textIsFolderPattern)
};

EngineEventReaction ReactionToEngineEvent(uint32_t code);
// The full message of an event (the folder's path inside it for a folder
// that cannot be created); empty when the event shows nothing.
std::wstring EngineEventMessage(uint32_t code, const std::wstring& eventText);

// "出力ファイル(" + path + ")が、既に存在します。\n上書きしますか？"
std::wstring ArchiveExistsQuestion(const std::wstring& path);

// The completion text of a job that took elapsedMilliseconds, the time as
// seconds with exactly three decimals and a line feed at the end.
std::wstring CompressionFinishedText(uint32_t elapsedMilliseconds);
std::wstring ExtractionFinishedText(uint32_t elapsedMilliseconds);
// The seconds of a millisecond count as printf's "%.3f" gives them.
std::string FormatSeconds(uint32_t elapsedMilliseconds);
