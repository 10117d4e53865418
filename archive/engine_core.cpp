/*
 * Carries bytes between streams and memory while keeping the cipher, the running CRC, the write
 * count and the progress in step. Source pieces are summed after they are read, output chunks
 * before they are written, and archive chunks bypass that CRC. Short transfers and cancellation
 * leave as exceptions, so callers get no status to test.
 */
#include "archive/engine_core.h"

#include "platform/stream.h"
#include "platform/stream_reading.h"
#include "platform/system_thread.h"
#include "platform/vml_exception.h"

void EngineCore::SetCallbacks(const EngineCallbacks& callbacks) {
    // Assigns only the base part, replacing every callback field at once, control included: a
    // field left null in the argument switches that one off.
    static_cast<EngineCallbacks&>(*this) = callbacks;
}

int EngineCore::RaiseEvent(uint32_t code, const std::string& text) {
    if (eventCallback == nullptr) return -1;
    return eventCallback(code, text, door_);
}

int EngineCore::RaiseEvent(uint32_t code, const std::string& text, const std::string& detail) {
    eventDetail_ = detail;
    const int answer = RaiseEvent(code, text);
    eventDetail_.clear();
    return answer;
}

void EngineCore::ReportProgress(uint64_t done) {
    if (progressCallback == nullptr) return;
    // The 64-bit counts travel as halves, low first: 0x100000002 is passed as 2, then 1.
    progressCallback(static_cast<uint32_t>(done), static_cast<uint32_t>(done >> 32),
                     static_cast<uint32_t>(progressTotal_), static_cast<uint32_t>(progressTotal_ >> 32),
                     door_);
}

void EngineCore::AdvanceProgress(uint64_t bytes) {
    progressDone_ += bytes;
    ReportProgress(progressDone_);
}

void EngineCore::AddProgress(uint64_t bytes) {
    AdvanceProgress(bytes);
    ObeyControl();
}

void EngineCore::RaiseProgressTo(uint64_t done) {
    // Keeps the count from going backwards; an equal value is not reported again either.
    if (done <= progressDone_) return;
    progressDone_ = done;
    ReportProgress(progressDone_);
}

void EngineCore::KeyCipher(const std::string& key) { cipher_.SetKey(key); }

void EngineCore::ObeyControl() {
    if (control == nullptr) return;
    for (;;) {
        const int request = control->load();
        if (request == kControlCancel) throw VmlException(kVmlCancelled);
        // Any value other than hold or cancel lets the work continue. Hold is polled every 10 ms,
        // so a cancel during it is noticed too.
        if (request != kControlHold) return;
        SleepMilliseconds(10);
    }
}

static void ReadExactly(Stream& stream, uint8_t* buffer, uint32_t count) {
    if (!ReadFully(stream, buffer, count)) throw VmlException(kVmlReadFailure);
}

void EngineCore::ReadSourcePiece(Stream& source, uint8_t* buffer, uint32_t count) {
    ReadExactly(source, buffer, count);
    runningCrc_ = crc_.Update(buffer, count, runningCrc_);
}

void EngineCore::WriteLimited(Stream& stream, const void* buffer, uint32_t count) {
    uint32_t allowed = count;
    // With a limit of 100 and 90 bytes written, a count of 30 is cut to 10; those 10 go out, then
    // the check below throws because 10 < 30.
    if (writeLimit_ - bytesWritten_ < count) allowed = static_cast<uint32_t>(writeLimit_ - bytesWritten_);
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

void EngineCore::WriteArchiveChunk(Stream& archive, uint8_t* buffer, uint32_t count) {
    // Encrypts in place, so the caller's buffer no longer holds the plain bytes afterwards.
    if (cipherActive_) cipher_.Encrypt(buffer, count);
    WriteLimited(archive, buffer, count);
}

void EngineCore::ReadArchiveChunk(Stream& archive, uint8_t* buffer, uint32_t count) {
    ReadExactly(archive, buffer, count);
    if (cipherActive_) cipher_.Decrypt(buffer, count);
}

void EngineCore::ReadArchiveChunkAsStored(Stream& archive, uint8_t* buffer, uint32_t count) {
    ReadExactly(archive, buffer, count);
}

void EngineCore::WriteOutputChunk(Stream* output, const uint8_t* buffer, uint32_t count) {
    runningCrc_ = crc_.Update(buffer, count, runningCrc_);
    if (output != nullptr) WriteLimited(*output, buffer, count);
}

void EngineCore::WriteOutputChunkWithCrc(Stream* output, const uint8_t* buffer, uint32_t count,
                                         uint32_t chunkCrc) {
    // Combining needs the chunk's length as well as its CRC, and chunks must arrive in output
    // order.
    runningCrc_ = Crc32::Combine(runningCrc_, chunkCrc, count);
    if (output != nullptr) WriteLimited(*output, buffer, count);
}
