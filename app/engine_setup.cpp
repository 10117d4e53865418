#include "app/engine_setup.h"

#include "app/engine_callbacks.h"
#include "archive/archive_engine.h"

void AttachEngineToJob(ArchiveEngine& engine, JobHost& host) {
    engine.context = &host;
    engine.progressCallback = OnEngineProgress;
    engine.eventCallback = OnEngineEvent;
    engine.workerCount = 0;
}
