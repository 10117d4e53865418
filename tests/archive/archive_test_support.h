// Helpers of the archive tests (the scratch folder, the contents and
// whole-file reads and writes come from the shared test support): files
// with their time, a snapshot of a folder tree, an event callback that
// records what the engine reported and answers from a script, and an engine
// made ready for one operation.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_engine.h"
#include "archive/engine_setup.h"
#include "file_contents.h"
#include "scratch_folder.h"
#include "test_content.h"

// Creates the folders above `path` and the file, and sets its time.
void MakeFile(const std::string& path, const Bytes& bytes, uint64_t fileTime);

struct TreeItem {
    uint32_t attributes = 0;
    uint64_t size = 0;
    uint64_t lastWriteTime = 0;
    bool folder = false;
};
// Every file and empty folder below `folder`, by "\"-separated native name.
std::map<std::string, TreeItem> SnapshotTree(const std::string& folder);
// Every item below `folder` (files and all folders), for "nothing else was
// written" checks.
std::vector<std::string> ListEverything(const std::string& folder);

// The items below `folder` named as a temporary file (".partial") or, with
// `alsoAside`, as an old archive moved aside (".old"): an operation leaves
// none behind when it ends.
std::vector<std::string> LeftoversBelow(const std::string& folder, bool alsoAside = false);

// Records every event; answers from `answers` (by code), else `fallback`.
struct EventLog {
    std::vector<uint32_t> codes;
    std::vector<std::string> texts;
    std::vector<std::string> details;  // the engine's EventDetail() of each
    std::vector<std::string> clashing;  // and its ClashingSource()
    std::map<uint32_t, int> answers;
    int fallback = 0;
    // Called with every event as it is raised, before it is answered: what
    // someone else might do on disk at that moment.
    std::function<void(uint32_t code, const std::string& text)> meanwhile;
    bool Saw(uint32_t code) const;
    int Count(uint32_t code) const;
    // The text of the first event with this code; empty when none came.
    std::string TextOf(uint32_t code) const;
    void Clear() {
        codes.clear();
        texts.clear();
        details.clear();
        clashing.clear();
    }
};
// The recording callback, to be handed to an engine (context = log).
void AttachLog(EngineCallbacks& callbacks, EventLog& log);

// The callbacks that record into `log` and answer from it (AttachLog).
EngineCallbacks LoggingTo(EventLog& log);

// The options of a build of `sources` into `archive` at `level` (0 none,
// 1 per file, 2 solid), without a key.
EngineOptions PackOptions(const std::string& archive, const std::vector<std::string>& sources, int level = 1);
// The options of opening `archive` and extracting it below `outputFolder`
// (none: Open alone, or an extraction that writes nothing).
EngineOptions UnpackOptions(const std::string& archive, const std::string& outputFolder = std::string());

// Allocates the engine's buffers and hands it `options` and `callbacks`:
// ready for Build, Open or ExtractAll. False when the buffers cannot be had.
bool ReadyEngine(ArchiveEngine& engine, const EngineOptions& options,
                 const EngineCallbacks& callbacks = EngineCallbacks());
bool ReadyEngine(ArchiveEngine& engine, const EngineOptions& options, EventLog& log);

// Build on an engine of its own; false when its buffers cannot be had or
// Build fails.
bool BuildArchiveWith(const EngineOptions& options, const EngineCallbacks& callbacks = EngineCallbacks());
bool BuildArchiveWith(const EngineOptions& options, EventLog& log);
