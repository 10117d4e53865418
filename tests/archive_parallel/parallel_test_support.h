// Helpers of the pool tests (the scratch folder, the contents and the file
// reads and writes come from the shared test support): an engine run that
// records every event and progress call in the order the engine made them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_engine.h"
#include "archive_test_support.h"

// Every call the engine made to its callbacks, one line each.
struct CallLog {
    std::vector<std::string> lines;
    int openFailedAnswer = 0;  // answer to a source that cannot be opened
};
// Installs callbacks that append to `log` (context = log).
void RecordCalls(EngineCallbacks& callbacks, CallLog& log);
