// Process ids, so that a file can say which process is writing it and a
// later run can tell whether that process still exists.
#pragma once

#include <cstdint>

uint32_t CurrentProcessId();
// False only when no process with this id exists. A process that exists but
// belongs to someone else, or whose state cannot be asked, counts as running.
bool ProcessIsRunning(uint32_t id);
