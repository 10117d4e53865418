/*
 * Turns the events of an archive engine run into console messages, counters and answers. Both
 * engine callbacks recover the ZrkSession from the engine's context, and the handlers share its
 * state: the path in hand, the error and warning counts, and the standing answer about existing
 * files. The events that start a file store its path, so that a later read or write failure can
 * name it. Checksum damage in a single file passes without a message during the run; ReportDamage
 * names it from the engine's results, so it has to be called after unpacking or checking has
 * ended.
 */
#include "cli/zrk_session.h"

#include <cstdio>

#include "cli/console.h"
#include "cli/listing.h"
#include "cli/messages.h"
#include "crypto/key_kind.h"
#include "platform/file_info.h"
#include "platform/file_attributes.h"
#include "platform/paths.h"
#include "platform/stored_names.h"

// The engine's context must point to a ZrkSession before either callback can run: the cast is
// unchecked, and a pointer to another type would be undefined behaviour.
static ZrkSession& SessionOf(ArchiveEngine* engine) {
    return *static_cast<ZrkSession*>(engine->Context());
}

// Besides counting, this sets errorReported, which ZrkEventCallback reads to avoid a second,
// vaguer message when an update stops after its cause has been named. Nothing here resets the
// flag, so it covers the session and not just one event.
void ReportError(ZrkSession& session, const std::string& message) {
    session.progress.Clear();
    PrintMessage(MessageKind::kError, message);
    ++session.errors;
    session.errorReported = true;
}

// Raises the warning count but leaves errorReported alone, so a warning does not suppress a later
// read error.
void ReportWarning(ZrkSession& session, const std::string& message) {
    session.progress.Clear();
    PrintMessage(MessageKind::kWarning, message);
    ++session.warnings;
}

// A note changes neither count, so it suits events that leave the result of the run as it was.
void ReportNote(ZrkSession& session, const std::string& message) {
    session.progress.Clear();
    PrintMessage(MessageKind::kNote, message);
}

// Only the success of the conversion matters and the converted name is dropped. The result decides
// whether a refused entry gets the hint about --codepage.
static bool IsInCodePage(const std::string& stored) {
    std::string native;
    return StoredToNativeName(stored, &native);
}

std::string ArchiveName(const ZrkSession& session) { return QuotedName(session.options.archive); }

// Puts shownFolder in place of a leading entryFolder. With entryFolder "/a/b" and shownFolder "b",
// "/a/b/c.txt" has its separator at index 4, so the rest starts at 5 and the result joins "b" and
// "c.txt". A path outside the folder, or equal to it, is kept whole. Each way out escapes control
// characters, so callers need not do it again.
std::string ShownPath(const ZrkSession& session, const std::string& path) {
    const std::string& folder = session.entryFolder;
    if (!folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0) {
        size_t rest = folder.size();
        if (folder.back() != kPathSeparator) {
            // A matching prefix must end at a separator: with the folder "/a/b", the path
            // "/a/bc/d" also begins with those four characters but lies elsewhere, and is shown
            // unchanged.
            if (path[rest] != kPathSeparator) return EscapeControlCharacters(path);
            ++rest;
        }
        return EscapeControlCharacters(JoinPath(session.shownFolder, path.substr(rest)));
    }
    return EscapeControlCharacters(path);
}

void PrintSummary(ZrkSession& session, const std::string& whatWasDone) {
    if (session.options.verbosity == kVerbosityQuiet) return;
    session.progress.Clear();
    std::fprintf(session.namesOut, "%s: %s\n", EscapeControlCharacters(session.options.archive).c_str(),
                 whatWasDone.c_str());
    // Flushed at once because stdio buffers a pipe or file in blocks; otherwise the line could
    // appear after messages written later to another stream.
    std::fflush(session.namesOut);
}

// -v: one line per file as it is handled.
static void NameFile(ZrkSession& session, const char* doing, const std::string& path) {
    if (session.options.verbosity < kVerbosityNames) return;
    session.progress.Clear();
    std::fprintf(session.namesOut, "%s %s\n", doing, ShownPath(session, path).c_str());
    std::fflush(session.namesOut);
}

static const char* ExtractionVerb(const ZrkSession& session) {
    return session.options.command == kCommandTest ? "checking" : "unpacking";
}

// Add and delete carry existing entries over into a new archive, so a read failure stops them with
// wording of its own in ZrkEventCallback.
static bool Rewrites(const ZrkSession& session) {
    return session.options.command == kCommandAdd || session.options.command == kCommandDelete;
}

// What stands at an archive path that no archive may replace.
static std::string KindOfPath(const std::string& path) {
    switch (GetPathKind(path)) {
    case kPathFolder: return "a folder";
    case kPathLink: return "a symbolic link";
    case kPathDevice: return "a device, FIFO or socket";
    default: return "not a regular file";
    }
}

// The answer to "the output file already exists".
static int AskAboutExisting(ZrkSession& session, const std::string& path) {
    // The standing answers come before the terminal check, so a run without a terminal gets
    // through when the choice is already made. Each skip raises filesSkipped, whether it was
    // decided here or typed below.
    if (session.existing == kExistingOverwriteAll) return kAnswerOverwrite;
    if (session.existing == kExistingSkipAll) {
        ++session.filesSkipped;
        return kAnswerSkip;
    }
    if (!StandardInputIsTerminal()) {
        ReportError(session, QuotedName(ShownPath(session, path)) +
                                 " already exists; give -y to overwrite or -n to skip existing files");
        return kAnswerStop;
    }
    for (;;) {
        session.progress.Clear();
        std::fprintf(stderr, "%s already exists. Overwrite? [y]es, [n]o, [A]ll, [N]one, [q]uit: ",
                     QuotedName(ShownPath(session, path)).c_str());
        std::fflush(stderr);
        std::string line;
        // End of input counts as quitting, which also keeps the loop from spinning on a closed
        // input. The answers are case-sensitive: "n" skips this file, "N" this one and the later
        // ones. An empty or unknown line asks again.
        if (!ReadAnswerLine(&line) || line == "q") return kAnswerStop;
        if (line == "y") return kAnswerOverwrite;
        if (line == "n") {
            ++session.filesSkipped;
            return kAnswerSkip;
        }
        if (line == "A") {
            // Stored in the session, so later files are answered without a prompt;
            // kEventExistingNotArchive consults the same value.
            session.existing = kExistingOverwriteAll;
            return kAnswerOverwrite;
        }
        if (line == "N") {
            session.existing = kExistingSkipAll;
            ++session.filesSkipped;
            return kAnswerSkip;
        }
    }
}

// The Windows programs key with the password's bytes in the archive's code
// page, so zrk does too: the same conversion as names, exact or refused.
bool KeyTextOfPassword(ZrkSession& session, const std::string& password, std::string* keyText) {
    // A false result means the error has already been reported, so the caller just stops, as
    // AskForMissingKey does, and must not use keyText.
    if (NativeToStoredName(password, keyText)) return true;
    ReportError(session, "the password has no exact form in code page " + std::to_string(GetArchiveCodePage()) +
                             ", in which archives are keyed (--codepage chooses another)");
    return false;
}

// The directory is encrypted and no key was given: ask for the password
// when someone is there to type it. Updating takes the key from the command
// line alone, since it is the new archive's key as well.
static int AskForMissingKey(ZrkSession& session, ArchiveEngine* engine) {
    std::string password;
    // Only adding is refused here. Deleting goes on to the prompt, like the commands that read.
    if (session.options.command == kCommandAdd) {
        ReportError(session, ArchiveName(session) +
                                 " is protected: give its password (-p) or key file (-k) to add to it;"
                                 " the updated archive is protected with it as well");
        return 1;
    }
    // The terminal test comes first, so without a terminal no prompt is issued. A password that
    // could not be read ends in the same message.
    if (!StandardInputIsTerminal() ||
        !ReadSecretLine(ArchiveName(session) + " is protected. Password: ", &password)) {
        ReportError(session, ArchiveName(session) +
                                 " is protected: give its password (-p) or key file (-k)");
        return 1;
    }
    std::string keyText;
    if (!KeyTextOfPassword(session, password, &keyText)) return 1;
    engine->SupplyKey(kCryptoPassword, keyText);
    return 0;
}

// Why a file could not be created, as the system said it.
static std::string WhyNotCreated(FileFailure failure) {
    switch (failure) {
    case kFileFailureNotFound: return "the folder does not exist";
    case kFileFailureAccessDenied: return "no permission to create files there";
    case kFileFailureWriteProtected: return "the drive is write-protected";
    case kFileFailureDiskFull: return "the disk is full";
    case kFileFailureNameTooLong: return "the name is too long for the file system";
    default: return "the system refused it";
    }
}

// What text holds depends on the event: a path on disk, an entry name as stored in the archive, or
// what holds a lock. Stored names go through DisplayName, disk paths mostly through ShownPath. The
// handlers return 0 after notes, warnings and errors tied to a single entry, 1 after errors that
// concern the whole run, and -1 for a code not handled here. kEventOutputExists differs: it
// returns one of the kAnswer values.
int ZrkEventCallback(uint32_t code, std::string text, ArchiveEngine* engine) {
    ZrkSession& session = SessionOf(engine);
    const std::string archive = ArchiveName(session);
    switch (code) {
    case kEventCompressingFile:
        // Kept for the failure events that take the path from the session instead of from text,
        // such as kEventSourceReadFailed.
        session.currentPath = text;
        if (engine->HandlingFolderEntry()) {
            NameFile(session, "packing", JoinPath(text, ""));
            ++session.foldersDone;
        } else {
            NameFile(session, "packing", text);
            ++session.filesPacked;
        }
        return 0;
    case kEventExtractingEntry:
        session.currentPath = text;
        NameFile(session, ExtractionVerb(session), text);
        return 0;
    case kEventEntryExtracted:
        // A checking run writes nothing, so it leaves both counters as they are.
        if (!engine->Options().verifyOnly) engine->HandlingFolderEntry() ? ++session.foldersDone : ++session.filesDone;
        return 0;
    case kEventKeyMissing:
        return AskForMissingKey(session, engine);
    case kEventSourceOpenFailed:
        ReportError(session, "cannot open " + QuotedName(ShownPath(session, text)) + " for reading");
        return 1;
    case kEventArchiveReadFailed:
        // A damaged entry that stopped an update has been named.
        if (Rewrites(session) && session.errorReported) return 1;
        if (Rewrites(session)) {
            ReportError(session, archive + " is damaged or cut short: its entries cannot be carried over;"
                                           " nothing was changed");
            return 1;
        }
        // A damaged entry is named in the damage report once unpacking ends.
        if (!text.empty()) return 1;
        ReportError(session, archive + " is damaged or cut short (reading failed at " +
                                 QuotedName(ShownPath(session, session.currentPath)) + ")");
        return 1;
    case kEventSourceReadFailed:
        ReportError(session, "reading " + QuotedName(ShownPath(session, session.currentPath)) +
                                 " failed (the file changed or shrank while it was packed)");
        return 1;
    case kEventArchiveWriteFailed:
        // A work file path in the results selects the message about a file that could not be
        // created, with the system's reason. With an empty path the failure is reported as one of
        // writing.
        if (!engine->Results().workFilePath.empty()) {
            ReportError(session, "cannot create " + QuotedName(engine->Results().workFilePath) + " to write " + archive +
                                     ": " + WhyNotCreated(engine->Results().workFileFailure) + "; nothing was changed");
            return 1;
        }
        ReportError(session, "writing " + archive +
                                 " failed (is the disk full, or the archive read-only?); nothing was changed");
        return 1;
    case kEventOutputWriteFailed:
        if (session.options.toStandardOutput) {
            ReportError(session, "writing to standard output failed (was the pipe closed?)");
        } else {
            ReportError(session, "writing " + QuotedName(ShownPath(session, session.currentPath)) +
                                     " failed (is the disk full, or can the file not be created?)");
        }
        return 1;
    case kEventHeaderCrcMismatch:
        ReportError(session, "the directory of " + archive + " is damaged (its checksum does not match)");
        return 1;
    case kEventFileCrcMismatch:
        return 0;  // named in the damage report
    case kEventWrongKey:
        ReportError(session, "wrong password or key file for " + archive);
        return 1;
    case kEventFolderCreateFailed:
        ReportError(session, "cannot create the folder " + QuotedName(ShownPath(session, text)));
        return 1;
    // Returns 0 although it reports an error: the failure concerns one entry, and the error count
    // still records it. The code page hint is added only when the name itself was the reason.
    case kEventEntryNotWritten:
        ReportError(session, "cannot unpack " + QuotedName(ShownPath(session, text)) + ": " + engine->EventDetail() +
                                 (engine->Results().entryFailure == kFailureNameInvalid
                                      ? " (--codepage N reads the names in another code page)"
                                      : ""));
        return 0;
    case kEventUnsafeEntryName:
        ReportWarning(session, "refused the entry " + QuotedName(DisplayName(text)) + ": " + engine->EventDetail() +
                                   (IsInCodePage(text) ? "" : " (--codepage N reads the names in another code page)"));
        return 0;
    case kEventSourceNameNotStorable:
    case kEventSourceSkipped:
        ReportWarning(session, "left out " + QuotedName(ShownPath(session, text)) + ": " + engine->EventDetail());
        return 0;
    case kEventNameNotPortable:
        ReportWarning(session, "packed " + QuotedName(ShownPath(session, text)) + ", but " + engine->EventDetail());
        return 0;
    case kEventUnknownFormat:
        ReportError(session, archive + " is not an archive this version of zrk can read (unknown format)");
        return 1;
    case kEventOutputExists:
        return AskAboutExisting(session, text);
    case kEventArchivePathNotFile:
        ReportError(session, QuotedName(text) + " is " + KindOfPath(text) +
                                 ": only a file can be replaced by an archive; nothing was changed");
        return 1;
    case kEventExistingNotArchive:
        // An overwrite-all choice lets the file be replaced without a message. The damaged archive
        // in the next case has no such test, so that choice does not apply to it.
        if (session.existing == kExistingOverwriteAll) return 0;
        ReportError(session, QuotedName(text) + " exists and is not a ZRK archive; give -y to replace it");
        return 1;
    case kEventExistingArchiveDamaged:
        ReportError(session, archive + " is a damaged archive (it begins as one, but its directory cannot be"
                                       " read); it was left untouched, even with -y: unpack what it still"
                                       " holds with zrk x, or move it away");
        return 1;
    case kEventArchiveBusy:
        // With noWait the busy archive is an error and the result is 1; otherwise a note tells the
        // user why nothing seems to happen, and 0 lets the wait go on.
        if (session.options.noWait) {
            ReportError(session, "another run is writing " + archive + " (it holds " + QuotedName(text) +
                                     "); nothing was changed (without --no-wait zrk waits for it)");
            return 1;
        }
        ReportNote(session, "waiting for another run that is writing " + archive + " (it holds " +
                                QuotedName(text) + ")");
        return 0;
    case kEventArchiveReadOnly:
        ReportError(session, archive + " is read-only (you may not write it); nothing was changed");
        return 1;
    case kEventArchiveNotLocked:
        ReportNote(session, "the folder of " + archive + " keeps no locks (" + QuotedName(text) +
                                "): a second run writing it at the same time would not be noticed");
        return 0;
    case kEventArchiveRestored:
        ReportNote(session, "put " + archive + " back from " + QuotedName(engine->EventDetail()) +
                                ", where a run that was cut off while replacing it had left it");
        return 0;
    case kEventCarriedEntryDamaged:
        ReportError(session, QuotedName(DisplayName(text)) + " in " + archive + " is damaged (" +
                                 engine->EventDetail() + "): it cannot be carried over; nothing was changed");
        return 1;
    case kEventStaleTemporaryRemoved:
        ReportNote(session, "removed " + QuotedName(text) + ", left behind by a run that did not finish");
        return 0;
    case kEventStaleTemporaryKept:
        ReportNote(session, "left " + QuotedName(text) +
                                " alone: a run that still writes it holds its lock, or it cannot be"
                                " deleted; delete it yourself when no zrk is writing " + archive);
        return 0;
    case kEventSourceIsArchive:
        ReportNote(session, "skipped " + QuotedName(ShownPath(session, text)) + ": it is the archive being written");
        return 0;
    default:
        return -1;
    }
}

// Counts files and leaves folders out, as the total in the damage report speaks of files. Five
// entries with one folder and no choice made give 4.
size_t ChosenFileCount(const ArchiveEngine& engine) {
    const std::vector<EntryRecord>& entries = engine.Results().entries;
    const std::vector<bool>& choice = engine.EntryChoice();
    // The choice counts only when it has one flag per entry. With any other size, such as an empty
    // vector, each entry is taken as chosen, and choice[i] is not read out of range.
    const bool chosen = choice.size() == entries.size();
    size_t files = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!IsFolderAttributes(entries[i].attributes) && (!chosen || choice[i])) ++files;
    }
    return files;
}

// Does nothing when no damage was recorded. Otherwise each damaged entry adds one to the session's
// errors through ReportError.
void ReportDamage(ZrkSession& session, const ArchiveEngine& engine) {
    const EngineResults& results = engine.Results();
    if (results.damagedEntries.empty()) return;
    for (const EntryDamage& damage : results.damagedEntries) {
        const std::string name = QuotedName(DisplayName(results.entryNames[damage.index]));
        if (damage.kind == kDamageUnreadable) {
            ReportError(session, name + " is damaged: its data cannot be read");
        } else {
            ReportError(session, name + " is damaged: its checksum does not match");
        }
    }
    bool unreadable = false;
    for (const EntryDamage& damage : results.damagedEntries) unreadable |= damage.kind == kDamageUnreadable;
    session.progress.Clear();
    // Printed directly, not through ReportError or ReportWarning, so the closing line is not
    // counted: three damaged files of ten add 3 errors, not 4. One unreadable entry is enough to
    // make the line an error; with checksum mismatches alone it is a warning.
    PrintMessage(unreadable ? MessageKind::kError : MessageKind::kWarning,
                 std::to_string(results.damagedEntries.size()) + " of " +
                     CountOf(ChosenFileCount(engine), "file", "files") + " damaged");
}

int ZrkProgressCallback(uint32_t doneLow, uint32_t doneHigh, uint32_t totalLow, uint32_t totalHigh,
                        ArchiveEngine* engine) {
    ZrkSession& session = SessionOf(engine);
    // Each 64-bit count arrives as two 32-bit halves: high 1 and low 5 make 4294967301. The cast
    // has to come before the shift, since shifting a 32-bit value by 32 is undefined.
    session.progress.Update((static_cast<uint64_t>(doneHigh) << 32) | doneLow,
                            (static_cast<uint64_t>(totalHigh) << 32) | totalLow);
    return 0;
}
