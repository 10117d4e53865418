// Options a job carries over to its archive engine.
#pragma once

#include "archive/engine_options.h"
#include "archive/engine_setup.h"
#include "settings/job_request.h"

class JobHost;
struct JobControl;

// What every job's engine reports through: the host as the callbacks'
// context, the progress and event callbacks, and the job's control.
EngineCallbacks JobCallbacks(JobHost& host, const JobControl* control);

// The options every job starts from: codec workers on every processor that
// the machine's memory allows (the output is the same for any count).
EngineOptions JobEngineOptions();

// The job's key kind, password and key file (archive/engine_setup.h).
inline bool SetEngineKey(EngineOptions& options, const JobRequest& job) {
    return SetEngineKey(options, job.cryptoType, job.password, job.keyFilePath);
}
