/*
 * Records an engine run as text: both callbacks reach the CallLog through the engine's context
 * pointer and append one line per call, so the log must outlive the run.
 */
#include "parallel_test_support.h"

#include <cstdio>

static int RecordEvent(uint32_t code, std::string text, ArchiveEngine* engine) {
    CallLog& log = *static_cast<CallLog*>(engine->Context());
    char line[32];
    // The prefix takes 16 bytes with its terminator, so it fits.
    std::snprintf(line, sizeof(line), "event %08X ", code);
    log.lines.push_back(line + text);
    if (code == kEventSourceOpenFailed) return log.openFailedAnswer;
    return 0;
}

static int RecordProgress(uint32_t doneLow, uint32_t doneHigh, uint32_t totalLow, uint32_t totalHigh,
                          ArchiveEngine* engine) {
    CallLog& log = *static_cast<CallLog*>(engine->Context());
    // Widening comes before the shift: high 1, low 0 gives 4294967296.
    const uint64_t done = (uint64_t(doneHigh) << 32) | doneLow;
    const uint64_t total = (uint64_t(totalHigh) << 32) | totalLow;
    log.lines.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
    return 0;
}

void RecordCalls(EngineCallbacks& callbacks, CallLog& log) {
    callbacks.context = &log;
    callbacks.eventCallback = &RecordEvent;
    callbacks.progressCallback = &RecordProgress;
}
