#include "app/engine_callbacks.h"

#include "app/job_host.h"
#include "app/job_status.h"
#include "app/progress_model.h"
#include "app/user_messages.h"
#include "archive/archive_engine.h"

int OnEngineProgress(uint32_t doneLow, uint32_t doneHigh, uint32_t totalLow, uint32_t totalHigh,
                     ArchiveEngine*) {
    TheProgressCounters().Store(doneLow, doneHigh, totalLow, totalHigh);
    return 1;
}

int OnEngineEvent(uint32_t code, std::string text, ArchiveEngine* engine) {
    if (code == kEventCompressingFile || code == kEventExtractingEntry) TheCurrentEntry().Set(text);
    EngineEventReaction reaction = ReactionToEngineEvent(code);
    JobHost* host = engine != nullptr ? static_cast<JobHost*>(engine->Context()) : nullptr;
    // A damaged archive raises a read failure for every entry it cannot
    // give back; the user is told once per job.
    const bool toldBefore = code == kEventArchiveReadFailed && engine != nullptr && engine->readFailureCount > 1;
    if (reaction.text != nullptr && host != nullptr && !toldBefore) {
        // The cause as the system gave it, before anything else can fail.
        const std::string file = EventConcernsArchive(code) ? engine->Options().archivePath : text;
        const std::wstring cause = EngineEventCause(code, file);
        const std::wstring message = code == kEventEntryNotWritten
                                         ? EntryNotWrittenMessage(engine->entryFailure, host->TextOfPath(text))
                                         : EngineEventMessage(code, host->TextOfPath(file), cause);
        host->ShowMessage(message, reaction.caption, kButtonsOk);
    }
    return reaction.answer;
}
