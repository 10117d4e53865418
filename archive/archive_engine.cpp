#include "archive/archive_engine.h"

#include <cstring>
#include <new>

#include "archive/parallel_work.h"
#include "archive/build_state.h"
#include "archive/engine_setup.h"
#include "archive/left_temporaries.h"
#include "archive/output_names.h"
#include "crypto/format_constants.h"
#include "platform/stream_reading.h"
#include "platform/system_thread.h"
#include "platform/vml_exception.h"

// The codec's view of the archive: raw archive reads through the engine's
// chunk input, decrypted when the cipher is active.
class ArchiveEngine::ArchiveSource : public BlockSource {
public:
    ArchiveSource(ArchiveEngine& engine, Stream& archive) : engine_(engine), archive_(archive) {}
    void ReadExact(void* buffer, uint32_t count) override {
        engine_.ReadArchiveChunk(archive_, static_cast<uint8_t*>(buffer), count);
        bytesRead += count;
    }
    uint32_t bytesRead = 0;

private:
    ArchiveEngine& engine_;
    Stream& archive_;
};

// Progress inside a block: done = progressDone + the block's own progress.
class ArchiveEngine::CodecProgress : public BlockProgressSink {
public:
    explicit CodecProgress(ArchiveEngine& engine) : engine_(engine) {}
    void OnBlockProgress(uint64_t blockProgress) override {
        engine_.ReportProgress(engine_.progressDone + blockProgress);
    }

private:
    ArchiveEngine& engine_;
};

ArchiveEngine::ArchiveEngine()
    : codec_(new BlockCodec), codecProgress_(new CodecProgress(*this)) {
    codec_->SetProgressSink(codecProgress_.get());
}

ArchiveEngine::~ArchiveEngine() { ReleaseBuffers(); }

bool ArchiveEngine::AllocateBuffers() {
    ReleaseBuffers();
    return AllocateWorkBuffers();
}

void ArchiveEngine::ReleaseBuffers() {
    Close();
    FreeWorkBuffers();
}

bool ArchiveEngine::AllocateWorkBuffers() {
    FreeWorkBuffers();
    workBuffer1_.reset(new (std::nothrow) uint8_t[kWorkBufferSize]);
    workBuffer2_.reset(new (std::nothrow) uint8_t[kWorkBufferSize]);
    if (!workBuffer1_ || !workBuffer2_ || !codec_->Allocate()) {
        FreeWorkBuffers();
        return false;
    }
    buffersReady = true;
    return true;
}

void ArchiveEngine::FreeWorkBuffers() {
    StopPool();
    workBuffer1_.reset();
    workBuffer2_.reset();
    if (codec_->IsAllocated()) {
        // The codec frees its work buffers only with itself.
        codec_.reset(new BlockCodec);
        codec_->SetProgressSink(codecProgress_.get());
    }
    buffersReady = false;
}

void ArchiveEngine::SetArchivePath(const std::string& path) {
    archivePath = path;
    directoryLoaded = false;
}

void ArchiveEngine::SetOptions(const EngineOptions& options) {
    const bool sameArchive = options.archivePath == archivePath && options.archiveStart == archiveStart;
    static_cast<EngineOptions&>(*this) = options;
    if (!sameArchive) directoryLoaded = false;
}

void ArchiveEngine::SetCallbacks(const EngineCallbacks& callbacks) {
    static_cast<EngineCallbacks&>(*this) = callbacks;
}

void ArchiveEngine::SupplyKey(int cryptoType, const std::string& keyText) {
    SetEngineKeyText(*this, cryptoType, keyText);
}

int ArchiveEngine::RaiseEvent(uint32_t code, const std::string& text) {
    if (eventCallback == nullptr) return -1;
    return eventCallback(code, text, this);
}

int ArchiveEngine::RaiseEvent(uint32_t code, const std::string& text, const std::string& detail) {
    eventDetail = detail;
    const int answer = RaiseEvent(code, text);
    eventDetail.clear();
    return answer;
}

void ArchiveEngine::ReportProgress(uint64_t done) {
    if (progressCallback == nullptr) return;
    progressCallback(static_cast<uint32_t>(done), static_cast<uint32_t>(done >> 32),
                     static_cast<uint32_t>(progressTotal), static_cast<uint32_t>(progressTotal >> 32),
                     this);
}

// Every piece Build writes and every block ExtractAll delivers ends here,
// so this is where the owner's control is noticed.
void ArchiveEngine::AddProgress(uint64_t bytes) {
    progressDone += bytes;
    ReportProgress(progressDone);
    ObeyControl();
}

void ArchiveEngine::ObeyControl() {
    if (control == nullptr) return;
    for (;;) {
        const int request = control->load();
        if (request == kControlCancel) throw VmlException(kVmlCancelled);
        if (request != kControlHold) return;
        SleepMilliseconds(10);
    }
}

static void ReadExactly(Stream& stream, uint8_t* buffer, uint32_t count) {
    if (!ReadFully(stream, buffer, count)) throw VmlException(kVmlReadFailure);
}

void ArchiveEngine::ReadSourcePiece(Stream& source, uint8_t* buffer, uint32_t count) {
    ReadExactly(source, buffer, count);
    runningCrc = crc.Update(buffer, count, runningCrc);
}

void ArchiveEngine::WriteLimited(Stream& stream, const void* buffer, uint32_t count) {
    uint32_t allowed = count;
    if (writeLimitForTesting - bytesWritten_ < count) {
        allowed = static_cast<uint32_t>(writeLimitForTesting - bytesWritten_);
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    uint32_t written = 0;
    while (written < allowed) {
        uint32_t n = stream.Write(bytes + written, allowed - written);
        if (n == 0) break;
        written += n;
    }
    bytesWritten_ += written;
    if (written < count) throw VmlException(kVmlWriteFailure);
}

void ArchiveEngine::WriteArchiveChunk(Stream& archive, uint8_t* buffer, uint32_t count) {
    if (cipherActive) cipher.Encrypt(buffer, count);
    WriteLimited(archive, buffer, count);
}

void ArchiveEngine::ReadArchiveChunk(Stream& archive, uint8_t* buffer, uint32_t count) {
    ReadExactly(archive, buffer, count);
    if (cipherActive) cipher.Decrypt(buffer, count);
}

void ArchiveEngine::WriteOutputChunk(Stream* output, const uint8_t* buffer, uint32_t count) {
    if (facts_.fileCrcs) runningCrc = crc.Update(buffer, count, runningCrc);
    if (output != nullptr) WriteLimited(*output, buffer, count);
}

void ArchiveEngine::WriteOutputChunkWithCrc(Stream* output, const uint8_t* buffer, uint32_t count,
                                            uint32_t chunkCrc) {
    if (facts_.fileCrcs) runningCrc = Crc32::Combine(runningCrc, chunkCrc, count);
    if (output != nullptr) WriteLimited(*output, buffer, count);
}

uint32_t ArchiveEngine::ReadOneBlock(Stream& archive, uint32_t* containerLength) {
    ArchiveSource source(*this, archive);
    const uint32_t length = codec_->ReadBlock(workBuffer2_.get(), source);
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
        WriteOutputChunk(output, workBuffer2_.get(), length);
        AddProgress(length);
        count -= length;
    }
}

void ArchiveEngine::CopyRaw(Stream& archive, Stream* output, uint64_t count) {
    while (count > 0) {
        const uint32_t length = count < kPieceSize ? static_cast<uint32_t>(count) : kPieceSize;
        ReadArchiveChunk(archive, workBuffer2_.get(), length);
        WriteOutputChunk(output, workBuffer2_.get(), length);
        AddProgress(length);
        count -= length;
    }
}

// The next block of the solid stream into work buffer 2, or, when it cannot
// be read, the span of unpacked bytes that is lost with it.
void ArchiveEngine::FetchSolidBlock(Stream& archive) {
    const uint64_t at = solidBlockAt_;
    uint32_t container = 0;
    try {
        solidFill = ReadOneBlock(archive, &container);
    } catch (const VmlException& e) {
        if (e.Code() != kVmlReadFailure) throw;
        solidFill = 0;
        SkipDamagedSolid(archive, at);
        return;
    }
    solidBlockAt_ = at + container;
    solidReadPos = 0;
    solidFetched_ += solidFill;
    AddProgress(solidFill);
}

// Delivers `take` bytes of the decoded block. An entry that met a damaged
// span keeps what it had before it and takes nothing more.
void ArchiveEngine::DeliverSolid(Stream* output, uint32_t take) {
    if (!entryDamaged_) {
        if (UsingPool()) {
            DeliverDecoded(output, pool_->pool.WaitOldest(), solidReadPos, take);
        } else {
            WriteOutputChunk(output, workBuffer2_.get() + solidReadPos, take);
        }
    }
    solidReadPos += take;
    solidFill -= take;
}

// Consumes up to `count` bytes of a damaged span; the entry they belong to
// is damaged.
uint64_t ArchiveEngine::TakeDamagedSolid(uint64_t count) {
    const uint64_t take = count < solidDamagedLeft_ ? count : solidDamagedLeft_;
    solidDamagedLeft_ -= take;
    entryDamaged_ = true;
    return take;
}

// The one loop over the solid stream, with one codec or on the pool: damaged
// spans are consumed, blocks fetched when the last one is used up, and the
// bytes delivered; on the pool the workers are kept busy after each delivery.
void ArchiveEngine::DecodeSolid(Stream& archive, Stream* output, uint64_t count) {
    try {
        while (count > 0) {
            if (solidDamagedLeft_ > 0) {
                count -= TakeDamagedSolid(count);
                continue;
            }
            if (solidFill == 0) {
                if (UsingPool()) {
                    FetchSolidBlockOnPool(archive);
                } else {
                    FetchSolidBlock(archive);
                }
                continue;
            }
            const uint32_t take = count < solidFill ? static_cast<uint32_t>(count) : solidFill;
            DeliverSolid(output, take);
            count -= take;
            if (UsingPool()) ReadAheadWhileWanted(archive);
        }
    } catch (...) {
        if (UsingPool()) DropReadAhead();
        throw;
    }
}
