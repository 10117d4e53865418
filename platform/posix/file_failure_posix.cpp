/*
 * Sorts an errno value into the program's coarser failure kinds and hands the result to
 * NoteFileFailure, once per call.
 */
#include <errno.h>

#include "platform/file_failure.h"

// Notes why the call that just failed failed.
void NoteSystemFailure(unsigned long error) {
    switch (static_cast<int>(error)) {
    case ENOENT:
    case ENOTDIR:
        NoteFileFailure(kFileFailureNotFound);
        break;
    case EACCES:
    case EPERM:
    case ETXTBSY:
        NoteFileFailure(kFileFailureAccessDenied);
        break;
    case EROFS:
        NoteFileFailure(kFileFailureWriteProtected);
        break;
    case ENOSPC:
    case EDQUOT:
        NoteFileFailure(kFileFailureDiskFull);
        break;
    case ENAMETOOLONG:
        NoteFileFailure(kFileFailureNameTooLong);
        break;
    // An errno outside the groups above, such as EBUSY or EIO, is still noted, as
    // kFileFailureNone.
    default:
        NoteFileFailure(kFileFailureNone);
        break;
    }
}
