#include <memory>

#include "app/engine_callbacks.h"
#include "app/engine_setup.h"
#include "app/failure_causes.h"
#include "app/job_completion.h"
#include "app/jobs.h"
#include "app/request_naming.h"
#include "app/user_messages.h"
#include "archive/archive_engine.h"
#include "platform/file_failure.h"
#include "platform/millisecond_clock.h"
#include "platform/paths.h"

namespace {

enum PreCheckResult {
    kPreCheckGo,         // the archive opens; the job may run
    kPreCheckAskAgain,   // show the options dialog again
    kPreCheckDropped,    // the request ends (the user has been told why)
};

// Opens the archive with the request's key, the way the job will, and asks
// before files in the output folder are overwritten.
PreCheckResult PreCheckExtraction(JobHost& host, const JobRequest& request) {
    std::unique_ptr<ArchiveEngine> engine(new ArchiveEngine());
    EngineCallbacks callbacks;
    callbacks.context = &host;
    callbacks.eventCallback = OnEngineEvent;
    engine->SetCallbacks(callbacks);
    EngineOptions options;
    options.archivePath = request.outputName;
    options.archiveStart = request.archiveOffset;
    options.outputFolder = ExtractionOutputFolder(request);
    ClearFileFailure();
    if (!SetEngineKey(options, request)) {
        host.ShowMessage(MessageNamingFile(kTextKeyFileOpenFailed, host.TextOfPath(request.keyFilePath),
                                           FileFailureText(LastFileFailure())),
                         kCaptionNotice, kButtonsOk);
        return kPreCheckDropped;
    }
    engine->SetOptions(options);
    switch (OpenEngineArchive(*engine)) {
    case kOpenDone: break;
    case kOpenKeyError: return kPreCheckAskAgain;
    case kOpenCrcReported: return kPreCheckDropped;  // the event callback has said so
    case kOpenFailed:
        host.ShowMessage(MessageNamingFile(kTextArchiveOpenFailed, host.TextOfPath(request.outputName),
                                           ArchiveOpenCause(request.outputName, request.archiveOffset)),
                         kCaptionNotice, kButtonsOk);
        return kPreCheckDropped;
    }
    if (!engine->AnyEntryExists()) return kPreCheckGo;
    if (host.ShowMessage(kTextOutputFilesExist, kCaptionNotice, kButtonsYesNo)) return kPreCheckGo;
    return kPreCheckAskAgain;
}

}  // namespace

void PrepareExtraction(JobHost& host, int setupExt, JobRequest& request) {
    bool showDialog = setupExt != 0;
    for (;;) {
        if (showDialog) host.ShowOptionsDialog(kActionExtract, request);
        showDialog = true;
        if (request.action != kActionExtract) return;
        PreCheckResult result = PreCheckExtraction(host, request);
        if (result == kPreCheckGo) return;
        if (result == kPreCheckDropped) {
            request.action = kActionNone;
            return;
        }
    }
}

bool RunExtractionJob(JobHost& host, const JobRequest& job, const JobControl* control, size_t* damagedFiles) {
    uint32_t startTime = MillisecondClock();
    ClearFileFailure();
    std::unique_ptr<ArchiveEngine> engine(new ArchiveEngine());
    if (!engine->AllocateBuffers()) return false;
    engine->SetCallbacks(JobCallbacks(host, control));
    EngineOptions options = JobEngineOptions();
    options.archivePath = job.outputName;
    if (!SetEngineKey(options, job)) return false;
    options.outputFolder = ExtractionOutputFolder(job);
    // The engine reports a folder it cannot create; this result adds nothing.
    if (job.makeFolder) CreateDirectoryChain(options.outputFolder);
    options.archiveStart = job.archiveOffset;
    engine->SetOptions(options);
    const bool extracted = engine->ExtractAll();
    // Files that came out damaged (each told by its own message) make the
    // job a failure, never a success.
    if (damagedFiles != nullptr) *damagedFiles = engine->Results().damagedEntries.size();
    if (!extracted || !engine->Results().damagedEntries.empty()) return false;
    engine->ReleaseBuffers();

    CompleteJob(host, kActionExtract, startTime, control);
    return true;
}
