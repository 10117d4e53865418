// The two callbacks every engine of the jobs gets: progress into the
// ProgressCounters, and events turned into messages and answers. The
// engine's context must point at the JobHost that shows the messages.
#pragma once

#include <cstdint>
#include <string>

class ArchiveEngine;

int OnEngineProgress(uint32_t doneLow, uint32_t doneHigh, uint32_t totalLow, uint32_t totalHigh,
                     ArchiveEngine* engine);
int OnEngineEvent(uint32_t code, std::string text, ArchiveEngine* engine);
