// Arbitrary bytes opened and extracted as an archive into a scratch folder:
// no crash, no read outside a buffer, nothing written outside the folder.
// The archive_parallel_fuzz build decodes on a pool of codec workers
// (ZRK_FUZZ_WORKERS), as zrk does by default; the serial one on one codec.
// The archive_shape_fuzz build (ZRK_FUZZ_SHAPES) takes the input as a
// recipe for an archive of a hostile shape (archive_shapes.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "archive/archive_engine.h"
#include "archive_shapes.h"
#include "file_contents.h"
#include "platform/vml_exception.h"

#ifndef ZRK_FUZZ_WORKERS
#define ZRK_FUZZ_WORKERS 1
#endif

// The seeds with a key were made with this one.
static const char kSeedKey[] = "fuzz";

// Every question answered "go on": the deepest way into the archive. A wrong
// key ends the open, so the next key can be tried.
static int GoOn(uint32_t code, std::string, ArchiveEngine*) { return code == kEventWrongKey ? 1 : 0; }

// Every input is written, opened and extracted as files: on a file system
// in memory (/dev/shm, where there is one) that costs a third of what a
// disk's does, and the fuzzer runs that much more inputs.
static std::filesystem::path ScratchFolder() {
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path base =
        std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path();
    return base / ("zrk-archive-fuzz-" + std::to_string(::getpid()));
}

static void RemoveScratch() {
    std::error_code error;
    std::filesystem::remove_all(ScratchFolder(), error);
}

static void OpenAndExtract(const uint8_t* data, size_t size) {
    static const std::filesystem::path scratch = ScratchFolder();
    static ArchiveEngine* engine = nullptr;
    if (engine == nullptr) {
        engine = new ArchiveEngine;
        engine->AllocateBuffers();
        EngineCallbacks callbacks;
        callbacks.eventCallback = GoOn;
        engine->SetCallbacks(callbacks);
        std::atexit(RemoveScratch);
    }
    std::error_code error;
    std::filesystem::remove_all(scratch, error);
    std::filesystem::create_directories(scratch / "out", error);
    const std::string archive = (scratch / "in.zrk").string();
    WriteWholeFile(archive, data, size);
    EngineOptions options;
    options.workerCount = ZRK_FUZZ_WORKERS;
    // Hostile sizes must not fill the disk.
    options.writeLimitForTesting = 64u << 20;
    options.archivePath = archive;
    options.outputFolder = (scratch / "out").string();
    options.encryptHeader = 1;
    // The seeds' key first, then the empty key (the check text).
    for (const char* key : {kSeedKey, ""}) {
        options.key = key;
        try {
            engine->SetOptions(options);
            if (engine->Open()) {
                engine->ExtractAll();
                break;
            }
        } catch (const VmlException&) {
            // A damaged compressed directory: Open hands it on.
            break;
        }
        if (!engine->Results().keyError) break;
    }
    engine->Close();
    // Everything written stays below the output folder.
    for (auto it = std::filesystem::recursive_directory_iterator(scratch, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string path = it->path().string();
        if (path != archive && path.compare(0, (scratch / "out").string().size(), (scratch / "out").string()) != 0) {
            __builtin_trap();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#ifdef ZRK_FUZZ_SHAPES
    const std::vector<uint8_t> archive = BuildArchiveShape(data, size);
    OpenAndExtract(archive.data(), archive.size());
#else
    OpenAndExtract(data, size);
#endif
    return 0;
}
