#include "parallel_test_support.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "archive_test_support.h"

namespace fs = std::filesystem;

bool WriteBytes(const std::string& path, const Bytes& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

static int RecordEvent(uint32_t code, std::string text, ArchiveEngine* engine) {
    CallLog& log = *static_cast<CallLog*>(engine->context);
    char line[32];
    std::snprintf(line, sizeof(line), "event %08X ", code);
    log.lines.push_back(line + text);
    if (code == kEventSourceOpenFailed) return log.openFailedAnswer;
    return 0;
}

static int RecordProgress(uint32_t doneLow, uint32_t doneHigh, uint32_t totalLow, uint32_t totalHigh,
                          ArchiveEngine* engine) {
    CallLog& log = *static_cast<CallLog*>(engine->context);
    const uint64_t done = (uint64_t(doneHigh) << 32) | doneLow;
    const uint64_t total = (uint64_t(totalHigh) << 32) | totalLow;
    log.lines.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
    return 0;
}

void RecordCalls(ArchiveEngine& engine, CallLog& log) {
    engine.context = &log;
    engine.eventCallback = &RecordEvent;
    engine.progressCallback = &RecordProgress;
}

std::vector<std::pair<std::string, Bytes>> ReadTree(const std::string& folder) {
    std::vector<std::pair<std::string, Bytes>> tree;
    if (!fs::exists(folder)) return tree;
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file()) continue;
        tree.emplace_back(fs::relative(item.path(), folder).generic_string(), ReadBytes(item.path().string()));
    }
    std::sort(tree.begin(), tree.end());
    return tree;
}
