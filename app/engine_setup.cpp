#include "app/engine_setup.h"

#include "app/engine_callbacks.h"
#include "app/request_queue.h"
#include "archive/archive_engine.h"

void AttachEngineToJob(ArchiveEngine& engine, JobHost& host, const JobControl* control) {
    engine.context = &host;
    engine.progressCallback = OnEngineProgress;
    engine.eventCallback = OnEngineEvent;
    engine.control = control != nullptr ? &control->state : nullptr;
    engine.workerCount = 0;
}
