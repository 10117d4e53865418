// Helpers of the pool tests (the scratch folder and the contents come from
// the shared test support): whole-file reads and writes, and an engine run that records every event
// and progress call in the order the engine made them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_engine.h"
#include "archive_test_support.h"

bool WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ReadBytes(const std::string& path);

// Every call the engine made to its callbacks, one line each.
struct CallLog {
    std::vector<std::string> lines;
    int openFailedAnswer = 0;  // answer to a source that cannot be opened
};
// Installs callbacks that append to `log` (context = log).
void RecordCalls(ArchiveEngine& engine, CallLog& log);

// Every file below `folder` with its content, by relative name, sorted.
std::vector<std::pair<std::string, Bytes>> ReadTree(const std::string& folder);
