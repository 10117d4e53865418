/*
 * Wires an engine to its job and measures the job's working time.
 */
#include "app/engine_setup.h"

#include "app/engine_callbacks.h"
#include "app/request_queue.h"
#include "archive/archive_engine.h"
#include "platform/millisecond_clock.h"

void AttachEngineToJob(ArchiveEngine& engine, JobHost& host, const JobControl* control) {
    engine.context = &host;
    engine.progressCallback = OnEngineProgress;
    engine.eventCallback = OnEngineEvent;
    // The engine gets a pointer, so the control must outlive its use.
    engine.control = control != nullptr ? &control->state : nullptr;
    engine.workerCount = 0;
}

uint32_t JobElapsedMilliseconds(uint32_t startTime, const JobControl* control) {
    // Unsigned subtraction survives a clock wrap: 0x10 - 0xFFFFFFF0 is 32.
    const uint32_t elapsed = MillisecondClock() - startTime;
    const uint32_t held = control != nullptr ? control->heldMilliseconds.load() : 0;
    // Avoids wrapping below zero.
    return held < elapsed ? elapsed - held : 0;
}
