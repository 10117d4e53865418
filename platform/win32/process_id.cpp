/*
 * Gives the system's id of the running process as 32 bits.
 */
#include "platform/process_id.h"

#include <windows.h>

uint32_t CurrentProcessId() { return static_cast<uint32_t>(GetCurrentProcessId()); }
