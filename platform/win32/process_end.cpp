#include "platform/process_end.h"

#include <windows.h>

void EndProcessAtOnce(int exitCode) {
    // Unlike ExitProcess, this runs no library detach code: nothing takes
    // the loader lock or a heap or runtime lock that a killed thread holds.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    // Only a refused request comes back here: the orderly end is all that
    // is left.
    ExitProcess(static_cast<UINT>(exitCode));
}
