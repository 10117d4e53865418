/*
 * Fills in the callbacks and starting options that compression and extraction jobs hand to their
 * engine.
 */
#include "app/engine_setup.h"

#include "app/engine_callbacks.h"
#include "app/request_queue.h"

EngineCallbacks JobCallbacks(JobHost& host, const JobControl* control) {
    EngineCallbacks callbacks;
    callbacks.context = &host;
    callbacks.progressCallback = OnEngineProgress;
    callbacks.eventCallback = OnEngineEvent;
    // Points into the caller's control, which must therefore outlive the engine's use of it.
    callbacks.control = control != nullptr ? &control->state : nullptr;
    return callbacks;
}

EngineOptions JobEngineOptions() {
    EngineOptions options;
    options.workerCount = 0;
    return options;
}
