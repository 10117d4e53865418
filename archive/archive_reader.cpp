// The reader: finds the directory of the current layout ("ZRKX" lead record and
// "ZRK3" header block) or of the two legacy layouts ("ZRK0", "ZRK1"),
// decrypts and checks it, decodes it when compressed and loads the entries.
// Nothing read from the file is trusted for sizes or positions.
#include <cstring>
#include <new>
#include <stdexcept>

#include "archive/archive_reader.h"

#include "archive/archive_lock.h"
#include "archive/archive_output.h"
#include "archive/directory_parser.h"
#include "archive/engine_core.h"
#include "archive/engine_events.h"
#include "archive/engine_options.h"
#include "archive/engine_results.h"
#include "archive/engine_workspace.h"
#include "archive/entry_keys.h"
#include "archive/safe_names.h"
#include "crypto/format_constants.h"
#include "platform/file_info.h"
#include "platform/memory_stream.h"
#include "platform/paths.h"
#include "platform/stream_reading.h"
#include "platform/vml_exception.h"

// Appends `count` bytes from the stream to `out`, growing it piece by piece
// as the bytes arrive, so a length that claims more than the file holds
// costs no more memory than the file gives. False on a short read.
static bool AppendFromStream(Stream& stream, std::vector<uint8_t>& out, uint64_t count) {
    const uint32_t kPiece = 0x100000;
    while (count > 0) {
        const uint32_t piece = count < kPiece ? static_cast<uint32_t>(count) : kPiece;
        const size_t at = out.size();
        out.resize(at + piece);
        if (!ReadFully(stream, out.data() + at, piece)) return false;
        count -= piece;
    }
    return true;
}

// The most bytes a directory of `count` entries can need: its fixed part,
// a record and the longest name for every entry, and `extra` bytes of
// lengths, check words and CRCs.
static uint64_t LargestDirectory(uint32_t count, uint32_t fixed, uint32_t record, uint32_t longestName,
                                 uint32_t extra) {
    return fixed + extra + static_cast<uint64_t>(count) * (record + longestName);
}

// Longest stored names a reader accepts, with their length fields (a u16,
// or one or two bytes in the legacy form).
const uint32_t kLongestStoredName = 2 + kLongestEntryName;
const uint32_t kLongestLegacyName = 2 + kLongestEntryName;

// Whether `plainSize` bytes can hold `count` entries: each needs its record
// and at least one length byte of its name.
static bool RoomForEntries(uint64_t plainSize, uint32_t count) {
    const uint64_t recordBytes = static_cast<uint64_t>(count) * kEntryRecordSize;
    return recordBytes <= plainSize && plainSize - recordBytes >= count;
}

ArchiveReader::ArchiveReader(const EngineOptions& options, EngineCore& core, EngineWorkspace& workspace,
                             EngineResults& results)
    : options_(options), core_(core), workspace_(workspace), results_(results) {}

void ArchiveReader::Close() {
    if (archiveStream_) {
        archiveStream_->Close();
        archiveStream_.reset();
    }
    DropEntries();
    directoryLoaded_ = false;
}

void ArchiveReader::DropEntries() {
    results_.entryNames.clear();
    results_.entries.clear();
}

uint64_t ArchiveReader::DataAt() const { return static_cast<uint64_t>(options_.archiveStart) + results_.dataStart; }

bool ArchiveReader::Open() {
    try {
        return OpenDirectory();
    } catch (const std::bad_alloc&) {
        // More memory than the machine gives for what the archive claims:
        // it cannot be read.
    } catch (const std::length_error&) {
    }
    Close();
    return false;
}

// Nothing at archivePath may mean a replacement that was cut off after the
// old archive was moved aside; it is put back when no writer is at work.
bool ArchiveReader::RestoreMissingArchive() {
    if (GetPathKind(options_.archivePath) != kPathMissing) return false;
    ArchiveWriterLock lock;
    if (lock.TryTake(options_.archivePath) != kLockTaken) return false;
    return RestoreAsideArchive(core_, options_.archivePath);
}

bool ArchiveReader::OpenDirectory() {
    directoryLoaded_ = false;
    results_.keyError = false;
    results_.headerCrcError = false;
    core_.StopCipher();
    facts_ = ArchiveFacts();
    Close();
    archiveStream_.reset(new FileStream);
    if (!archiveStream_->Open(options_.archivePath, ModeRead) &&
        (!RestoreMissingArchive() || !archiveStream_->Open(options_.archivePath, ModeRead))) {
        archiveStream_.reset();
        return false;
    }
    const uint64_t fileSize = archiveStream_->GetSize();
    uint8_t head[16];
    if (!archiveStream_->Seek(options_.archiveStart) || !ReadFully(*archiveStream_, head, 16)) return false;
    DirectoryMagic magic = ClassifyMagic(head);
    if (magic == kMagicNone) return false;
    uint64_t position = options_.archiveStart;
    const bool afterLead = magic == kMagicLead;
    if (afterLead) {
        const LeadRecord lead = ReadLeadRecord(head);
        if (lead.reserved != 0) {
            core_.RaiseEvent(kEventUnknownFormat, std::string());
            return false;
        }
        position = options_.archiveStart + lead.headerOffset;
        if (position < lead.headerOffset) return false;  // wrapped: no such position
    }
    if (!archiveStream_->Seek(position) || !ReadFully(*archiveStream_, head, 16)) return false;
    magic = ClassifyMagic(head);
    switch (magic) {
    case kMagicNone:
        return false;
    case kMagicCurrent:
        return ReadCurrentDirectory(position, fileSize);
    case kMagicLegacyPerFile:
        facts_.solid = false;
        return ReadLegacyDirectory(position, fileSize, afterLead);
    case kMagicLegacySolid:
        facts_.solid = true;
        return ReadLegacyDirectory(position, fileSize, afterLead);
    default:
        // Another lead record, or an unknown fourth byte.
        if (core_.RaiseEvent(kEventUnknownFormat, std::string()) != 0) return false;
        return ReadLegacyDirectory(position, fileSize, afterLead);
    }
}

bool ArchiveReader::DecryptAndCheck(uint8_t* bytes, size_t length, size_t checkWordOffset) {
    if (options_.encryptHeader == 0) {
        results_.keyError = true;
        if (core_.RaiseEvent(kEventKeyMissing, std::string()) != 0) return false;
    }
    core_.KeyCipher(DirectoryKey(options_.key));
    core_.DecryptBytes(bytes, length);
    if (GetU32(bytes + checkWordOffset) != 0) {
        results_.keyError = true;
        if (core_.RaiseEvent(kEventWrongKey, std::string()) != 0) return false;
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

// Decodes the compressed body block by block and hands each block to the
// parser; stops once it has every entry. False when the plain form ends
// before that or cannot be a directory; a damaged block raises code 5.
bool ArchiveReader::DecodeDirectoryBody(const uint8_t* blocks, size_t available, uint64_t plainLength,
                                        DirectoryParser& parser) {
    // An engine without work buffers has them for this decoding only.
    const bool temporaryBuffers = !workspace_.Ready();
    if (temporaryBuffers && !workspace_.Allocate()) throw VmlException(kVmlReadFailure);
    core_.SetProgressTotal(0);
    bool parsed = true;
    try {
        MemoryBlockSource source(blocks, available);
        uint64_t decoded = 0;
        while (parsed && !parser.Complete() && decoded < plainLength) {
            const uint32_t length = workspace_.Codec().ReadBlock(workspace_.Buffer2(), source);
            if (length == 0 || length > kMaxBlockLength || length > plainLength - decoded) {
                throw VmlException(kVmlReadFailure);
            }
            decoded += length;
            parsed = parser.Feed(workspace_.Buffer2(), length, decoded == plainLength);
            // Progress only: the owner's control applies to Build and
            // ExtractAll, never to Open.
            core_.AdvanceProgress(length);
        }
    } catch (...) {
        if (temporaryBuffers) workspace_.Free();
        throw;
    }
    if (temporaryBuffers) workspace_.Free();
    return parsed && parser.Complete();
}

// The entries of a plain body of `size` bytes.
bool ArchiveReader::LoadEntries(const uint8_t* body, size_t size, uint32_t count, bool legacy) {
    if (!RoomForEntries(size, count)) return false;
    DirectoryParser parser(count, legacy, results_.entryNames, results_.entries);
    if (!parser.Feed(body, size, true)) {
        DropEntries();
        return false;
    }
    TakeParsedEntries(parser, legacy);
    return true;
}

// The entries of a compressed body: the blocks at blocks[0..available)
// that decode to `plainLength` bytes.
bool ArchiveReader::DecodeEntries(const uint8_t* blocks, size_t available, uint64_t plainLength,
                                  uint32_t count, bool legacy) {
    if (!RoomForEntries(plainLength, count)) return false;
    DirectoryParser parser(count, legacy, results_.entryNames, results_.entries);
    bool parsed = false;
    try {
        parsed = DecodeDirectoryBody(blocks, available, plainLength, parser);
    } catch (...) {
        DropEntries();
        throw;
    }
    if (!parsed) {
        DropEntries();
        return false;
    }
    TakeParsedEntries(parser, legacy);
    return true;
}

void ArchiveReader::TakeParsedEntries(const DirectoryParser& parser, bool legacy) {
    if (legacy) {
        const uint32_t flags = parser.LegacyFlags();
        if (flags & kLegacyCompressed) facts_.filesCompressed = true;
        if (flags & kLegacyCrc) facts_.fileCrcs = true;
        if (flags & kLegacyEncrypted) facts_.filesEncrypted = true;
    }
    facts_.totalUnpacked = 0;
    for (const EntryRecord& record : results_.entries) facts_.totalUnpacked += record.unpackedSize;
    directoryLoaded_ = true;
}

bool ArchiveReader::ReadCurrentDirectory(uint64_t position, uint64_t fileSize) {
    uint8_t fixed[kHeaderFixedSize];
    if (!archiveStream_->Seek(position) || !ReadFully(*archiveStream_, fixed, kHeaderFixedSize)) {
        return false;
    }
    const HeaderBlock header = ReadHeaderFixed(fixed);
    facts_.solid = (header.flags & kHeaderSolid) != 0;
    facts_.filesCompressed = (header.flags & kHeaderFilesCompressed) != 0;
    facts_.filesEncrypted = (header.flags & kHeaderFilesEncrypted) != 0;
    facts_.fileCrcs = true;
    results_.dataStart = kLeadRecordSize;
    dataEnd_ = position;
    const uint32_t claimedCount = static_cast<uint32_t>(GetU64(fixed + 24));
    // The block must fit in the file behind its position, and in what a
    // directory of its entry count can need (a compressed body is smaller
    // than the plain one, plus its 8-byte length).
    if (header.length < kHeaderFixedSize || position > fileSize || header.length > fileSize - position ||
        header.length > LargestDirectory(claimedCount, kHeaderFixedSize, kEntryRecordSize,
                                         kLongestStoredName, 8)) {
        return false;
    }
    if (header.length > SIZE_MAX) return false;
    std::vector<uint8_t> block(fixed, fixed + kHeaderFixedSize);
    if (!AppendFromStream(*archiveStream_, block, header.length - kHeaderFixedSize)) return false;
    if ((header.flags & kHeaderEncrypted) != 0 &&
        !DecryptAndCheck(block.data() + 16, block.size() - 16, 0)) {
        return false;
    }
    const uint32_t storedCrc = GetU32(block.data() + 20);
    PutU32(block.data() + 20, 0);
    if (core_.Crc().Compute(block.data(), block.size()) != storedCrc) {
        results_.headerCrcError = true;
        if (core_.RaiseEvent(kEventHeaderCrcMismatch, std::string()) != 0) return false;
    }
    const uint32_t count = static_cast<uint32_t>(GetU64(block.data() + 24));
    const uint8_t* body = block.data() + kHeaderFixedSize;
    const size_t bodySize = block.size() - kHeaderFixedSize;
    if ((header.flags & kHeaderBodyCompressed) == 0) return LoadEntries(body, bodySize, count, false);
    if (bodySize < 8) return false;
    const uint32_t plainLength = static_cast<uint32_t>(GetU64(body));
    if (plainLength > LargestDirectory(count, 0, kEntryRecordSize, kLongestStoredName, 0)) return false;
    return DecodeEntries(body + 8, bodySize - 8, plainLength, count, false);
}

bool ArchiveReader::ReadLegacyDirectory(uint64_t position, uint64_t fileSize, bool afterLead) {
    uint8_t fixed[kLegacyHeaderFixedSize];
    if (!archiveStream_->Seek(position) ||
        !ReadFully(*archiveStream_, fixed, kLegacyHeaderFixedSize)) {
        return false;
    }
    const uint32_t flags = GetU32(fixed + 4);
    const uint32_t count = GetU32(fixed + 8);
    const uint32_t headerLength = GetU32(fixed + 12);
    // Behind the body: a check word and a CRC; in front of it, the plain
    // length of a compressed body.
    if (headerLength < kLegacyHeaderFixedSize || position > fileSize ||
        headerLength > fileSize - position ||
        headerLength > LargestDirectory(count, kLegacyHeaderFixedSize, kLegacyRecordSize,
                                        kLongestLegacyName, 16)) {
        return false;
    }
    results_.dataStart = afterLead ? kLeadRecordSize : headerLength;
    dataEnd_ = afterLead ? position : fileSize;
    std::vector<uint8_t> body;
    if (!AppendFromStream(*archiveStream_, body, headerLength - kLegacyHeaderFixedSize)) return false;
    if (flags & kLegacyEncrypted) {
        if (body.size() < 8 || !DecryptAndCheck(body.data(), body.size(), body.size() - 8)) {
            return false;
        }
    }
    if (flags & kLegacyCrc) {
        if (body.size() < 4) return false;
        const uint32_t stored = GetU32(body.data() + body.size() - 4);
        const uint32_t computed =
            core_.Crc().Update(body.data(), body.size() - 4, core_.Crc().Compute(fixed, kLegacyHeaderFixedSize));
        if (computed != stored) {
            results_.headerCrcError = true;
            if (core_.RaiseEvent(kEventHeaderCrcMismatch, std::string()) != 0) return false;
        }
    }
    facts_.filesCompressed = false;
    facts_.fileCrcs = false;
    facts_.filesEncrypted = false;
    if ((flags & kLegacyCompressed) == 0) return LoadEntries(body.data(), body.size(), count, true);
    if (body.size() < 4) return false;
    const uint32_t plainLength = GetU32(body.data());
    if (plainLength > LargestDirectory(count, 0, kLegacyRecordSize, kLongestLegacyName, 16)) return false;
    return DecodeEntries(body.data() + 4, body.size() - 4, plainLength, count, true);
}

bool ArchiveReader::AnyEntryExists() {
    if (!directoryLoaded_ && !Open()) return false;
    for (const std::string& stored : results_.entryNames) {
        // Entries extraction refuses (a device name on Windows among them)
        // meet nothing on disk.
        std::string native;
        if (!WhyNotExtracted(options_.outputFolder, stored, &native).empty()) continue;
        if (PathExists(JoinPath(options_.outputFolder, native))) return true;
    }
    return false;
}

void ArchiveReader::BeginStoredFront() {
    if (!archiveStream_->Seek(0)) throw VmlException(kVmlReadFailure);
    core_.StopCipher();
}

void ArchiveReader::BeginStoredEntry(size_t index, uint64_t offset) {
    if (!archiveStream_->Seek(DataAt() + offset)) {
        throw VmlException(kVmlReadFailure);
    }
    // Per-file keystreams start afresh with each entry, so the stored bytes
    // are the same at any place in the archive; only a change of key makes
    // them differ.
    core_.SetCipherActive(facts_.filesEncrypted);
    if (core_.CipherActive()) core_.KeyCipher(EntryKey(options_.key, results_.entryNames[index]));
}

void ArchiveReader::ReadStored(uint8_t* buffer, uint32_t count) {
    core_.ReadArchiveChunk(*archiveStream_, buffer, count);
}

void ArchiveReader::EndStored() { core_.StopCipher(); }
