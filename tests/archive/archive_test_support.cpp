/*
 * Sets up the folders and files the archive tests pack, wires an engine to a recording log, and
 * reads the disk back for comparison. The log travels as the callbacks' context pointer: the
 * engine hands itself to the callback, which finds the log through it, records the event and
 * returns the scripted answer. The build helpers funnel into one routine that readies an engine
 * before running it.
 */
#include "archive_test_support.h"

#include <algorithm>
#include <filesystem>

#include "platform/file_info.h"
#include "platform/file_stream.h"
#include "platform/directory_walk.h"
#include "platform/file_attributes.h"
#include "platform/path_syntax.h"
#include "platform/paths.h"

void MakeFile(const std::string& path, const Bytes& bytes, uint64_t fileTime) {
    const int separator = FindLastChar(path, kPathSeparator);
    // Without a separator, or with one only at index 0, there is no parent folder to create.
    if (separator > 0) CreateDirectoryChain(path.substr(0, static_cast<size_t>(separator)));
    WriteWholeFile(path, bytes);
    FileStream file;
    if (file.Open(path, ModeWrite)) {
        SetFileLastWriteTime(file, fileTime);
        file.Close();
    }
}

std::map<std::string, TreeItem> SnapshotTree(const std::string& folder) {
    std::vector<FileEntry> list;
    CollectFiles(folder, std::string(), list);
    std::map<std::string, TreeItem> tree;
    for (const FileEntry& entry : list) {
        TreeItem item;
        item.folder = (entry.attributes & kAttributeDirectory) != 0;
        item.attributes = entry.attributes;
        item.size = entry.size;
        // A folder's own time shifts when items are created in it, so it is left at 0 to keep
        // snapshots comparable.
        item.lastWriteTime = item.folder ? 0 : entry.lastWriteTime;
        tree[entry.name] = item;
    }
    return tree;
}

std::vector<std::string> ListEverything(const std::string& folder) {
    std::vector<std::string> names;
    // With an error code the walk doesn't throw: a missing folder gives an empty list, and a
    // failure midway ends it with the names found so far.
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        names.push_back(it->path().string());
    }
    // Directory iteration has no fixed order; sorting makes results comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> LeftoversBelow(const std::string& folder, bool alsoAside) {
    std::vector<std::string> left;
    for (const std::string& item : ListEverything(folder)) {
        // The suffix is searched anywhere in the full path, so "a.partial2" counts too.
        if (item.find(".partial") != std::string::npos || (alsoAside && item.find(".old") != std::string::npos)) {
            left.push_back(item);
        }
    }
    return left;
}

bool EventLog::Saw(uint32_t code) const { return Count(code) > 0; }

int EventLog::Count(uint32_t code) const {
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
}

std::string EventLog::TextOf(uint32_t code) const {
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == code) return texts[i];
    }
    return std::string();
}

// The four lists grow together, so one index describes one event in all of them.
static int RecordEvent(uint32_t code, std::string text, ArchiveEngine* engine) {
    EventLog& log = *static_cast<EventLog*>(engine->Context());
    log.codes.push_back(code);
    log.texts.push_back(text);
    log.details.push_back(engine->EventDetail());
    log.clashing.push_back(engine->ClashingSource());
    // Runs before the lookup, so the hook can still change the answer to this very event.
    if (log.meanwhile) log.meanwhile(code, text);
    auto it = log.answers.find(code);
    return it == log.answers.end() ? log.fallback : it->second;
}

void AttachLog(EngineCallbacks& callbacks, EventLog& log) {
    // Only the address is kept: the log must outlive every engine using these callbacks.
    callbacks.context = &log;
    callbacks.eventCallback = RecordEvent;
}


EngineCallbacks LoggingTo(EventLog& log) {
    EngineCallbacks callbacks;
    AttachLog(callbacks, log);
    return callbacks;
}

EngineOptions PackOptions(const std::string& archive, const std::vector<std::string>& sources, int level) {
    EngineOptions options;
    SetEngineLevel(options, level);
    options.archivePath = archive;
    options.sources = sources;
    return options;
}

EngineOptions UnpackOptions(const std::string& archive, const std::string& outputFolder) {
    EngineOptions options;
    options.archivePath = archive;
    options.outputFolder = outputFolder;
    return options;
}

bool ReadyEngine(ArchiveEngine& engine, const EngineOptions& options, const EngineCallbacks& callbacks) {
    if (!engine.AllocateBuffers()) return false;
    engine.SetCallbacks(callbacks);
    engine.SetOptions(options);
    return true;
}

bool ReadyEngine(ArchiveEngine& engine, const EngineOptions& options, EventLog& log) {
    return ReadyEngine(engine, options, LoggingTo(log));
}

bool BuildArchiveWith(const EngineOptions& options, const EngineCallbacks& callbacks) {
    ArchiveEngine writer;
    // The engine ends with this call; a test that needs its Results() must ready its own.
    return ReadyEngine(writer, options, callbacks) && writer.Build();
}

bool BuildArchiveWith(const EngineOptions& options, EventLog& log) { return BuildArchiveWith(options, LoggingTo(log)); }
