// The full path of the running program's own executable file, read into a
// buffer of MAX_PATH + 1 bytes (a longer one comes back cut short).
#pragma once

#include <string>

std::string ProgramPath();
