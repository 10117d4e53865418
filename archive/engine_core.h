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

    // Progress: `done` of ProgressTotal().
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

    // Archive chunks as they are stored, whatever the cipher: a read ahead
    // decrypts them with a keystream of its own.
    void ReadArchiveChunkAsStored(Stream& archive, uint8_t* buffer, uint32_t count);

    // The cipher: archive chunks go through it while it is active. Keying
    // starts its keystream afresh; activating alone goes on where it stood.
    void KeyCipher(const std::string& key);
    void StartCipher(const std::string& key) { KeyCipher(key); cipherActive_ = true; }
    void SetCipherActive(bool active) { cipherActive_ = active; }
    void StopCipher() { cipherActive_ = false; }
    bool CipherActive() const { return cipherActive_; }
    // The keystream archive chunks go through now; null while inactive.
    KeystreamCipher* ActiveCipher() { return cipherActive_ ? &cipher_ : nullptr; }
    // Bytes that are no chunk (the directory) through the cipher as keyed.
    void EncryptBytes(uint8_t* bytes, size_t count) { cipher_.Encrypt(bytes, count); }
    void DecryptBytes(uint8_t* bytes, size_t count) { cipher_.Decrypt(bytes, count); }
    // Puts back a keystream where it stood earlier (a saved copy).
    void RestoreCipher(const KeystreamCipher& saved) { cipher_ = saved; }

    // The running CRC of the entry being read or written: source pieces and
    // output chunks join it from StartEntryCrc on.
    void StartEntryCrc() { runningCrc_ = 0; }
    uint32_t EntryCrc() const { return runningCrc_; }
    const Crc32& Crc() const { return crc_; }

    // The operation's progress: `done` of ProgressTotal().
    void StartProgress(uint64_t total) { progressTotal_ = total; progressDone_ = 0; }
    void SetProgressTotal(uint64_t total) { progressTotal_ = total; }
    uint64_t ProgressTotal() const { return progressTotal_; }
    uint64_t ProgressDone() const { return progressDone_; }
    // `bytes` more done and reported, without obeying the control.
    void AdvanceProgress(uint64_t bytes);
    // Done becomes `done` when that is more, and is reported.
    void RaiseProgressTo(uint64_t done);
    // Reports `partial` more than done without counting it (a block under way).
    void ReportPartialProgress(uint64_t partial) { ReportProgress(progressDone_ + partial); }

private:
    KeystreamCipher cipher_;
    bool cipherActive_ = false;
    Crc32 crc_;
    uint32_t runningCrc_ = 0;
    uint64_t progressTotal_ = 0;
    uint64_t progressDone_ = 0;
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
        bytesRead_ += count;
    }
    uint32_t BytesRead() const { return bytesRead_; }

private:
    uint32_t bytesRead_ = 0;
    EngineCore& core_;
    Stream& archive_;
};

// Progress inside a block: done so far plus the block's own progress.
class CoreBlockProgress : public BlockProgressSink {
public:
    explicit CoreBlockProgress(EngineCore& core) : core_(core) {}
    void OnBlockProgress(uint64_t blockProgress) override {
        core_.ReportPartialProgress(blockProgress);
    }

private:
    EngineCore& core_;
};
