#include "archive/archive_engine.h"

#include "archive/parallel_work.h"
#include "archive/engine_setup.h"
#include "archive/left_temporaries.h"
#include "archive/output_names.h"
#include "platform/vml_exception.h"

ArchiveEngine::ArchiveEngine()
    : EngineCore(*this), workspace_(*this), writer_(*this, *this, results_, workspace_),
      reader_(*this, *this, workspace_, results_) {}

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

uint32_t ArchiveEngine::ReadOneBlock(Stream& archive, uint32_t* containerLength) {
    CoreArchiveSource source(*this, archive);
    const uint32_t length = workspace_.Codec().ReadBlock(workspace_.Buffer2(), source);
    // 0 is a foreign tag; no writer makes a block of more than 1 MiB.
    if (length == 0 || length > kMaxBlockLength) throw VmlException(kVmlReadFailure);
    if (containerLength != nullptr) *containerLength = source.bytesRead;
    return length;
}

void ArchiveEngine::DecodeBlocks(Stream& archive, Stream* output, uint64_t count) {
    while (count > 0) {
        const uint32_t length = ReadOneBlock(archive);
        // A block that runs past the entry's size belongs to a damaged archive.
        if (length > count) throw VmlException(kVmlReadFailure);
        WriteOutputChunk(output, workspace_.Buffer2(), length);
        AddProgress(length);
        count -= length;
    }
}

void ArchiveEngine::CopyRaw(Stream& archive, Stream* output, uint64_t count) {
    while (count > 0) {
        const uint32_t length = count < kPieceSize ? static_cast<uint32_t>(count) : kPieceSize;
        ReadArchiveChunk(archive, workspace_.Buffer2(), length);
        WriteOutputChunk(output, workspace_.Buffer2(), length);
        AddProgress(length);
        count -= length;
    }
}

// The next block of the solid stream into work buffer 2, or, when it cannot
// be read, the span of unpacked bytes that is lost with it.
void ArchiveEngine::FetchSolidBlock(Stream& archive) {
    const uint64_t at = solidStream_.blockAt;
    uint32_t container = 0;
    try {
        solidStream_.fill = ReadOneBlock(archive, &container);
    } catch (const VmlException& e) {
        if (e.Code() != kVmlReadFailure) throw;
        solidStream_.fill = 0;
        SkipDamagedSolid(archive, at);
        return;
    }
    solidStream_.blockAt = at + container;
    solidStream_.readPos = 0;
    solidStream_.fetched += solidStream_.fill;
    AddProgress(solidStream_.fill);
}

// The block at `failedAt` could not be read: the bytes up to the next good
// block become a damaged span, and reading goes on there (with the keystream
// of that position). When no good block follows, the rest of the stream is
// damaged.
void ArchiveEngine::SkipDamagedSolid(Stream& archive, uint64_t failedAt) {
    SolidSearch search;
    search.dataStart = reader_.DataAt();
    search.dataEnd = reader_.DataEnd();
    search.pieceSize = kPieceSize;
    search.encrypted = reader_.Facts().filesEncrypted;
    if (search.encrypted) search.key = key;
    search.total = solidStream_.total;
    search.fetched = solidStream_.fetched;
    SolidResume resume;
    if (!solidRecovery_.FindResume(reader_.Archive(), search, failedAt, &resume)) {
        // Nothing more can be read: every byte still asked for is lost.
        const uint64_t lost = solidStream_.total > solidStream_.fetched ? solidStream_.total - solidStream_.fetched : 0;
        solidStream_.damagedLeft = UINT64_MAX;
        solidStream_.fetched = solidStream_.total;
        solidStream_.blockAt = reader_.DataEnd();
        AddProgress(lost);
        return;
    }
    solidStream_.damagedLeft = resume.unpackedAt - solidStream_.fetched;
    solidStream_.fetched = resume.unpackedAt;
    solidStream_.blockAt = resume.at;
    if (!archive.Seek(resume.at)) throw VmlException(kVmlReadFailure);
    if (resume.keyed) cipher = resume.cipher;
    AddProgress(solidStream_.damagedLeft);
}

// Delivers `take` bytes of the decoded block. An entry that met a damaged
// span keeps what it had before it and takes nothing more.
void ArchiveEngine::DeliverSolid(Stream* output, uint32_t take) {
    if (!solidStream_.entryDamaged) {
        if (UsingPool()) {
            DeliverDecoded(output, workspace_.Pool().pool.WaitOldest(), solidStream_.readPos, take);
        } else {
            WriteOutputChunk(output, workspace_.Buffer2() + solidStream_.readPos, take);
        }
    }
    solidStream_.readPos += take;
    solidStream_.fill -= take;
}

// Consumes up to `count` bytes of a damaged span; the entry they belong to
// is damaged.
uint64_t ArchiveEngine::TakeDamagedSolid(uint64_t count) {
    const uint64_t take = count < solidStream_.damagedLeft ? count : solidStream_.damagedLeft;
    solidStream_.damagedLeft -= take;
    solidStream_.entryDamaged = true;
    return take;
}

// The one loop over the solid stream, with one codec or on the pool: damaged
// spans are consumed, blocks fetched when the last one is used up, and the
// bytes delivered; on the pool the workers are kept busy after each delivery.
void ArchiveEngine::DecodeSolid(Stream& archive, Stream* output, uint64_t count) {
    try {
        while (count > 0) {
            if (solidStream_.damagedLeft > 0) {
                count -= TakeDamagedSolid(count);
                continue;
            }
            if (solidStream_.fill == 0) {
                if (UsingPool()) {
                    FetchSolidBlockOnPool(archive);
                } else {
                    FetchSolidBlock(archive);
                }
                continue;
            }
            const uint32_t take = count < solidStream_.fill ? static_cast<uint32_t>(count) : solidStream_.fill;
            DeliverSolid(output, take);
            count -= take;
            if (UsingPool()) ReadAheadWhileWanted(archive);
        }
    } catch (...) {
        if (UsingPool()) DropReadAhead();
        throw;
    }
}
