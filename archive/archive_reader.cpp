// Open: finds the directory of the current layout ("ZRKX" lead record and
// "ZRK3" header block) or of the two legacy layouts ("ZRK0", "ZRK1"),
// decrypts and checks it, decodes it when compressed and loads the entries.
// Nothing read from the file is trusted for sizes or positions.
#include <cstring>

#include "archive/archive_engine.h"
#include "crypto/format_constants.h"
#include "platform/memory_stream.h"
#include "platform/paths.h"
#include "platform/vml_exception.h"

// Reads exactly `count` bytes; false when the file has fewer.
static bool ReadFully(Stream& stream, uint8_t* buffer, size_t count) {
    size_t got = 0;
    while (got < count) {
        const size_t left = count - got;
        const uint32_t ask = left < 0x100000 ? static_cast<uint32_t>(left) : 0x100000;
        const uint32_t n = stream.Read(buffer + got, ask);
        if (n == 0) return false;
        got += n;
    }
    return true;
}

void ArchiveEngine::Close() {
    if (archiveStream) {
        archiveStream->Close();
        archiveStream.reset();
    }
    entryNames.clear();
    entries.clear();
    directoryLoaded = false;
}

bool ArchiveEngine::Open() {
    directoryLoaded = false;
    keyError = false;
    headerCrcError = false;
    entryCount = 0;
    cipherActive = false;
    Close();
    archiveStream.reset(new FileStream);
    if (!archiveStream->Open(archivePath, ModeRead)) {
        archiveStream.reset();
        return false;
    }
    const uint64_t fileSize = archiveStream->GetSize();
    uint8_t head[16];
    if (!archiveStream->Seek(archiveStart) || !ReadFully(*archiveStream, head, 16)) return false;
    DirectoryMagic magic = ClassifyMagic(head);
    if (magic == kMagicNone) return false;
    uint64_t position = archiveStart;
    const bool afterLead = magic == kMagicLead;
    if (afterLead) {
        const LeadRecord lead = ReadLeadRecord(head);
        if (lead.reserved != 0) {
            RaiseEvent(kEventUnknownFormat, std::string());
            return false;
        }
        position = archiveStart + lead.headerOffset;
        if (position < lead.headerOffset) return false;  // wrapped: no such position
    }
    if (!archiveStream->Seek(position) || !ReadFully(*archiveStream, head, 16)) return false;
    magic = ClassifyMagic(head);
    switch (magic) {
    case kMagicNone:
        return false;
    case kMagicCurrent:
        return ReadCurrentDirectory(position, fileSize);
    case kMagicLegacyPerFile:
        solid = false;
        return ReadLegacyDirectory(position, fileSize, afterLead);
    case kMagicLegacySolid:
        solid = true;
        return ReadLegacyDirectory(position, fileSize, afterLead);
    default:
        // Another lead record, or an unknown fourth byte.
        if (RaiseEvent(kEventUnknownFormat, std::string()) != 0) return false;
        return ReadLegacyDirectory(position, fileSize, afterLead);
    }
}

bool ArchiveEngine::DecryptAndCheck(uint8_t* bytes, size_t length, size_t checkWordOffset) {
    if (encryptHeader == 0) {
        keyError = true;
        if (RaiseEvent(kEventKeyMissing, std::string()) != 0) return false;
    }
    cipher.SetKey(BaseKey() + kHeaderSuffix);
    cipher.Decrypt(bytes, length);
    if (GetU32(bytes + checkWordOffset) != 0) {
        keyError = true;
        if (RaiseEvent(kEventWrongKey, std::string()) != 0) return false;
    }
    return true;
}

// Memory as the codec's archive: exact reads or code 5.
class MemoryBlockSource : public BlockSource {
public:
    MemoryBlockSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    void ReadExact(void* buffer, uint32_t count) override {
        if (size_ - position_ < count) throw VmlException(kVmlReadFailure);
        std::memcpy(buffer, data_ + position_, count);
        position_ += count;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

void ArchiveEngine::DecodeDirectoryBody(const uint8_t* blocks, size_t available,
                                        uint64_t plainLength, std::vector<uint8_t>& plain) {
    const bool temporaryBuffers = !buffersReady;
    if (temporaryBuffers && !AllocateWorkBuffers()) throw VmlException(kVmlReadFailure);
    progressTotal = 0;
    try {
        MemoryBlockSource source(blocks, available);
        plain.clear();
        // The plain form grows with the blocks actually decoded, so a length
        // field that promises more than the blocks hold costs no memory.
        while (plain.size() < plainLength) {
            const uint32_t length = codec_->ReadBlock(workBuffer2_.get(), source);
            if (length == 0 || length > kMaxBlockLength || length > plainLength - plain.size()) {
                throw VmlException(kVmlReadFailure);
            }
            plain.insert(plain.end(), workBuffer2_.get(), workBuffer2_.get() + length);
            // Progress only: the owner's control applies to Build and
            // ExtractAll, never to Open.
            progressDone += length;
            ReportProgress(progressDone);
        }
    } catch (...) {
        if (temporaryBuffers) FreeWorkBuffers();
        throw;
    }
    if (temporaryBuffers) FreeWorkBuffers();
}

bool ArchiveEngine::LoadEntries(const uint8_t* body, size_t size, uint32_t count, bool legacy) {
    const uint64_t recordBytes = static_cast<uint64_t>(count) * kEntryRecordSize;
    // Every entry needs its record and at least one length byte of its name.
    if (recordBytes > size || size - recordBytes < count) return false;
    entryNames.clear();
    entries.clear();
    entryNames.reserve(count);
    entries.reserve(count);
    totalUnpacked = 0;
    size_t position = static_cast<size_t>(recordBytes);
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        const bool fits = legacy ? ReadLegacyName(body, size, &position, &name)
                                 : ReadStoredName(body, size, &position, &name);
        if (!fits) {
            entryNames.clear();
            entries.clear();
            return false;
        }
        EntryRecord record;
        if (legacy) {
            uint32_t flags = 0;
            record = ReadLegacyRecord(body + static_cast<size_t>(i) * kLegacyRecordSize, &flags);
            if (flags & kLegacyCompressed) compressFiles = true;
            if (flags & kLegacyCrc) checkFileCrc = true;
            if (flags & kLegacyEncrypted) encryptFiles = 1;
        } else {
            record = ReadEntryRecord(body + static_cast<size_t>(i) * kEntryRecordSize);
        }
        entryNames.push_back(name);
        entries.push_back(record);
        totalUnpacked += record.unpackedSize;
    }
    entryCount = static_cast<int>(count);
    directoryLoaded = true;
    return true;
}

bool ArchiveEngine::ReadCurrentDirectory(uint64_t position, uint64_t fileSize) {
    uint8_t fixed[kHeaderFixedSize];
    if (!archiveStream->Seek(position) || !ReadFully(*archiveStream, fixed, kHeaderFixedSize)) {
        return false;
    }
    const HeaderBlock header = ReadHeaderFixed(fixed);
    solid = (header.flags & kHeaderSolid) != 0;
    compressFiles = (header.flags & kHeaderFilesCompressed) != 0;
    encryptFiles = (header.flags & kHeaderFilesEncrypted) != 0 ? 1 : 0;
    checkFileCrc = true;
    dataStart = kLeadRecordSize;
    if (header.length < kHeaderFixedSize || header.length > fileSize) return false;
    if (header.length > SIZE_MAX) return false;
    std::vector<uint8_t> block(static_cast<size_t>(header.length));
    std::memcpy(block.data(), fixed, kHeaderFixedSize);
    if (!ReadFully(*archiveStream, block.data() + kHeaderFixedSize, block.size() - kHeaderFixedSize)) {
        return false;
    }
    if ((header.flags & kHeaderEncrypted) != 0 &&
        !DecryptAndCheck(block.data() + 16, block.size() - 16, 0)) {
        return false;
    }
    const uint32_t storedCrc = GetU32(block.data() + 20);
    PutU32(block.data() + 20, 0);
    if (crc.Compute(block.data(), block.size()) != storedCrc) {
        headerCrcError = true;
        if (RaiseEvent(kEventHeaderCrcMismatch, std::string()) != 0) return false;
    }
    const uint32_t count = static_cast<uint32_t>(GetU64(block.data() + 24));
    const uint8_t* body = block.data() + kHeaderFixedSize;
    const size_t bodySize = block.size() - kHeaderFixedSize;
    if ((header.flags & kHeaderBodyCompressed) == 0) return LoadEntries(body, bodySize, count, false);
    if (bodySize < 8) return false;
    const uint32_t plainLength = static_cast<uint32_t>(GetU64(body));
    std::vector<uint8_t> plain;
    DecodeDirectoryBody(body + 8, bodySize - 8, plainLength, plain);
    return LoadEntries(plain.data(), plain.size(), count, false);
}

bool ArchiveEngine::ReadLegacyDirectory(uint64_t position, uint64_t fileSize, bool afterLead) {
    uint8_t fixed[kLegacyHeaderFixedSize];
    if (!archiveStream->Seek(position) ||
        !ReadFully(*archiveStream, fixed, kLegacyHeaderFixedSize)) {
        return false;
    }
    const uint32_t flags = GetU32(fixed + 4);
    const uint32_t count = GetU32(fixed + 8);
    const uint32_t headerLength = GetU32(fixed + 12);
    if (headerLength < kLegacyHeaderFixedSize || headerLength > fileSize) return false;
    dataStart = afterLead ? kLeadRecordSize : headerLength;
    std::vector<uint8_t> body(headerLength - kLegacyHeaderFixedSize);
    if (!ReadFully(*archiveStream, body.data(), body.size())) return false;
    if (flags & kLegacyEncrypted) {
        if (body.size() < 8 || !DecryptAndCheck(body.data(), body.size(), body.size() - 8)) {
            return false;
        }
    }
    if (flags & kLegacyCrc) {
        if (body.size() < 4) return false;
        const uint32_t stored = GetU32(body.data() + body.size() - 4);
        const uint32_t computed =
            crc.Update(body.data(), body.size() - 4, crc.Compute(fixed, kLegacyHeaderFixedSize));
        if (computed != stored) {
            headerCrcError = true;
            if (RaiseEvent(kEventHeaderCrcMismatch, std::string()) != 0) return false;
        }
    }
    compressFiles = false;
    checkFileCrc = false;
    encryptFiles = 0;
    if ((flags & kLegacyCompressed) == 0) return LoadEntries(body.data(), body.size(), count, true);
    if (body.size() < 4) return false;
    std::vector<uint8_t> plain;
    DecodeDirectoryBody(body.data() + 4, body.size() - 4, GetU32(body.data()), plain);
    return LoadEntries(plain.data(), plain.size(), count, true);
}

bool ArchiveEngine::AnyEntryExists() {
    if (!directoryLoaded && !Open()) return false;
    for (const std::string& stored : entryNames) {
        // Entries extraction refuses (a device name on Windows among them)
        // meet nothing on disk.
        std::string native;
        if (!WhyNotExtracted(stored, &native).empty()) continue;
        if (PathExists(JoinPath(outputFolder, native))) return true;
    }
    return false;
}
