/*
 * Sorts a Win32 error code into one of the kFileFailure kinds and hands it to NoteFileFailure,
 * exactly once per call.
 */
#include <windows.h>

#include "platform/file_failure.h"

// Notes why the call that just failed failed.
void NoteSystemFailure(unsigned long error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        NoteFileFailure(kFileFailureNotFound);
        break;
    case ERROR_ACCESS_DENIED:
    // A file held open or locked elsewhere counts as access denied too.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        NoteFileFailure(kFileFailureAccessDenied);
        break;
    case ERROR_WRITE_PROTECT:
        NoteFileFailure(kFileFailureWriteProtected);
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        NoteFileFailure(kFileFailureDiskFull);
        break;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        NoteFileFailure(kFileFailureNameTooLong);
        break;
    default:
        // Unlisted codes, ERROR_INVALID_NAME for one, are noted too, as kFileFailureNone.
        NoteFileFailure(kFileFailureNone);
        break;
    }
}
