/*
 * Turns failed file operations into short Japanese sentences for a message box. The causes are
 * worked out after the event, by looking at the path again and, where that does not settle it,
 * from the last failure the platform layer recorded. Callers should therefore ask before further
 * file work changes either one.
 */
#include "app/failure_causes.h"

#include "archive/archive_format.h"
#include "platform/file_info.h"
#include "platform/file_stream.h"
#include "platform/file_attributes.h"
#include "platform/stream_reading.h"

const wchar_t kCauseNotFound[] = L"見つかりません。";
const wchar_t kCauseDamaged[] = L"アーカイブが壊れています。";
const wchar_t kCauseNotArchive[] = L"ZRKのアーカイブではありません。";
const wchar_t kCauseReadOnlyFile[] = L"読み取り専用のファイルです。";
const wchar_t kCauseIsFolder[] = L"フォルダです。";

std::wstring FileFailureText(FileFailure failure) {
    switch (failure) {
    case kFileFailureNotFound: return kCauseNotFound;
    case kFileFailureAccessDenied: return L"アクセスが拒否されました。";
    case kFileFailureWriteProtected: return L"書き込み禁止のドライブです。";
    case kFileFailureDiskFull: return L"ディスクの空き容量が足りません。";
    case kFileFailureNameTooLong: return L"ファイル名が長すぎます。";
    // No failure recorded: falls out of the switch to the empty text, which MessageNamingFile
    // leaves out.
    case kFileFailureNone: break;
    }
    return std::wstring();
}

std::wstring ArchiveWriteCause(const std::string& archivePath) {
    uint32_t attributes = 0;
    if (GetPathKind(archivePath) == kPathFile && GetPathAttributes(archivePath, &attributes) &&
        (attributes & kAttributeReadOnly) != 0) {
        return kCauseReadOnlyFile;
    }
    return FileFailureText(LastFileFailure());
}

std::wstring SourceLeftOutCause(const std::string& path) {
    if (GetPathKind(path) != kPathFile) return std::wstring();
    // Without this, a failure left by earlier work could be reported as this file's cause.
    ClearFileFailure();
    FileStream file;
    // It opens now, so what stopped the walk can no longer be told.
    if (file.OpenRead(path)) return std::wstring();
    return FileFailureText(LastFileFailure());
}

std::wstring ArchiveOpenCause(const std::string& archivePath, uint32_t archiveStart) {
    switch (GetPathKind(archivePath)) {
    case kPathMissing: return kCauseNotFound;
    case kPathFolder: return kCauseIsFolder;
    default: break;
    }
    FileStream file;
    if (!file.OpenRead(archivePath)) return FileFailureText(LastFileFailure());
    uint8_t head[4];
    // Fewer than four bytes from archiveStart on, as in an empty file, also counts as not an
    // archive.
    if (!file.Seek(archiveStart) || !ReadFully(file, head, sizeof(head))) return kCauseNotArchive;
    if (ClassifyMagic(head) == kMagicNone) return kCauseNotArchive;
    // The magic was recognised, so the trouble is taken to lie further in.
    return kCauseDamaged;
}

std::wstring MessageNamingFile(const std::wstring& text, const std::wstring& file, const std::wstring& cause) {
    std::wstring message = text;
    if (!file.empty()) message += L"\n" + file;
    if (!cause.empty()) message += L"\n" + cause;
    return message;
}
