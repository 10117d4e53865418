// Options a job carries over to its archive engine.
#pragma once

#include "archive/engine_setup.h"
#include "settings/job_request.h"

class ArchiveEngine;
class JobHost;
struct JobControl;

// What every job's engine shares: the host as the callbacks' context, the
// progress and event callbacks, the job's control, and codec workers on
// every processor that the machine's memory allows (the output is the same
// for any count).
void AttachEngineToJob(ArchiveEngine& engine, JobHost& host, const JobControl* control);

// The job's key kind, password and key file (archive/engine_setup.h).
inline bool SetEngineKey(ArchiveEngine& engine, const JobRequest& job) {
    return SetEngineKey(engine, job.cryptoType, job.password, job.keyFilePath);
}
