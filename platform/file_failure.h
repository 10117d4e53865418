// Why the last file operation of this thread failed, as the system said it:
// FileStream notes the cause of every call that fails (open, read, write,
// seek), so that whoever reports the failure later can name it. Successful
// calls leave the note alone.
#pragma once

enum FileFailure : int {
    kFileFailureNone = 0,        // nothing noted, or a cause without a name of its own
    kFileFailureNotFound,        // the file or a folder on its way does not exist
    kFileFailureAccessDenied,    // no right to it, or it is read-only or in use
    kFileFailureWriteProtected,  // the medium is write-protected (a read-only drive)
    kFileFailureDiskFull,        // no room left on the disk
    kFileFailureNameTooLong,     // the name, or the whole path, is longer than the system takes
};

FileFailure LastFileFailure();
void NoteFileFailure(FileFailure failure);
void ClearFileFailure();
// Notes the cause of the system call that just failed: `error` is errno on
// POSIX, GetLastError() on Windows.
void NoteSystemFailure(unsigned long error);
