#include "app/engine_setup.h"

#include "app/engine_callbacks.h"
#include "archive/archive_engine.h"

void AttachEngineToJob(ArchiveEngine& engine, JobHost& host, const std::atomic<int>* control) {
    engine.context = &host;
    engine.progressCallback = OnEngineProgress;
    engine.eventCallback = OnEngineEvent;
    engine.control = control;
    engine.workerCount = 0;
}
