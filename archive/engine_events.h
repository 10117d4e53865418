// The events an engine raises through its event callback, with the text
// each carries and what its answer does, and the answers to the question of
// an existing output file.
#pragma once

#include <cstdint>

// Event codes, high to low: class (0x04 notice, 0x0C error, 0x10 question),
// event, object (0x04 the archive, 0x08 a file, 0x0C a folder), 0.
enum EngineEvent : uint32_t {
    kEventCompressingFile = 0x04060800,     // full path on disk; answer ignored
    kEventExtractingEntry = 0x040A0800,     // output path; ignored
    kEventEntryExtracted = 0x040B0800,      // output path; ignored
    kEventKeyMissing = 0x04240400,          // non-zero: Open fails; 0: go on with `key`
    kEventSourceOpenFailed = 0x0C100800,    // full path; non-zero: Build fails; 0: stored empty
    kEventArchiveReadFailed = 0x0C180400,   // ignored; ExtractAll fails
    kEventSourceReadFailed = 0x0C180800,    // the file being read; ignored; Build fails
    kEventArchiveWriteFailed = 0x0C1C0400,  // ignored; Build fails
    kEventOutputWriteFailed = 0x0C1C0800,   // the output path; ignored; ExtractAll fails
    kEventHeaderCrcMismatch = 0x0C200400,   // non-zero: Open fails; 0: go on
    kEventFileCrcMismatch = 0x0C200800,     // output path; ignored, the file stays
    kEventWrongKey = 0x0C240400,            // non-zero: Open fails; 0: go on
    kEventFolderCreateFailed = 0x0C280C00,  // the folder; ignored; ExtractAll fails
    // A stored name that is not a clean relative path, that would reach
    // outside the output folder (through a symbolic link, or after conversion
    // to the file system's names), that has no form in the archive's code
    // page, or that Windows reserves for a device (on Windows): the entry is
    // refused, the rest goes on. Text: the stored name; EventDetail() says why.
    // Answer ignored.
    kEventUnsafeEntryName = 0x0C300800,
    // An entry that cannot be written where it belongs: an earlier entry of
    // the same run was unpacked to that path (or to one of its folders), a
    // file or folder of that name is in the way, or the system refused it
    // (a name longer than it allows or not valid in its code page, no
    // permission). Nothing of it is written, the rest goes on, and
    // ExtractAll fails at the end. Text: the output path; EventDetail() says
    // why and `entryFailure` which kind of cause it is. Answer ignored.
    kEventEntryNotWritten = 0x0C3C0800,
    // A source name that cannot be stored: it has no exact form in the
    // archive's code page, is longer than 4,096 bytes, is a name extraction
    // would refuse, or gives the same stored name or the same output as an
    // earlier source item (or, updating, an entry that stays). Text: its
    // path on disk; EventDetail() says which, ClashingSource() names the
    // item or entry it meets. Non-zero: Build fails; 0: the item is left out.
    kEventSourceNameNotStorable = 0x0C340800,
    // A source item the walk met but cannot take: a folder it cannot list, a
    // path too long for the system's calls, or (POSIX) a symbolic link,
    // device, pipe, socket or a name holding a backslash. Text: its path on
    // disk; EventDetail() says why. Non-zero: Build fails; 0: it is left out.
    kEventSourceSkipped = 0x0C380800,
    // A stored name that Windows cannot create (a reserved device name,
    // ? * " < > |, a trailing dot or space): packed where the file system
    // allows it, but Windows extraction will refuse it. Text: its path on
    // disk; EventDetail() says why. Answer ignored.
    kEventNameNotPortable = 0x04380800,
    kEventUnknownFormat = 0x0C800400,       // see Open
    // Build or ExtractAll stopped because `control` asked for it. Text
    // empty; answer ignored; the operation fails.
    kEventCancelled = 0x04440400,
    kEventOutputExists = 0x100C0800,        // output path; see ExistingFileAnswer
    // Build: something other than a regular file is at archivePath (a
    // folder, a device, a FIFO, a socket, a symbolic link), so no archive
    // may replace it. Nothing is touched. Text: archivePath. Answer ignored;
    // Build fails.
    kEventArchivePathNotFile = 0x0C500400,
    // Build with updateExisting: the file at archivePath is no archive (or
    // one too damaged to read its directory). Text: archivePath. 0: replace
    // it with the new archive; non-zero: Build fails, nothing is touched.
    kEventExistingNotArchive = 0x10540400,
    // Build: a temporary file of this archive that a run which no longer
    // lives left behind (its name fits, it begins as an archive, nobody
    // holds its lock) has been deleted. ExtractAll: the same for a file it
    // has just put in place (left_temporaries.h). Text: its path. Answer
    // ignored.
    kEventStaleTemporaryRemoved = 0x04580400,
    // Build: a temporary file of this archive whose lock a living writer
    // holds, or that cannot be deleted, was left alone. Text: its path.
    // Answer ignored.
    kEventStaleTemporaryKept = 0x045C0400,
    // Build: a source item is the archive being written, or one of its
    // temporary files, and is left out. Text: its path on disk. Ignored.
    kEventSourceIsArchive = 0x04600800,
    // Build: another run holds the archive's writer lock. Text: the lock
    // file. 0: wait until it is free (watching `control`); non-zero: Build
    // fails, nothing is touched.
    kEventArchiveBusy = 0x10640400,
    // Build: the file at archivePath may not be written by this user (POSIX
    // permissions, the Windows read-only attribute); it is never replaced.
    // Text: archivePath. Answer ignored; Build fails.
    kEventArchiveReadOnly = 0x0C680400,
    // Build with updateExisting: the file at archivePath begins as an
    // archive or a self-extractor does, but cannot be opened. It is never
    // replaced, whatever the answer. Text: archivePath. Ignored; Build fails.
    kEventExistingArchiveDamaged = 0x0C6C0400,
    // Build: the archive's folder keeps no locks, so nothing stops another
    // run from writing it at the same time. Text: the lock file. Ignored.
    kEventArchiveNotLocked = 0x04740400,
    // Build or Open: nothing was at archivePath, but an earlier run had
    // moved the old archive aside to replace it and was cut off; that copy
    // has been moved back. Text: archivePath; EventDetail(): the copy's
    // path. Answer ignored.
    kEventArchiveRestored = 0x04780400,
    // Build, updating: an entry to carry over is damaged (its data cannot
    // be read, or its CRC does not match). Text: its stored name;
    // EventDetail() says which. Ignored; Build fails, nothing changes.
    kEventCarriedEntryDamaged = 0x0C7C0800,
};

// Answers to kEventOutputExists; any other value overwrites without touching
// the existing file's attributes.
enum ExistingFileAnswer : int {
    kAnswerOverwrite = 0,  // set the file's attributes to normal, then overwrite
    kAnswerSkip = 1,
    kAnswerStop = 3,
};
