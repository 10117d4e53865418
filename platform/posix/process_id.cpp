#include "platform/process_id.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

bool ProcessIsRunning(uint32_t id) {
    const pid_t pid = static_cast<pid_t>(id);
    // 0 and negative values address process groups, never one process.
    if (pid <= 0 || static_cast<uint32_t>(pid) != id) return true;
    return kill(pid, 0) == 0 || errno != ESRCH;
}
