// Helpers of the archive tests: a scratch folder that cleans up after
// itself, files made from deterministic bytes, a snapshot of a folder tree,
// and an event callback that records what the engine reported and answers
// from a script.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_engine.h"
#include "archive/engine_setup.h"

typedef std::vector<uint8_t> Bytes;

// A path in the temporary folder that no other test process picks.
std::string NewScratchPath();

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    // JoinPath(Path(), relative with "\" turned into the native separator).
    std::string At(const std::string& relative) const;

private:
    std::string path_;
};

// Bytes that compress somewhat (runs, words, noise), the same for a seed.
Bytes MakeContent(size_t size, uint32_t seed);
bool WriteWholeFile(const std::string& path, const Bytes& bytes);
bool WriteWholeFile(const std::string& path, const std::string& text);
Bytes ReadWholeFile(const std::string& path);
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

// Records every event; answers from `answers` (by code), else `fallback`.
struct EventLog {
    std::vector<uint32_t> codes;
    std::vector<std::string> texts;
    std::vector<std::string> details;  // the engine's eventDetail of each
    std::map<uint32_t, int> answers;
    int fallback = 0;
    bool Saw(uint32_t code) const;
    int Count(uint32_t code) const;
    // The text of the first event with this code; empty when none came.
    std::string TextOf(uint32_t code) const;
    void Clear() {
        codes.clear();
        texts.clear();
        details.clear();
    }
};
// Installs the recording callback on the engine (context = log).
void AttachLog(ArchiveEngine& engine, EventLog& log);
