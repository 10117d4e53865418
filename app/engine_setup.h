// Options a job carries over to its archive engine.
#pragma once

#include "app/job_request.h"

class ArchiveEngine;

// encryptFiles and encryptHeader from cryptoType; key = the password, or the
// key file's SHA-1 hex digest. False when the key file cannot be read.
bool SetEngineKey(ArchiveEngine& engine, const JobRequest& job);
// compressFiles, compressHeader and solid from the level; a level outside
// 0..2 leaves the engine's defaults (those of level 1).
void SetEngineLevel(ArchiveEngine& engine, int level);
