// The small core every engine operation stands on: chunk input and output
// (through the cipher and the running CRC, within the write limit of the
// tests), events and progress through the owner's callbacks, and the
// owner's control. The engine's reader, extractor and writer work through
// it; it knows nothing of the archive's layout.
//
// Failures unwind as VmlException: code 5 a short read, code 6 a short
// write, kVmlCancelled when the control asks for it.
#pragma once

#include <cstdint>
#include <string>

#include "archive/engine_options.h"
#include "codec/block_codec.h"
#include "crypto/crc32.h"
#include "crypto/keystream_cipher.h"

class ArchiveEngine;
class Stream;

class EngineCore : protected EngineCallbacks {
public:
    // `door` is what the callbacks are given.
    explicit EngineCore(ArchiveEngine& door) : door_(&door) {}

    void SetCallbacks(const EngineCallbacks& callbacks);
    const EngineCallbacks& Callbacks() const { return *this; }
    // The caller's data of the callbacks (EngineCallbacks::context).
    void* Context() const { return context; }
    // Every stream written takes at most this many bytes in all, as a full
    // disk would (a test hook); counted from the last ResetWriteCount.
    void SetWriteLimit(uint64_t limit) { writeLimit_ = limit; }

    // The event callback's answer; -1 when none is set. With `detail`,
    // EventDetail() gives it while the event is raised (empty otherwise).
    int RaiseEvent(uint32_t code, const std::string& text);
    int RaiseEvent(uint32_t code, const std::string& text, const std::string& detail);
    const std::string& EventDetail() const { return eventDetail_; }

    // Progress: `done` of progressTotal.
    void ReportProgress(uint64_t done);
    // `bytes` more done; then the control is obeyed. Every piece a build
    // writes and every block an extraction delivers ends here.
    void AddProgress(uint64_t bytes);
    // Waits while the control says hold; throws kVmlCancelled on cancel.
    void ObeyControl();

    // Chunk input and output (all at most 1 MiB per call). Source pieces
    // and output chunks join the running CRC; archive chunks go through the
    // cipher while it is active.
    void ReadSourcePiece(Stream& source, uint8_t* buffer, uint32_t count);
    void WriteArchiveChunk(Stream& archive, uint8_t* buffer, uint32_t count);
    void ReadArchiveChunk(Stream& archive, uint8_t* buffer, uint32_t count);
    // `output` null drops the bytes (their CRC is still taken).
    void WriteOutputChunk(Stream* output, const uint8_t* buffer, uint32_t count);
    // The same, with the CRC-32 of the bytes already taken (by a worker).
    void WriteOutputChunkWithCrc(Stream* output, const uint8_t* buffer, uint32_t count, uint32_t chunkCrc);
    void WriteLimited(Stream& stream, const void* buffer, uint32_t count);
    void ResetWriteCount() { bytesWritten_ = 0; }

    // The cipher and whether archive chunks go through it, the CRC of the
    // entry being read or written, and the progress of the operation.
    KeystreamCipher cipher;
    bool cipherActive = false;
    Crc32 crc;
    uint32_t runningCrc = 0;
    uint64_t progressTotal = 0;
    uint64_t progressDone = 0;

private:
    ArchiveEngine* door_;
    std::string eventDetail_;
    uint64_t writeLimit_ = UINT64_MAX;
    uint64_t bytesWritten_ = 0;
};

// The codec's view of the archive: raw archive reads through the core's
// chunk input, decrypted while its cipher is active; counts what it read.
class CoreArchiveSource : public BlockSource {
public:
    CoreArchiveSource(EngineCore& core, Stream& archive) : core_(core), archive_(archive) {}
    void ReadExact(void* buffer, uint32_t count) override {
        core_.ReadArchiveChunk(archive_, static_cast<uint8_t*>(buffer), count);
        bytesRead += count;
    }
    uint32_t bytesRead = 0;

private:
    EngineCore& core_;
    Stream& archive_;
};

// Progress inside a block: done = progressDone + the block's own progress.
class CoreBlockProgress : public BlockProgressSink {
public:
    explicit CoreBlockProgress(EngineCore& core) : core_(core) {}
    void OnBlockProgress(uint64_t blockProgress) override {
        core_.ReportProgress(core_.progressDone + blockProgress);
    }

private:
    EngineCore& core_;
};
