/*
 * Carries out one parsed command line, from the user's paths to the exit status. RunZrk sets up
 * the session and the engine, and RunCommand hands both to the function for the command. Those
 * that read an archive find its start, set the key, open it and then choose entries, in that
 * order, since each step needs the one before. Packing and deleting both end in RunBuild, which
 * writes the archive. The session is shared by all of them: it counts errors, warnings and files,
 * and ExitStatus turns these into the result.
 */
#include "cli/zrk_commands.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "archive/archive_engine.h"
#include "archive/engine_setup.h"
#include "archive/self_extract_format.h"
#include "archive/entry_patterns.h"
#include "cli/console.h"
#include "cli/listing.h"
#include "cli/messages.h"
#include "cli/standard_output.h"
#include "cli/stored_paths.h"
#include "cli/zrk_session.h"
#include "crypto/key_file.h"
#include "crypto/key_kind.h"
#include "platform/file_info.h"
#include "platform/base_directory.h"
#include "platform/file_attributes.h"
#include "platform/path_syntax.h"
#include "platform/paths.h"
#include "platform/stored_names.h"
#include "platform/vml_exception.h"
#include "stub/stub_image.h"

// The user's paths are relative to the current folder; the engine resolves
// relative names against the program's folder, so they are made absolute.
static std::string AbsolutePath(std::string path) {
    const bool windowsPaths = kPathSeparator == '\\';
    if (windowsPaths) {
        for (char& c : path) {
            if (c == '/') c = '\\';
        }
        // Server paths and paths with a colon are passed on as typed, so C:x is not joined to the
        // current folder here.
        if (path.compare(0, 2, "\\\\") == 0 || FindLastChar(path, ':') >= 0) return path;
        // Begins at the root of a drive that is not named, so joining it to the current folder
        // would give a wrong path.
        if (!path.empty() && path[0] == '\\') return MakeFullPath(path);
    } else if (!path.empty() && path[0] == '/') {
        return path;
    }
    if (path == ".") return CurrentFolder();
    // Takes off one leading dot part, so ./src/a.txt in /home/me becomes /home/me/src/a.txt.
    if (path.compare(0, 2, std::string(".") + kPathSeparator) == 0) path = path.substr(2);
    return JoinPath(CurrentFolder(), path);
}

// A reported error outranks success of the step itself, and warnings count only when there is no
// error. Call it after the last report, as later ones do not change a status already taken.
static int ExitStatus(const ZrkSession& session, bool succeeded) {
    if (!succeeded || session.errors > 0) return kExitFailure;
    return session.warnings > 0 ? kExitWarnings : kExitSuccess;
}

// Sets the key of the options from -p or -k. False (reported) when the key
// file cannot be read or no password can be read.
static bool SetKey(ZrkSession& session, EngineOptions& options) {
    const CliOptions& o = session.options;
    // A password wins over a key file when both are set. With neither, the options keep the key
    // they had and the result is true.
    if (o.passwordGiven) {
        std::string password = o.password;
        if (o.promptPassword && !ReadSecretLine("Password: ", &password)) {
            ReportError(session, StandardInputIsTerminal()
                                     ? std::string("no password could be read: the input ended")
                                     : std::string("-p asks for the password, but standard input is no terminal "
                                                   "and holds no line to read; give -pSECRET or -k KEYFILE"));
            return false;
        }
        // Asked twice only for packing: a slip there would protect the entries with a password the
        // user does not know, while for reading it merely fails to open the archive.
        if (o.promptPassword && o.command == kCommandAdd) {
            std::string again;
            if (!ReadSecretLine("Password again: ", &again)) {
                ReportError(session, "the password was asked twice, but the input ended after the first");
                return false;
            }
            if (again != password) {
                ReportError(session, "the two passwords differ");
                return false;
            }
        }
        // Archives made elsewhere with an empty password still open.
        if (o.command == kCommandAdd && password.empty()) {
            ReportError(session, "the password is empty: an archive keyed with nothing is one anyone can "
                                 "open; give a password with content");
            return false;
        }
        std::string keyText;
        // The typed password is not the key text itself; the session takes part in turning one
        // into the other, and a failure there ends the command.
        if (!KeyTextOfPassword(session, password, &keyText)) return false;
        SetEngineKey(options, kCryptoPassword, keyText, "");
    } else if (!o.keyFile.empty()) {
        // Archives made elsewhere with an empty key file still open.
        std::string keyText;
        const KeyFileStatus status = ReadKeyFile(AbsolutePath(o.keyFile), &keyText);
        if (status == kKeyFileUnreadable) {
            ReportError(session, "cannot read the key file " + QuotedName(o.keyFile));
            return false;
        }
        // Emptiness is refused for packing only, whereas an unreadable key file stops every
        // command that sets a key.
        if (o.command == kCommandAdd && status == kKeyFileEmpty) {
            ReportError(session, "the key file " + QuotedName(o.keyFile) +
                                     " is empty: its key would be the SHA-1 of nothing, which anyone "
                                     "can compute; choose a key file with content");
            return false;
        }
        SetEngineKeyText(options, kCryptoKeyFile, keyText);
    }
    return true;
}

// Why a build that gathered nothing to store wrote nothing.
static std::string NothingPackedReason(const ZrkSession& session) {
    const std::string notWritten = "; " + ArchiveName(session) + " was not written";
    // Warnings are looked at first, because they have already told the user what was left out; the
    // -x patterns are blamed only when there were none.
    if (session.warnings > 0) return "nothing was packed: everything named was left out (see above)" + notWritten;
    if (!session.excludes.Empty()) {
        return "nothing was packed: the -x patterns leave out everything named" + notWritten;
    }
    return "nothing was packed: what was named holds nothing to store" + notWritten;
}

// Build with the progress bar; `failure` says why when no event did, or
// `nothingGathered` when the sources gave nothing to store.
static int RunBuild(ZrkSession& session, ArchiveEngine& engine, const std::string& failure,
                    const std::string& nothingGathered) {
    // Buffers come before the progress bar starts, so running out of memory is reported without a
    // bar on the screen.
    if (!engine.AllocateBuffers()) {
        ReportError(session, "not enough memory for the work buffers");
        return kExitFailure;
    }
    session.progress.Start();
    const bool built = engine.Build();
    // Cleared before any report below, so that the message starts on a clean line.
    session.progress.Clear();
    // When the cause has already been reported, a second and more general message would only hide
    // it.
    if (!built && !session.errorReported) {
        ReportError(session, engine.Results().itemsGathered == 0 ? nothingGathered : failure);
    }
    return ExitStatus(session, built);
}

// What an existing archive is made like, as an update finds it.
struct ArchiveKind {
    int level = 1;
    bool encrypted = false;
};

// Opens the archive at the options' path on an engine of its own, with the
// same key, to learn its level; false (nothing said) when it cannot be
// opened, which the update itself then reports.
static bool ReadArchiveKind(const EngineOptions& options, ArchiveKind* kind) {
    std::unique_ptr<ArchiveEngine> probe(new ArchiveEngine);
    // Takes over just what opening needs: path, key, header setting and, below, the start. The
    // sources and the update flag stay out, so the probe describes the archive as it is.
    EngineOptions reading;
    reading.archivePath = options.archivePath;
    reading.key = options.key;
    reading.encryptHeader = options.encryptHeader;
    if (!LocateArchiveStart(options.archivePath, &reading.archiveStart)) return false;
    probe->SetOptions(reading);
    // A damaged directory may throw instead of returning a status. Caught here, it counts as an
    // unknown kind and does not end the command.
    try {
        if (OpenEngineArchive(*probe) != kOpenDone) return false;
    } catch (const VmlException&) {
        return false;
    }
    // Written only after a successful open, so on false the caller's kind is untouched.
    kind->level = probe->Facts().Level();
    kind->encrypted = probe->Facts().filesEncrypted;
    return true;
}

// An update that changed the archive's level or protection says so.
static void ReportKindChange(ZrkSession& session, const ArchiveKind& before, int level, bool encrypted) {
    // Going from solid to -1 reads as "was solid (-2); the update made it per-file (-1)". Nothing
    // is said when the level stays the same.
    if (level != before.level) {
        ReportNote(session, ArchiveName(session) + " was " + LevelName(before.level) + " (-" +
                                std::to_string(before.level) + "); the update made it " + LevelName(level) +
                                " (-" + std::to_string(level) + ")");
    }
    if (encrypted && !before.encrypted) {
        ReportNote(session, ArchiveName(session) +
                                " was not protected; the update protected every entry with the key given");
    }
}

// Checks the inputs, reads what kind of archive is there, builds, then reports. The options come
// by value, so additions made here do not reach the caller.
static int RunAdd(ZrkSession& session, ArchiveEngine& engine, EngineOptions options) {
    const CliOptions& o = session.options;
    std::vector<uint8_t> prefix;
    if (o.selfExtract) {
        if (!HasStubImage()) {
            ReportError(session, "this build of zrk has no self-extractor (--sfx is not available)");
            return kExitFailure;
        }
        const int flags[kSelfExtractFlagCount] = {0, 0, 0, 0, 0, 0, 0};
        const std::string texts[kSelfExtractFlagCount];
        BuildSelfExtractPrefix(kStubImage, kStubImageSize, 0, flags, texts, &prefix);
        SetEnginePrefix(options, prefix);
    }
    std::vector<PackedInput> inputs;
    for (const std::string& path : o.paths) {
        // "." packs what the current folder holds, as ".." and "dir/." pack
        // what those folders hold.
        PackedInput input;
        // AbsolutePath would turn "." into the folder itself. The dot is kept at the end because
        // it marks the folder's content as what to pack.
        input.diskPath = path == "." ? JoinPath(CurrentFolder(), ".") : AbsolutePath(path);
        // One missing input ends the command before the build, so an archive already there is not
        // changed for part of the list.
        if (!PathExists(input.diskPath)) {
            ReportError(session, "nothing to pack at " + QuotedName(path) + ": no such file or folder");
            return kExitFailure;
        }
        std::string why;
        if (!StoredFolderOfInput(path, &input.storedFolder, &why)) {
            ReportError(session, "cannot store " + QuotedName(path) + " as typed: " + why);
            return kExitFailure;
        }
        // The two lists run in parallel: a source's stored folder has the same index, so always
        // add to both.
        options.sources.push_back(input.diskPath);
        options.sourceFolders.push_back(input.storedFolder);
        inputs.push_back(input);
    }
    // -x patterns meet the names as they will be stored.
    for (const std::string& pattern : session.excludes.patterns) {
        // Needs the full list of inputs, hence a loop of its own after theirs. Patterns are added
        // in the order of the session's list, which the warnings below rely on.
        options.excludedNames.patterns.push_back(PatternAsStored(pattern, CurrentFolder(), inputs));
    }
    session.entryFolder = CurrentFolder();
    // An archive already there is updated, never silently replaced, and
    // keeps its level unless the command gives one.
    options.updateExisting = true;
    // Must be asked before the build, which creates the file and would make a new archive look
    // like an update.
    const bool updating = GetPathKind(session.archivePath) == kPathFile;
    // The key has to be set before ReadArchiveKind, which copies it from the options to open the
    // archive.
    if (!SetKey(session, options)) return kExitFailure;
    ArchiveKind before;
    const bool known = updating && ReadArchiveKind(options, &before);
    // An archive at level 2 stays at 2 without a level option and becomes 1 with -1. A new
    // archive, or one whose kind could not be read, takes the option's value, 1 by default.
    const int level = known && !o.levelGiven ? before.level : o.level;
    SetEngineLevel(options, level);
    engine.SetOptions(options);
    int status = RunBuild(session, engine, "cannot write the archive " + ArchiveName(session) + " (no permission?)",
                          NothingPackedReason(session));
    // Gives indices, not texts. They fit the session's list as well, so the warning can quote the
    // pattern as the user gave it and not in its stored form.
    const std::vector<size_t> never = engine.Options().excludedNames.NeverChosen();
    for (size_t i : never) {
        ReportWarning(session, "the -x pattern " + QuotedName(session.excludes.patterns[i]) + " left nothing out");
    }
    // The status was taken inside RunBuild, before these warnings existed, so it is raised by
    // hand; a failure is left as it is.
    if (status == kExitSuccess && !never.empty()) status = kExitWarnings;
    if (status != kExitFailure && known) ReportKindChange(session, before, level, options.encryptFiles != 0);
    if (status != kExitFailure) {
        std::string packed = CountOf(session.filesPacked, "file", "files");
        if (session.foldersDone > 0) packed += " and " + CountOf(session.foldersDone, "folder", "folders");
        // Reads like "updated, 3 files and 1 folder packed"; the folder part is dropped when there
        // are none.
        PrintSummary(session, std::string(updating ? "updated, " : "") + packed + " packed");
    }
    return status;
}

// Finds where the archive begins: at 0, or behind the marker block of a
// self-extracting executable.
static bool LocateArchive(ZrkSession& session, ArchiveEngine& engine, EngineOptions& options) {
    FileStream file;
    uint32_t attributes = 0;
    // Tested before opening, so that a folder gets its own message and not the one about a missing
    // file or permission.
    if (GetPathAttributes(session.archivePath, &attributes) && IsFolderAttributes(attributes)) {
        ReportError(session, ArchiveName(session) + " is a folder, not an archive");
        return false;
    }
    // If the first try fails, the engine may bring back a missing archive, and only then is the
    // file opened again. This relies on RunCommand having given the engine the archive's path.
    if (!file.OpenRead(session.archivePath) &&
        (!engine.RestoreMissingArchive() || !file.OpenRead(session.archivePath))) {
        ReportError(session, "cannot open " + ArchiveName(session) + " (no such file, or no permission)");
        return false;
    }
    // The size of the whole file, with any self-extractor in front; RunList takes the front off.
    session.archiveFileSize = file.GetSize();
    file.Close();
    if (!LocateArchiveStart(session.archivePath, &options.archiveStart)) {
        ReportError(session, ArchiveName(session) + " is neither an archive nor a self-extracting archive");
        return false;
    }
    return true;
}

// Opens the archive with `options`, which the engine keeps.
static bool OpenArchive(ZrkSession& session, ArchiveEngine& engine, EngineOptions options) {
    // Both calls write into the options, the first the archive's start and the second the key, so
    // they must come before SetOptions. A folder or missing file is reported before any password
    // is asked for.
    if (!LocateArchive(session, engine, options) || !SetKey(session, options)) return false;
    engine.SetOptions(options);
    if (OpenEngineArchive(engine) == kOpenDone) return true;
    if (!session.errorReported) {
        ReportError(session, ArchiveName(session) + " is not a readable archive (damaged or cut short)");
    }
    return false;
}


// The entries the names and -x patterns choose; each name that chooses
// nothing is a warning. False (reported) when -so is not left with exactly
// one file.
static bool ChooseEntriesToHandle(ZrkSession& session, ArchiveEngine& engine) {
    const CliOptions& o = session.options;
    // Leaves the engine's choice empty, which the listing takes as every entry, while
    // SelectedEntries takes it as none.
    if (o.paths.empty() && session.excludes.Empty()) return true;
    PatternList names, excludes;
    // Stored names never begin with a dot part, so ./src/a.txt has to become src/a.txt to match.
    for (const std::string& name : o.paths) names.patterns.push_back(WithoutLeadingDotParts(name));
    for (const std::string& pattern : session.excludes.patterns) {
        excludes.patterns.push_back(WithoutLeadingDotParts(pattern));
    }
    std::vector<std::string> unmatched, unmatchedExcludes;
    // The inner call matches names and fills both unmatched lists; the outer one is the engine's
    // method that keeps the result. It must follow the opening, as it needs the entry names.
    engine.ChooseEntries(ChooseEntries(engine.Results().entryNames, names, excludes, &unmatched, &unmatchedExcludes));
    for (const std::string& name : unmatched) {
        ReportWarning(session, "no entry of the archive matches " + QuotedName(name));
    }
    for (const std::string& pattern : unmatchedExcludes) {
        ReportWarning(session, "the -x pattern " + QuotedName(pattern) + " left nothing out");
    }
    if (!o.toStandardOutput) return true;
    // Counts files, not entries, so a folder matched along with one file does not stop the
    // command.
    const size_t files = ChosenFileCount(engine);
    if (files != 1) {
        ReportError(session, std::string("-so writes one file, but the names choose ") +
                                 (files == 0 ? "no file" : CountOf(files, "file", "files")));
        return false;
    }
    return true;
}

// Serves x, e, t and x -so, which differ in the options set at the top and the summary at the end.
// The options must be complete before OpenArchive hands them to the engine.
static int RunExtractOrTest(ZrkSession& session, ArchiveEngine& engine, EngineOptions options) {
    const CliOptions& o = session.options;
    // Refused before the archive is opened, so no password is asked for in vain.
    if (o.toStandardOutput && StandardOutputIsTerminal()) {
        ReportError(session, "-so writes the file's bytes to standard output, which is a terminal: "
                             "redirect it to a file or a pipe");
        return kExitFailure;
    }
    options.outputFolder = AbsolutePath(o.outputFolder.empty() ? std::string(".") : o.outputFolder);
    // Writing to standard output runs as a test whose bytes also go to a stream, so no file is
    // created on disk.
    options.verifyOnly = o.command == kCommandTest || o.toStandardOutput;
    session.entryFolder = options.outputFolder;
    // zrk t writes nothing: a file is named by its stored path.
    if (o.command != kCommandTest) session.shownFolder = o.outputFolder;
    options.withoutFolders = o.command == kCommandExtractFlat;
    // Declared out here so that it lives through ExtractAll; the options hold a bare pointer to
    // it. It is created for -so alone, since its constructor switches standard output to binary.
    std::unique_ptr<StandardOutputStream> standardOutput;
    if (o.toStandardOutput) {
        standardOutput.reset(new StandardOutputStream);
        options.verifyOutput = standardOutput.get();
    }
    if (!engine.AllocateBuffers()) {
        ReportError(session, "not enough memory for the work buffers");
        return kExitFailure;
    }
    if (!OpenArchive(session, engine, options)) return kExitFailure;
    if (!ChooseEntriesToHandle(session, engine)) return kExitFailure;
    // Comes after opening and choosing, so a wrong key or name leaves no empty folder behind.
    if (!options.verifyOnly && !CreateDirectoryChain(options.outputFolder)) {
        ReportError(session, "cannot create the output folder " + QuotedName(options.outputFolder));
        return kExitFailure;
    }
    session.progress.Start();
    const bool done = engine.ExtractAll();
    session.progress.Clear();
    // Comes before ExitStatus, so that whatever it adds to the session's counts reaches the
    // status.
    ReportDamage(session, engine);
    if (!done && !session.errorReported) ReportError(session, "unpacking stopped");
    const int status = ExitStatus(session, done);
    if (status == kExitFailure) return status;
    if (o.command == kCommandTest) {
        // With warnings there is no summary, since "no errors" would read as if all had gone well.
        if (session.warnings == 0) PrintSummary(session, CountOf(ChosenFileCount(engine), "file", "files") + " checked, no errors");
    } else if (o.toStandardOutput) {
        PrintSummary(session, "1 file written to standard output");
    } else {
        // This text hides the bool of the same name, which ExitStatus has already used. A full
        // line reads "2 files and 1 folder unpacked, 1 existing file skipped".
        std::string done = CountOf(session.filesDone, "file", "files");
        if (session.foldersDone > 0) done += " and " + CountOf(session.foldersDone, "folder", "folders");
        done += " unpacked";
        if (session.filesSkipped > 0) {
            done += ", " + CountOf(session.filesSkipped, "existing file", "existing files") + " skipped";
        }
        PrintSummary(session, done);
    }
    return status;
}

static int RunList(ZrkSession& session, ArchiveEngine& engine, const EngineOptions& options) {
    if (!OpenArchive(session, engine, options)) return kExitFailure;
    // The result is not needed: a name that matches nothing is a warning, and the listing is still
    // printed, with the exit status showing it.
    ChooseEntriesToHandle(session, engine);
    ArchiveFileFacts facts;
    facts.path = session.options.archive;
    // A file of 150000 bytes whose archive starts at 50000 gives 100000. The start is read from
    // the engine, because OpenArchive filled in its own copy of the options.
    facts.physicalSize = session.archiveFileSize - engine.Options().archiveStart;
    if (session.options.technicalListing) {
        PrintTechnicalListing(engine, facts, stdout);
    } else {
        PrintListing(engine, facts, stdout);
    }
    return ExitStatus(session, true);
}

// The stored names of the entries that the names and -x patterns choose.
static std::vector<std::string> SelectedEntries(ZrkSession& session, ArchiveEngine& engine) {
    std::vector<std::string> selected;
    ChooseEntriesToHandle(session, engine);
    // With no names or patterns the choice has no elements, so nothing is selected and a delete
    // without names removes nothing.
    for (size_t i = 0; i < engine.EntryChoice().size(); ++i) {
        if (engine.EntryChoice()[i]) selected.push_back(engine.Results().entryNames[i]);
    }
    // The names are copied by now; clearing the choice keeps it from lasting into the rewrite.
    engine.ChooseEntries(std::vector<bool>());
    return selected;
}

// Opens the archive, turns the choice into a list of names, then has the same engine rewrite the
// archive without them.
static int RunDelete(ZrkSession& session, ArchiveEngine& engine, const EngineOptions& options) {
    if (!OpenArchive(session, engine, options)) return kExitFailure;
    std::vector<std::string> selected = SelectedEntries(session, engine);
    // The names that matched nothing have been warned about, so the archive is left untouched and
    // the status reflects the warnings.
    if (selected.empty()) return ExitStatus(session, true);
    // Both counts are taken now: the rewrite may change the results, and the swap below empties
    // the list. With 10 entries and 3 selected the summary says 3 deleted, 7 left.
    const size_t entriesBefore = engine.Results().entries.size();
    const size_t deleted = selected.size();
    if (selected.size() == engine.Results().entries.size() && session.options.existing != kExistingOverwriteAll) {
        ReportError(session, "the names choose every entry of " + ArchiveName(session) +
                                 ", which would leave it empty; give -y to delete them all");
        return kExitFailure;
    }
    if (session.options.verbosity >= kVerbosityNames) {
        for (const std::string& name : selected) std::printf("deleting %s\n", DisplayName(name).c_str());
    }
    // The archive keeps its level and its protection; its key is the one it
    // was opened with.
    EngineOptions rewrite = engine.Options();
    // Read from the archive's facts, so the level of the command line plays no part; this and the
    // protection must be read before Close.
    SetEngineLevel(rewrite, engine.Facts().Level());
    // Follows the archive and not the command: a key given for an unprotected archive does not
    // make the rewrite encrypt it, and its header stays plain too.
    rewrite.encryptFiles = engine.Facts().filesEncrypted ? kCryptoPassword : kCryptoNone;
    if (!engine.Facts().filesEncrypted) rewrite.encryptHeader = kCryptoNone;
    engine.Close();
    rewrite.updateExisting = true;
    rewrite.removeEntries.swap(selected);
    engine.SetOptions(rewrite);
    // Used for both reasons, because the text about what was named for packing would make no sense
    // for a delete.
    const std::string failure = "cannot write the archive " + ArchiveName(session) + " (no permission?)";
    const int status = RunBuild(session, engine, failure, failure);
    if (status != kExitFailure) {
        PrintSummary(session, CountOf(deleted, "entry", "entries") + " deleted, " +
                                  CountOf(entriesBefore - deleted, "entry", "entries") + " left");
    }
    return status;
}

static int RunCommand(ZrkSession& session, ArchiveEngine& engine) {
    EngineOptions options;
    options.archivePath = session.archivePath;
    // 0: one codec worker per processor, as many as fit in memory.
    options.workerCount = static_cast<uint32_t>(session.options.jobs);
    // Restoring a missing archive looks at its path before it is opened.
    engine.SetOptions(options);
    switch (session.options.command) {
    case kCommandAdd: return RunAdd(session, engine, options);
    case kCommandExtract:
    case kCommandExtractFlat:
    case kCommandTest: return RunExtractOrTest(session, engine, options);
    case kCommandList: return RunList(session, engine, options);
    case kCommandDelete: return RunDelete(session, engine, options);
    // Reached when no command was set; it fails without a message of its own.
    default: return kExitFailure;
    }
}

// Reads the patterns of every -x@LISTFILE: one a line, blank lines ignored.
static bool LoadExcludes(ZrkSession& session) {
    // Patterns from the command line come first, then those of the list files in the order given.
    session.excludes.patterns = session.options.excludes;
    for (const std::string& list : session.options.excludeLists) {
        FileStream file;
        std::string text;
        char piece[4096];
        bool read = file.OpenRead(AbsolutePath(list));
        // Reads pieces until one comes back empty. If opening failed, the loop is not entered and
        // the error below is reported.
        for (uint32_t got = 0; read && (got = file.Read(piece, sizeof piece)) > 0;) text.append(piece, got);
        if (!read) {
            ReportError(session, "cannot read the list file " + QuotedName(list));
            return false;
        }
        size_t at = 0;
        while (at < text.size()) {
            // A last line without a line end still counts. The text "*.o\r\n\ntmp" gives the
            // patterns *.o and tmp: the \r is cut off and the blank line dropped.
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) session.excludes.patterns.push_back(line);
            // May pass the end of the text by one, which ends the loop.
            at = end + 1;
        }
    }
    return true;
}

// A code page this system cannot convert names to is named as such, before
// any name is refused because of it.
static bool CodePageAvailable(ZrkSession& session) {
    std::string why;
    // Asked only for a code page the user gave; the default one is tested by the conversion below.
    if (session.options.codePageGiven && !CodePageUsable(session.options.codePage, &why)) {
        ReportError(session, "--codepage " + std::to_string(session.options.codePage) + " cannot be used: " + why);
        return false;
    }
    std::string stored;
    // Converts a plain letter as a trial: if even that fails, the code page and not the name is
    // the cause.
    if (NativeToStoredName("a", &stored)) return true;
    ReportError(session, "the code page " + std::to_string(session.options.codePage) +
                             " is not available on this system (--codepage)");
    return false;
}

int RunZrk(const CliOptions& options) {
    // Set before the trial conversion in CodePageAvailable and before any stored name is handled,
    // since both depend on it.
    SetArchiveCodePage(options.codePage);
    ZrkSession session(options);
    session.existing = options.existing;
    // Drawn only on a terminal and not with -q, so a redirected standard error holds messages
    // alone.
    session.progress = ProgressBar(StandardErrorIsTerminal() && options.verbosity > kVerbosityQuiet);
    session.archivePath = AbsolutePath(options.archive);
    // Keeps file names out of standard output, which carries the unpacked file's bytes.
    if (options.toStandardOutput) session.namesOut = stderr;
    if (!CodePageAvailable(session) || !LoadExcludes(session)) return kExitFailure;
    // The engine holds the codec's tables; it lives on the heap.
    std::unique_ptr<ArchiveEngine> engine(new ArchiveEngine);
    EngineCallbacks callbacks;
    // The engine holds a bare pointer to the session. The session is declared first and so is
    // destroyed after the engine.
    callbacks.context = &session;
    callbacks.eventCallback = ZrkEventCallback;
    callbacks.progressCallback = ZrkProgressCallback;
    engine->SetCallbacks(callbacks);
    try {
        return RunCommand(session, *engine);
    } catch (const VmlException& e) {
        // Opening lets a damaged compressed directory through as an exception.
        session.progress.Clear();
        ReportError(session, ArchiveName(session) + " is damaged: its directory cannot be decoded");
        return kExitFailure;
    }
}
