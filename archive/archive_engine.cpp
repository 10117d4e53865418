#include "archive/archive_engine.h"

#include "archive/engine_setup.h"
#include "archive/left_temporaries.h"
#include "archive/output_names.h"
#include "platform/vml_exception.h"

ArchiveEngine::ArchiveEngine()
    : core_(*this),
      workspace_(core_),
      writer_(core_, options_, results_, workspace_),
      reader_(options_, core_, workspace_, results_),
      extractor_(options_, core_, workspace_, results_, reader_) {}

ArchiveEngine::~ArchiveEngine() { ReleaseBuffers(); }

bool ArchiveEngine::AllocateBuffers() {
    ReleaseBuffers();
    return AllocateWorkBuffers();
}

void ArchiveEngine::ReleaseBuffers() {
    Close();
    FreeWorkBuffers();
}

bool ArchiveEngine::AllocateWorkBuffers() { return workspace_.Allocate(); }

void ArchiveEngine::FreeWorkBuffers() { workspace_.Free(); }

bool ArchiveEngine::Build() { return writer_.Build(); }

void ArchiveEngine::SetOptions(const EngineOptions& options) {
    const bool sameArchive = options.archivePath == options_.archivePath && options.archiveStart == options_.archiveStart;
    options_ = options;
    core_.SetWriteLimit(options_.writeLimitForTesting);
    if (!sameArchive) reader_.Forget();
}

void ArchiveEngine::SupplyKey(int cryptoType, const std::string& keyText) {
    SetEngineKeyText(options_, cryptoType, keyText);
}
