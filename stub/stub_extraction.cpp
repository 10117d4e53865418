#include "stub/stub_extraction.h"

#include <memory>

#include "archive/archive_engine.h"
#include "archive/engine_setup.h"

int StubEventAnswer(uint32_t eventCode, bool* hasMessage, StubMessage* message) {
    *hasMessage = true;
    switch (eventCode) {
    case kEventKeyMissing: *message = kStubMessageEncrypted; return 1;
    case kEventHeaderCrcMismatch:
    case kEventFileCrcMismatch: *message = kStubMessageCrcError; return 1;
    case kEventWrongKey: *message = kStubMessageWrongKey; return 1;
    case kEventOutputWriteFailed: *message = kStubMessageWriteFailed; return 1;
    // Entries that are not written are named; the engine goes on with the
    // rest whatever the answer.
    case kEventEntryNotWritten: *message = kStubMessageEntryNotWritten; return 0;
    case kEventUnsafeEntryName: *message = kStubMessageUnsafeName; return 0;
    default: *hasMessage = false; return 0;
    }
}

static int OnStubEvent(uint32_t eventCode, std::string text, ArchiveEngine* engine) {
    bool hasMessage = false;
    StubMessage message = kStubMessageOpenFailed;
    const int answer = StubEventAnswer(eventCode, &hasMessage, &message);
    // A damaged directory is the archive's own: the message names it.
    const std::string& file = eventCode == kEventHeaderCrcMismatch ? engine->Options().archivePath : text;
    if (hasMessage) static_cast<StubDialogs*>(engine->Context())->ShowMessage(message, file);
    return answer;
}

static int OnStubProgress(uint32_t doneLow, uint32_t doneHigh, uint32_t totalLow,
                          uint32_t totalHigh, ArchiveEngine* engine) {
    const uint64_t done = (static_cast<uint64_t>(doneHigh) << 32) | doneLow;
    const uint64_t total = (static_cast<uint64_t>(totalHigh) << 32) | totalLow;
    static_cast<StubDialogs*>(engine->Context())->ShowProgress(done, total);
    return 1;
}

// Sets the engine's key from the dialog's choice; false (after its message)
// when the key file cannot be read.
static bool ApplyKeyChoice(const StubKeyChoice& choice, ArchiveEngine& engine,
                           StubDialogs& dialogs) {
    EngineOptions options = engine.Options();
    const bool read = SetEngineKey(options, choice.kind, choice.password, choice.keyFilePath);
    engine.SetOptions(options);
    if (read) return true;
    dialogs.ShowMessage(kStubMessageKeyFileOpenFailed, choice.keyFilePath);
    return false;
}

// Opens the archive, asking for a key for as long as the key is missing or
// wrong. The first attempt goes without a key.
static StubExtractionResult OpenWithKeyLoop(ArchiveEngine& engine, StubDialogs& dialogs) {
    StubKeyChoice choice;
    for (bool firstAttempt = true;; firstAttempt = false) {
        if (!firstAttempt && !dialogs.AskKey(&choice)) return kStubStopped;
        if (!ApplyKeyChoice(choice, engine, dialogs)) return kStubFailed;
        switch (OpenEngineArchive(engine)) {
        case kOpenDone: return kStubExtracted;
        case kOpenKeyError: continue;
        case kOpenCrcReported: return kStubFailed;  // its event has said so
        case kOpenFailed:
            dialogs.ShowMessage(kStubMessageOpenFailed, engine.Options().archivePath);
            return kStubFailed;
        }
        return kStubFailed;
    }
}

static StubExtractionResult ExtractWithEngine(ArchiveEngine& engine, const std::string& archivePath,
                                              uint32_t archiveStart, const std::string& destination,
                                              StubDialogs& dialogs) {
    if (!engine.AllocateBuffers()) return kStubFailed;
    EngineCallbacks callbacks;
    callbacks.context = &dialogs;
    callbacks.progressCallback = OnStubProgress;
    callbacks.eventCallback = OnStubEvent;
    engine.SetCallbacks(callbacks);
    EngineOptions options;
    options.archivePath = archivePath;
    options.outputFolder = destination;
    options.archiveStart = archiveStart;
    engine.SetOptions(options);

    const StubExtractionResult opened = OpenWithKeyLoop(engine, dialogs);
    if (opened != kStubExtracted) return opened;
    if (engine.AnyEntryExists() && !dialogs.AskOverwrite()) return kStubStopped;
    // Files that came out damaged (each told already) make it a failure.
    if (!engine.ExtractAll() || !engine.Results().damagedEntries.empty()) return kStubFailed;
    engine.ReleaseBuffers();
    dialogs.ShowProgress(0, engine.ProgressTotal());
    return kStubExtracted;
}

StubExtractionResult RunStubExtraction(const std::string& archivePath, uint32_t archiveStart,
                                       const std::string& destination, StubDialogs& dialogs) {
    // The engine is large (its codec tables): it lives on the heap.
    std::unique_ptr<ArchiveEngine> engine(new ArchiveEngine());
    const StubExtractionResult result =
        ExtractWithEngine(*engine, archivePath, archiveStart, destination, dialogs);
    if (result == kStubFailed) dialogs.ShowMessage(kStubMessageExtractFailed, std::string());
    return result;
}
