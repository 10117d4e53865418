/*
 * Turns a submitted request into one ready to run: it finds the source folder, classifies the
 * request, merges in the stored defaults and hands over to the extraction or compression
 * preparation. Classification must come before the merge, which overwrites the action it depends
 * on.
 */
#include "app/jobs.h"
#include "app/request_naming.h"
#include "app/user_messages.h"
#include "archive/self_extract_format.h"

// The stored defaults become the request's options; what the request itself
// brought (its paths, its folder) is kept.
static void MergeDefaults(JobRequest& request, const JobRequest& defaults, int action) {
    // Starts from the defaults, so a request field not copied back below is lost.
    JobRequest merged = defaults;
    merged.action = action;
    merged.sourceFolder = request.sourceFolder;
    merged.pathCount = request.pathCount;
    merged.paths = request.paths;
    merged.archiveOffset = request.archiveOffset;
    request = merged;
}

bool PrepareRequest(JobHost& host, JobRequest& request) {
    PreparationSettings settings = host.CopyPreparationSettings();
    request.sourceFolder = request.paths.empty() ? std::string() : SourceFolderOf(request.paths[0]);
    request.archiveOffset = 0;

    RequestKind kind = ClassifyRequest(request);
    if (kind == kRequestSelfExtractCandidate) {
        uint32_t archiveStart = FindSelfExtractArchive(request.paths[0]);
        // Offset 0 means no archive was found; this is the one path that returns false.
        if (archiveStart == 0) {
            host.ShowMessage(kTextNotSelfExtracting, kCaptionNotice, kButtonsOk);
            return false;
        }
        request.archiveOffset = archiveStart;
        kind = kRequestArchiveExtraction;
    }
    if (kind == kRequestArchiveExtraction) {
        MergeDefaults(request, settings.extractDefaults, kActionExtract);
        // Set after the merge, which would otherwise replace it with the default's outputName.
        request.outputName = request.paths[0];
        PrepareExtraction(host, settings.setupExt, request);
    } else {
        MergeDefaults(request, settings.compressDefaults, kActionCompress);
        PrepareCompression(host, settings.setupArc, request);
    }
    return true;
}
