// The two kinds of job, each in two halves: the preparation steps that run
// on the request thread (options dialog, overwrite questions, the extraction
// pre-check) and the run on the job thread (one archive engine, the
// completion message). Preparation leaves the request's action at its kind
// to go on, or 0 when it was cancelled or failed.
#pragma once

#include <cstddef>

#include "app/job_host.h"
#include "app/request_queue.h"
#include "settings/job_request.h"

// Names the archive (sourceName, outputName), then loops over the options
// dialog and the overwrite question.
void PrepareCompression(JobHost& host, int setupArc, JobRequest& request);
// Loops over the options dialog, the pre-check with the chosen key and the
// overwrite question.
void PrepareExtraction(JobHost& host, int setupExt, JobRequest& request);

// `control` (may be null) is what the job's engine watches: the job stops at
// the next piece when it is cancelled; the time it was held is left out of
// the completion time. An extraction that met damaged files fails;
// damagedFiles (may be null) receives their count.
bool RunCompressionJob(JobHost& host, const JobRequest& job, const JobControl* control = nullptr);
bool RunExtractionJob(JobHost& host, const JobRequest& job, const JobControl* control = nullptr,
                      size_t* damagedFiles = nullptr);

// The whole of a request's preparation: classification, the stored defaults
// and the kind's steps. Returns false when the request ends without a job
// (an executable without an archive); otherwise `request` is the job to
// append, with action 0 when it was cancelled.
bool PrepareRequest(JobHost& host, JobRequest& request);
