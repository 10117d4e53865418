#include "cli/zrk_commands.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "archive/archive_engine.h"
#include "archive/engine_setup.h"
#include "archive/job_request.h"
#include "archive/self_extract_format.h"
#include "cli/console.h"
#include "cli/listing.h"
#include "cli/zrk_session.h"
#include "platform/paths.h"
#include "platform/stored_names.h"
#include "platform/vml_exception.h"
#include "stub/stub_image.h"

static std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The user's paths are relative to the current folder; the engine resolves
// relative names against the program's folder, so they are made absolute.
static std::string AbsolutePath(std::string path) {
    const bool windowsPaths = kPathSeparator == '\\';
    if (windowsPaths) {
        for (char& c : path) {
            if (c == '/') c = '\\';
        }
        if (path.compare(0, 2, "\\\\") == 0 || FindLastChar(path, ':') >= 0) return path;
        if (!path.empty() && path[0] == '\\') return MakeFullPath(path);
    } else if (!path.empty() && path[0] == '/') {
        return path;
    }
    if (path == ".") return CurrentFolder();
    if (path.compare(0, 2, std::string(".") + kPathSeparator) == 0) path = path.substr(2);
    return JoinPath(CurrentFolder(), path);
}

static int ExitStatus(const ZrkSession& session, bool succeeded) {
    if (!succeeded || session.errors > 0) return kExitFailure;
    return session.warnings > 0 ? kExitWarnings : kExitSuccess;
}

// Sets the key of the engine from -p or -k. False (reported) when the key
// file cannot be read or no password can be read.
static bool SetKey(ZrkSession& session, ArchiveEngine& engine) {
    const CliOptions& o = session.options;
    if (o.passwordGiven) {
        std::string password = o.password;
        if (o.promptPassword && !ReadSecretLine("Password: ", &password)) {
            ReportError(session, "no password could be read");
            return false;
        }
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
        std::string keyText;
        if (!KeyTextOfPassword(session, password, &keyText)) return false;
        SetEngineKey(engine, kCryptoPassword, keyText, "");
    } else if (!o.keyFile.empty()) {
        if (!SetEngineKey(engine, kCryptoKeyFile, "", AbsolutePath(o.keyFile))) {
            ReportError(session, "cannot read the key file " + Quoted(o.keyFile));
            return false;
        }
    }
    return true;
}

static int RunAdd(ZrkSession& session, ArchiveEngine& engine) {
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
        SetEnginePrefix(engine, prefix);
    }
    for (const std::string& path : o.paths) {
        // "." packs what the current folder holds, as ".." and "dir/." pack
        // what those folders hold, each item under its own name.
        const std::string full = path == "." ? JoinPath(CurrentFolder(), ".") : AbsolutePath(path);
        if (!PathExists(full)) {
            ReportError(session, "nothing to pack at " + Quoted(path) + ": no such file or folder");
            return kExitFailure;
        }
        engine.sources.push_back(full);
    }
    SetEngineLevel(engine, o.level);
    if (!SetKey(session, engine)) return kExitFailure;
    if (!engine.AllocateBuffers()) {
        ReportError(session, "not enough memory for the work buffers");
        return kExitFailure;
    }
    session.progress.Start();
    const bool built = engine.Build();
    session.progress.Clear();
    if (!built && !session.errorReported) {
        ReportError(session, session.warnings > 0
                                 ? "nothing was packed: everything named was left out (see above)"
                                 : "cannot write the archive " + Quoted(session.archivePath) +
                                       " (no permission, or nothing could be packed)");
    }
    return ExitStatus(session, built);
}

// Finds where the archive begins: at 0, or behind the marker block of a
// self-extracting executable.
static bool LocateArchive(ZrkSession& session, ArchiveEngine& engine) {
    FileStream file;
    if (!file.OpenRead(session.archivePath)) {
        ReportError(session, "cannot open " + Quoted(session.archivePath) + " (no such file, or no permission)");
        return false;
    }
    uint8_t magic[3] = {0, 0, 0};
    const bool plain = file.Read(magic, 3) == 3 && std::memcmp(magic, "ZRK", 3) == 0;
    file.Close();
    engine.archiveStart = plain ? 0 : FindSelfExtractArchive(session.archivePath);
    if (!plain && engine.archiveStart == 0) {
        ReportError(session, Quoted(session.archivePath) + " is neither an archive nor a self-extracting archive");
        return false;
    }
    return true;
}

static bool OpenArchive(ZrkSession& session, ArchiveEngine& engine) {
    if (!LocateArchive(session, engine) || !SetKey(session, engine)) return false;
    if (OpenEngineArchive(engine) == kOpenDone) return true;
    if (!session.errorReported) {
        ReportError(session, Quoted(session.archivePath) + " is not a readable archive (damaged or cut short)");
    }
    return false;
}

static int RunExtractOrTest(ZrkSession& session, ArchiveEngine& engine) {
    const CliOptions& o = session.options;
    engine.outputFolder = AbsolutePath(o.outputFolder.empty() ? std::string(".") : o.outputFolder);
    engine.verifyOnly = o.command == kCommandTest;
    if (!engine.AllocateBuffers()) {
        ReportError(session, "not enough memory for the work buffers");
        return kExitFailure;
    }
    if (!OpenArchive(session, engine)) return kExitFailure;
    if (!engine.verifyOnly && !CreateDirectoryChain(engine.outputFolder)) {
        ReportError(session, "cannot create the output folder " + Quoted(engine.outputFolder));
        return kExitFailure;
    }
    session.progress.Start();
    const bool done = engine.ExtractAll();
    session.progress.Clear();
    ReportDamage(session, engine);
    if (!done && !session.errorReported) ReportError(session, "unpacking stopped");
    if (engine.verifyOnly && done && session.warnings == 0) {
        std::printf("%s: every file checked, no errors\n", session.archivePath.c_str());
    }
    return ExitStatus(session, done);
}

static int RunList(ZrkSession& session, ArchiveEngine& engine) {
    if (!OpenArchive(session, engine)) return kExitFailure;
    PrintListing(engine, stdout);
    return ExitStatus(session, true);
}

static int RunCommand(ZrkSession& session, ArchiveEngine& engine) {
    // 0: one codec worker per processor, as many as fit in memory.
    engine.workerCount = static_cast<uint32_t>(session.options.jobs);
    switch (session.options.command) {
    case kCommandAdd: return RunAdd(session, engine);
    case kCommandExtract:
    case kCommandTest: return RunExtractOrTest(session, engine);
    case kCommandList: return RunList(session, engine);
    default: return kExitFailure;
    }
}

int RunZrk(const CliOptions& options) {
    SetArchiveCodePage(options.codePage);
    ZrkSession session(options);
    session.existing = options.existing;
    session.progress = ProgressBar(StandardErrorIsTerminal());
    session.archivePath = AbsolutePath(options.archive);
    // The engine holds the codec's tables; it lives on the heap.
    std::unique_ptr<ArchiveEngine> engine(new ArchiveEngine);
    engine->context = &session;
    engine->eventCallback = ZrkEventCallback;
    engine->progressCallback = ZrkProgressCallback;
    engine->SetArchivePath(session.archivePath);
    try {
        return RunCommand(session, *engine);
    } catch (const VmlException& e) {
        // Opening lets a damaged compressed directory through as an exception.
        session.progress.Clear();
        ReportError(session, Quoted(session.archivePath) + " is damaged: its directory cannot be decoded");
        return kExitFailure;
    }
}
