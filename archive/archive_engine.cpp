#include "archive/archive_engine.h"

#include "archive/engine_setup.h"
#include "archive/left_temporaries.h"
#include "archive/output_names.h"
#include "platform/vml_exception.h"

ArchiveEngine::ArchiveEngine()
    : EngineCore(*this), workspace_(*this), writer_(*this, *this, results_, workspace_),
      reader_(*this, *this, workspace_, results_),
      extractor_(*this, *this, workspace_, results_, reader_) {}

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
    const bool sameArchive = options.archivePath == archivePath && options.archiveStart == archiveStart;
    static_cast<EngineOptions&>(*this) = options;
    SetWriteLimit(writeLimitForTesting);
    if (!sameArchive) reader_.Forget();
}

void ArchiveEngine::SupplyKey(int cryptoType, const std::string& keyText) {
    SetEngineKeyText(*this, cryptoType, keyText);
}
