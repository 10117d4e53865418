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

// The message of an event that shows one: an entry that could not be
// written says why, an input that meets an earlier one names both, the
// rest are the table's.
static std::wstring MessageOfEvent(uint32_t code, const std::string& text, const std::string& file,
                                   const std::wstring& cause, const ArchiveEngine& engine, JobHost& host) {
    if (code == kEventEntryNotWritten) return EntryNotWrittenMessage(engine.Results().entryFailure, host.TextOfPath(text));
    if (code == kEventSourceNameNotStorable && !engine.ClashingSource().empty()) {
        return SourceClashMessage(host.TextOfPath(text), host.TextOfPath(engine.ClashingSource()));
    }
    return EngineEventMessage(code, host.TextOfPath(file), cause);
}

int OnEngineEvent(uint32_t code, std::string text, ArchiveEngine* engine) {
    if (code == kEventCompressingFile || code == kEventExtractingEntry) TheCurrentEntry().Set(text);
    EngineEventReaction reaction = ReactionToEngineEvent(code);
    JobHost* host = engine != nullptr ? static_cast<JobHost*>(engine->Context()) : nullptr;
    // A damaged archive raises a read failure for every entry it cannot
    // give back; the user is told once per job.
    const bool toldBefore = code == kEventArchiveReadFailed && engine != nullptr && engine->Results().readFailureCount > 1;
    if (reaction.text != nullptr && host != nullptr && !toldBefore) {
        // The cause as the system gave it, before anything else can fail.
        const std::string file = EventConcernsArchive(code) ? engine->Options().archivePath : text;
        const std::wstring cause = EngineEventCause(code, file);
        host->ShowMessage(MessageOfEvent(code, text, file, cause, *engine, *host), reaction.caption, kButtonsOk);
    }
    return reaction.answer;
}
