// A file opened with no sharing cannot be opened again, nor deleted, by
// anyone until its handle is closed; the system closes it when the process
// ends. LockFile would need a second handle for the same purpose.
#include <windows.h>

#include "platform/file_failure.h"
#include "platform/file_lock.h"
#include "platform/base_directory.h"

#ifndef FILE_ATTRIBUTE_REPARSE_POINT
#define FILE_ATTRIBUTE_REPARSE_POINT 0x400
#endif

FileLock::FileLock() : handle_(FileStream::InvalidHandle()) {}

FileLock::~FileLock() { Release(); }

bool FileLock::Held() const { return handle_ != INVALID_HANDLE_VALUE; }

static HANDLE OpenUnshared(const std::string& full, DWORD access, DWORD disposition) {
    return CreateFileA(full.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

LockOutcome FileLock::TryLock(const std::string& path, bool create, bool* created) {
    Release();
    if (created != nullptr) *created = false;
    const std::string full = MakeFullPath(path);
    const DWORD attributes = GetFileAttributesA(full.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        NoteSystemFailure(ERROR_ACCESS_DENIED);
        return kLockFailed;
    }
    const DWORD disposition = create ? OPEN_ALWAYS : OPEN_EXISTING;
    HANDLE handle = OpenUnshared(full, GENERIC_READ | GENERIC_WRITE, disposition);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED &&
        attributes != INVALID_FILE_ATTRIBUTES) {
        // A read-only file is locked for reading.
        handle = OpenUnshared(full, GENERIC_READ, OPEN_EXISTING);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return kLockBusy;
        NoteSystemFailure(error);
        return kLockFailed;
    }
    const bool made = attributes == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_ALREADY_EXISTS;
    // A device name opens the device.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        NoteSystemFailure(ERROR_ACCESS_DENIED);
        return kLockFailed;
    }
    handle_ = handle;
    path_ = path;
    if (created != nullptr) *created = made;
    return kLockTaken;
}

uint32_t FileLock::ReadAt(uint64_t offset, void* buffer, uint32_t count) {
    LONG high = static_cast<LONG>(offset >> 32);
    if (!Held()) return 0;
    // The low half may itself read as INVALID_SET_FILE_POINTER.
    SetLastError(NO_ERROR);
    if (SetFilePointer(handle_, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR) {
        return 0;
    }
    DWORD done = 0;
    if (!ReadFile(handle_, buffer, count, &done, nullptr)) return 0;
    return done;
}

bool FileLock::WriteStart(const void* buffer, uint32_t count) {
    if (!Held() || SetFilePointer(handle_, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
    DWORD done = 0;
    return WriteFile(handle_, buffer, count, &done, nullptr) && done == count;
}

bool FileLock::RemoveAndRelease() {
    if (!Held()) return false;
    const std::string full = MakeFullPath(path_);
    // No sharing also means no deleting while the handle is open. Whoever
    // opens the file between the close and the deletion holds it, and the
    // deletion fails: the file stays for its new holder.
    Release();
    return DeleteFileA(full.c_str()) != 0;
}

void FileLock::Release() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = FileStream::InvalidHandle();
    path_.clear();
}

bool LockOpenFile(FileStream& file) { return file.GetHandle() != INVALID_HANDLE_VALUE; }
