/*
 * Asks the system for the running executable's path; a failed call gives an empty string.
 */
#include "platform/win32/program_path.h"

#include <windows.h>

std::string ProgramPath() {
    char path[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    // A cut path can report the whole buffer, 261 bytes; 260 leaves out the terminating zero.
    if (length >= sizeof(path)) length = sizeof(path) - 1;
    return std::string(path, length);
}
