#include <memory>
#include <vector>

#include "app/engine_setup.h"
#include "app/failure_causes.h"
#include "app/job_completion.h"
#include "app/jobs.h"
#include "app/request_naming.h"
#include "app/user_messages.h"
#include "archive/archive_engine.h"
#include "archive/self_extract_format.h"
#include "crypto/key_file.h"
#include "platform/file_failure.h"
#include "platform/file_info.h"
#include "platform/millisecond_clock.h"

static void AskForCompressionOptions(JobHost& host, int setupArc, JobRequest& request) {
    request.sourceName = request.paths.empty() ? std::string() : FileNameOf(request.paths[0]);
    request.outputName = ArchiveBaseNameFor(request.sourceName, request.keepExtension != 0);
    bool showDialog = setupArc != 0;
    for (;;) {
        if (showDialog) host.ShowOptionsDialog(kActionCompress, request);
        showDialog = true;  // every later pass lets the user change the name or cancel
        if (request.action != kActionCompress) return;
        std::string outputPath = CompressionOutputPath(request);
        const PathKind kind = GetPathKind(outputPath);
        if (kind == kPathMissing) return;
        if (kind != kPathFile) {
            // A folder (or a device, a link) is never replaced: no question
            // whose Yes could only fail; the dialog comes back instead.
            host.ShowMessage(EngineEventMessage(kEventArchivePathNotFile, host.TextOfPath(outputPath)),
                             kCaptionError, kButtonsOk);
            continue;
        }
        if (host.ShowMessage(ArchiveExistsQuestion(host.TextOfPath(outputPath)), kCaptionNotice,
                             kButtonsYesNo)) {
            return;
        }
    }
}

// The key of an empty key file is the SHA-1 of nothing, a public value:
// nothing is encrypted with it (archives made that way elsewhere still open).
static bool KeyFileIsRefused(const JobRequest& job) {
    std::string keyText;
    return job.cryptoType == kCryptoKeyFile && ReadKeyFile(job.keyFilePath, &keyText) == kKeyFileEmpty;
}

// The job's key text, read once: false when the key file cannot be read or
// is empty, or the password is empty (emptied after preparation checked it).
static bool PackingKeyText(const JobRequest& job, std::string* keyText) {
    if (job.cryptoType == kCryptoPassword) {
        *keyText = job.password;
        return !job.password.empty();
    }
    if (job.cryptoType == kCryptoKeyFile) return ReadKeyFile(job.keyFilePath, keyText) == kKeyFileRead;
    return true;
}

// An empty password keys the archive with nothing anyone needs to know.
static bool PasswordIsRefused(const JobRequest& job) {
    return job.cryptoType == kCryptoPassword && job.password.empty();
}

void PrepareCompression(JobHost& host, int setupArc, JobRequest& request) {
    AskForCompressionOptions(host, setupArc, request);
    if (request.action != kActionCompress) return;
    const wchar_t* refusal = KeyFileIsRefused(request)    ? kTextKeyFileEmpty
                             : PasswordIsRefused(request) ? kTextPasswordEmpty
                                                          : nullptr;
    if (refusal != nullptr) {
        host.ShowMessage(refusal, kCaptionError, kButtonsOk);
        request.action = kActionNone;  // dropped: the user has been told why
    }
}

// The stub followed by the marker block, for a self-extracting archive.
static bool BuildPrefixFor(JobHost& host, const JobRequest& job, std::vector<uint8_t>* prefix) {
    const uint8_t* stub = nullptr;
    uint32_t stubSize = 0;
    if (!host.GetStubImage(&stub, &stubSize)) return false;
    return BuildSelfExtractPrefix(stub, stubSize, job.selfExtractOptionsOn, job.selfExtractFlags,
                                  job.selfExtractData, prefix);
}

// A source that is not there (a mistyped command line, a file removed since
// it was chosen) is named before anything is written. Wildcard patterns are
// the engine's to expand.
static bool ReportMissingSource(JobHost& host, const JobRequest& job) {
    for (const std::string& path : job.paths) {
        if (path.find_first_of("*?") != std::string::npos || GetPathKind(path) != kPathMissing) continue;
        host.ShowMessage(EngineEventMessage(kEventSourceOpenFailed, host.TextOfPath(path), kCauseNotFound),
                         kCaptionError, kButtonsOk);
        return true;
    }
    return false;
}

bool RunCompressionJob(JobHost& host, const JobRequest& job, const JobControl* control) {
    uint32_t startTime = MillisecondClock();
    ClearFileFailure();
    std::string keyText;
    if (!PackingKeyText(job, &keyText)) return false;
    if (ReportMissingSource(host, job)) return false;
    std::unique_ptr<ArchiveEngine> engine(new ArchiveEngine());
    if (!engine->AllocateBuffers()) return false;
    engine->SetCallbacks(JobCallbacks(host, control));
    EngineOptions options = JobEngineOptions();
    SetEngineLevel(options, job.level);
    options.archivePath = CompressionOutputPath(job);
    SetEngineKeyText(options, job.cryptoType, keyText);
    options.sources = job.paths;

    std::vector<uint8_t> prefix;
    if (job.selfExtract) {
        if (!BuildPrefixFor(host, job, &prefix)) return false;
        SetEnginePrefix(options, prefix);
    }
    engine->SetOptions(options);
    if (!engine->Build()) return false;
    SetEnginePrefix(options, std::vector<uint8_t>());
    engine->SetOptions(options);
    std::vector<uint8_t>().swap(prefix);
    engine->ReleaseBuffers();

    CompleteJob(host, kActionCompress, startTime, control);
    return true;
}
