// Options a job carries over to its archive engine.
#pragma once

#include "app/job_request.h"

class ArchiveEngine;
class JobHost;

// What every job's engine shares: the host as the callbacks' context, the
// progress and event callbacks, and codec workers on every processor that
// the machine's memory allows (the output is the same for any count).
void AttachEngineToJob(ArchiveEngine& engine, JobHost& host);

// encryptFiles and encryptHeader from cryptoType; key = the password, or the
// key file's SHA-1 hex digest. False when the key file cannot be read.
bool SetEngineKey(ArchiveEngine& engine, const JobRequest& job);
// compressFiles, compressHeader and solid from the level; a level outside
// 0..2 leaves the engine's defaults (those of level 1).
void SetEngineLevel(ArchiveEngine& engine, int level);
