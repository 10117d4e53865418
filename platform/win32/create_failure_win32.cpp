#include <windows.h>

#include "platform/create_failure.h"
#include "platform/base_directory.h"

CreateFailure LastCreateFailure(const std::string& path, unsigned long* systemError) {
    const DWORD error = GetLastError();
    *systemError = error;
    switch (error) {
    case ERROR_FILENAME_EXCED_RANGE: return kCreateNameTooLong;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return kCreateDiskFull;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return kCreateNameInvalid;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return kCreateNameTaken;
    default: break;
    }
    // The ANSI calls take at most MAX_PATH characters, the terminating zero
    // included; some systems say so only as "path not found".
    if (MakeFullPath(path).size() >= MAX_PATH) return kCreateNameTooLong;
    return kCreateRefused;
}
