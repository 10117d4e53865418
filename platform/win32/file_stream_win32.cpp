// FileStream over CreateFileA/ReadFile/WriteFile. 64-bit positions and sizes
// go through the high-word arguments of SetFilePointer and GetFileSize, which
// every Windows version has.
#include <windows.h>

#include "platform/file_failure.h"
#include "platform/file_stream.h"
#include "platform/base_directory.h"

FileStream::Handle FileStream::InvalidHandle() { return INVALID_HANDLE_VALUE; }

// Desired access and creation disposition of each FileOpenMode.
struct OpenModeRule {
    DWORD access;
    DWORD disposition;
};
static const OpenModeRule kOpenModeRules[] = {
    {GENERIC_READ, OPEN_EXISTING},                  // ModeRead
    {GENERIC_WRITE, OPEN_EXISTING},                 // ModeWrite
    {GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING},  // ModeReadWrite
    {GENERIC_WRITE, CREATE_ALWAYS},                 // ModeCreate
    {GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS},  // ModeCreateReadWrite
    {GENERIC_WRITE, CREATE_NEW},                    // ModeCreateNew
};

bool FileStream::QuerySystemSize(uint64_t* size) const {
    DWORD high = 0;
    // GetFileSize returns 0xFFFFFFFF on failure, but also as the low half of a real size such as
    // 0x1FFFFFFFF. Only the last error tells the two apart, and a successful call may leave an old
    // error standing, so it is cleared first.
    SetLastError(NO_ERROR);
    DWORD low = GetFileSize(handle_, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
    *size = (static_cast<uint64_t>(high) << 32) | low;
    return true;
}

// The system's failure is noted when it cannot.
static HANDLE OpenWithRule(const std::string& fullPath, const OpenModeRule& rule) {
    // Others may read the file while it is open, but not write or delete it.
    HANDLE handle = CreateFileA(fullPath.c_str(), rule.access, FILE_SHARE_READ, nullptr, rule.disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // The note may be the thread's first, whose storage the runtime
        // sets up with calls that reset the system's error: the error stays
        // for LastCreateFailure.
        const DWORD error = GetLastError();
        NoteSystemFailure(error);
        SetLastError(error);
    }
    return handle;
}

bool FileStream::OpenSystemFile(const std::string& fullPath, uint64_t* size) {
    const OpenModeRule& rule = kOpenModeRules[mode_];
    handle_ = OpenWithRule(fullPath, rule);
    if (handle_ == INVALID_HANDLE_VALUE) {
        // A new file only was asked for: a folder of the name is refused as
        // access denied, but the name is as taken as by a file (as POSIX
        // says of both).
        if (rule.disposition == CREATE_NEW && GetLastError() == ERROR_ACCESS_DENIED &&
            GetFileAttributesA(fullPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
            NoteSystemFailure(ERROR_FILE_EXISTS);
            SetLastError(ERROR_FILE_EXISTS);
        }
        return false;
    }
    // A file created always or new starts empty.
    *size = 0;
    if (rule.disposition == OPEN_EXISTING && !QuerySystemSize(size)) *size = 0;
    return true;
}

uint32_t FileStream::Read(void* buffer, uint32_t count) {
    DWORD done = 0;
    if (!ReadFile(handle_, buffer, count, &done, nullptr)) {
        NoteSystemFailure(GetLastError());
        return done;
    }
    // The system reports the end of a file as a successful read of 0 bytes. The read that delivers
    // the last data therefore leaves eof alone, and the next one sets it.
    if (done == 0) eof = 1;
    return done;
}

uint32_t FileStream::Write(const void* buffer, uint32_t count) {
    DWORD done = 0;
    if (!WriteFile(handle_, buffer, count, &done, nullptr)) {
        NoteSystemFailure(GetLastError());
    } else if (done < count) {
        NoteFileFailure(kFileFailureDiskFull);  // a short write without an error: no room
    }
    return done;
}

int FileStream::Seek(uint64_t position) {
    // The position travels in two halves: 0x100000005 becomes high 1 and low 5.
    LONG high = static_cast<LONG>(position >> 32);
    SetLastError(NO_ERROR);
    DWORD low = SetFilePointer(handle_, static_cast<LONG>(position & 0xFFFFFFFFu), &high, FILE_BEGIN);
    // As with the size, 0xFFFFFFFF can be a real low half, so the cleared last error decides.
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return 0;
    return 1;
}

int64_t FileStream::Tell() {
    if (handle_ == INVALID_HANDLE_VALUE) return -1;
    LONG high = 0;
    SetLastError(NO_ERROR);
    // Moving by 0 from the current position changes nothing and returns where the file stands.
    DWORD low = SetFilePointer(handle_, 0, &high, FILE_CURRENT);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<DWORD>(high)) << 32) | low);
}

int FileStream::Close() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    // With the handle reset, a second Close does not close it again and Tell returns -1.
    handle_ = INVALID_HANDLE_VALUE;
    return 1;
}

// Every open and close is a round trip to the system (under Wine to its
// server): the size an open for reading asks as well is left out here.
bool FileOpensForReading(const std::string& name) {
    HANDLE handle = OpenWithRule(MakeFullPath(name), kOpenModeRules[ModeRead]);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}
