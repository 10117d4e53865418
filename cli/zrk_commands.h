// The four commands of zrk on the archive engine. Each returns the exit
// status: 0 success, 1 finished with warnings, 2 failed.
#pragma once

#include "cli/command_line.h"

const int kExitSuccess = 0;
const int kExitWarnings = 1;
const int kExitFailure = 2;

int RunZrk(const CliOptions& options);
