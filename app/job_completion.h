// The end of a job: the time it took and what the user is told when it
// succeeded.
#pragma once

#include <cstdint>

class JobHost;
struct JobControl;

// Milliseconds since startTime, less the time the user held the job.
uint32_t JobElapsedMilliseconds(uint32_t startTime, const JobControl* control);

// After a job of `kind` (kActionCompress or kActionExtract) that succeeded:
// when the user wants the completion message for that kind, the main window
// comes to the front and shows it with the job's time; then the progress
// counters are cleared for the next job.
void CompleteJob(JobHost& host, int kind, uint32_t startTime, const JobControl* control);
