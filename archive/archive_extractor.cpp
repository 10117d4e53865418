// ExtractAll: turns the opened archive's data area back into files and
// folders below outputFolder, with their times and attributes, checking each
// file's CRC and asking what to do with files that already exist. An entry
// whose name would land outside outputFolder is refused and the rest goes on.
#include <cstdio>
#include <new>

#include "archive/archive_engine.h"
#include "archive/entry_keys.h"
#include "archive/safe_names.h"
#include "platform/file_info.h"
#include "platform/no_follow.h"
#include "platform/paths.h"
#include "platform/stored_names.h"
#include "platform/vml_exception.h"

static bool IsFolderEntry(uint32_t attributes) { return (attributes & kAttributeDirectory) != 0; }

bool ArchiveEngine::IsChosen(size_t index) const {
    return entryChoice.size() != entries.size() || entryChoice[index];
}

// One past the last chosen entry: where a solid stream stops decoding.
size_t ArchiveEngine::EndOfChoice() const {
    size_t end = entries.size();
    while (end > 0 && !IsChosen(end - 1)) --end;
    return end;
}

static const char kOutsideReason[] = "its name would place it outside the output folder";

// Why an entry of this stored name is not written, or empty when it is;
// fills `native` with its relative path on disk when it is.
std::string ArchiveEngine::WhyNotExtracted(const std::string& stored, std::string* native) const {
    if (!IsCleanStoredName(stored)) return kOutsideReason;
    if (!StoredToNativeName(stored, native)) {
        return "its name is not valid in code page " + std::to_string(GetArchiveCodePage());
    }
    if (!IsCleanNativeName(*native)) return kOutsideReason;
    // Windows opens a device, not a file, for a reserved name in any folder.
    if (kPathSeparator == '\\') {
        const std::string why = WhyWindowsCannotCreate(stored);
        if (!why.empty()) return why;
    }
    if (PathCrossesLink(outputFolder, *native)) {
        return "a symbolic link or junction inside the output folder would lead it elsewhere";
    }
    return std::string();
}

// The unpacked bytes of the solid stream: every file entry's, in order.
static uint64_t SolidStreamLength(const std::vector<EntryRecord>& entries) {
    uint64_t total = 0;
    for (const EntryRecord& record : entries) {
        if (IsFolderEntry(record.attributes)) continue;
        // A hostile directory may claim more than 64 bits can count.
        total = UINT64_MAX - total < record.unpackedSize ? UINT64_MAX : total + record.unpackedSize;
    }
    return total;
}

void ArchiveEngine::SetFolderTimes() {
    for (const auto& folder : folderTimes_) SetFolderLastWriteTime(folder.first, folder.second);
    folderTimes_.clear();
}

bool ArchiveEngine::ExtractAll() {
    // However ExtractAll ends, the folders it made get their times.
    struct FolderTimesAtEnd {
        ArchiveEngine* engine;
        ~FolderTimesAtEnd() { engine->SetFolderTimes(); }
    } folderTimesAtEnd{this};
    folderTimes_.clear();
    if (!directoryLoaded && !Open()) return false;
    if (!buffersReady && !AllocateWorkBuffers()) return false;
    bytesWritten_ = 0;
    filePath_.clear();
    const size_t end = choiceEnd_ = EndOfChoice();
    // Solid archives decode everything before the last chosen entry.
    progressTotal = 0;
    uint64_t fileBlocks = 0;
    for (size_t i = 0; i < end; ++i) {
        if (!solid && !IsChosen(i)) continue;
        progressTotal += entries[i].unpackedSize;
        fileBlocks += PiecesIn(entries[i].unpackedSize);
    }
    progressDone = 0;
    damagedEntries.clear();
    readFailureCount = 0;
    try {
        const uint64_t dataAt = static_cast<uint64_t>(archiveStart) + dataStart;
        if (!archiveStream->Seek(dataAt)) throw VmlException(kVmlReadFailure);
        solidFill = 0;
        solidTotal_ = SolidStreamLength(entries);
        solidFetched_ = 0;
        solidBlockAt_ = dataAt;
        solidDamagedLeft_ = 0;
        resumeCipherAt_ = 0;
        cipherActive = false;
        if (encryptFiles != 0) cipher.SetKey(StreamKey(key));
        PreparePool(compressFiles, solid ? PiecesIn(progressTotal) : fileBlocks);
        BeginDecodingOnPool();
        uint64_t runningOffset = 0;
        for (size_t i = 0; i < end; ++i) {
            ObeyControl();
            if (!IsChosen(i)) {
                PassOverEntry(i, &runningOffset);
                continue;
            }
            if (!ExtractEntry(i, &runningOffset)) {
                cipherActive = false;
                return false;
            }
        }
    } catch (const VmlException& e) {
        cipherActive = false;
        if (e.Code() == kVmlCancelled) {
            RaiseEvent(kEventCancelled, std::string());
        } else if (e.Code() == kVmlWriteFailure) {
            RaiseEvent(kEventOutputWriteFailed, filePath_);
        } else {
            ++readFailureCount;
            RaiseEvent(kEventArchiveReadFailed, std::string());
        }
        return false;
    } catch (const std::bad_alloc&) {
        // Memory ran short for what the archive asked: it cannot be read.
        cipherActive = false;
        ++readFailureCount;
        RaiseEvent(kEventArchiveReadFailed, std::string());
        return false;
    }
    cipherActive = false;
    for (const EntryDamage& damage : damagedEntries) {
        if (damage.kind == kDamageUnreadable) return false;
    }
    return true;
}

// Solid archives decode and drop the bytes of an entry that is not written,
// so that the stream stays in step; per-file archives just move on.
void ArchiveEngine::SkipEntryData(size_t index) {
    if (!solid || IsFolderEntry(entries[index].attributes)) return;
    cipherActive = encryptFiles != 0;
    entryDamaged_ = false;
    DecodeSolid(*archiveStream, nullptr, entries[index].unpackedSize);
}

bool ArchiveEngine::RefuseEntry(size_t index, const std::string& reason) {
    RaiseEvent(kEventUnsafeEntryName, entryNames[index], reason);
    SkipEntryData(index);
    return true;
}

// An entry that was not chosen: its data is passed over (decoded and dropped
// in a solid archive, not read at all in a per-file one).
void ArchiveEngine::PassOverEntry(size_t index, uint64_t* runningOffset) {
    if (!IsFolderEntry(entries[index].attributes)) *runningOffset += entries[index].storedSize;
    SkipEntryData(index);
}

void ArchiveEngine::DecodeEntryData(size_t index, uint64_t offset, Stream* output) {
    const EntryRecord& record = entries[index];
    cipherActive = encryptFiles != 0;
    if (solid) {
        // The one keystream of the data area runs on.
        DecodeSolid(*archiveStream, output, record.unpackedSize);
        return;
    }
    // On the pool the blocks of the next entries are read ahead with a
    // keystream of their own.
    if (compressFiles && UsingPool()) return DecodeEntryOnPool(index, offset, output);
    if (!archiveStream->Seek(static_cast<uint64_t>(archiveStart) + dataStart + offset)) {
        throw VmlException(kVmlReadFailure);
    }
    if (cipherActive) cipher.SetKey(EntryKey(key, entryNames[index]));
    if (compressFiles) {
        DecodeBlocks(*archiveStream, output, record.unpackedSize);
    } else {
        CopyRaw(*archiveStream, output, record.unpackedSize);
    }
}

// Decodes a file entry's data into `output` (none: checked only) and checks
// its CRC. A read failure ends this entry only: in a per-file archive the
// next entry starts at its own offset, and the solid stream goes on behind
// the damaged block. The output keeps what was written before the damage.
// Gives kDamageUnreadable, kDamageCrcMismatch (both reported and listed in
// damagedEntries), or -1 when the entry is intact.
int ArchiveEngine::DecodeAndCheck(size_t index, uint64_t offset, Stream* output,
                                  const std::string& outputPath) {
    const EntryRecord& record = entries[index];
    const uint64_t progressAtStart = progressDone;
    runningCrc = 0;
    entryDamaged_ = false;
    try {
        DecodeEntryData(index, offset, output);
    } catch (const VmlException& e) {
        if (e.Code() != kVmlReadFailure) throw;
        entryDamaged_ = true;
    }
    EntryDamage damage;
    damage.index = index;
    if (entryDamaged_) {
        entryDamaged_ = false;
        if (!solid) {
            // What the entry did not deliver still counts as done.
            const uint64_t done = UINT64_MAX - progressAtStart < record.unpackedSize
                                      ? UINT64_MAX
                                      : progressAtStart + record.unpackedSize;
            if (done > progressDone) {
                progressDone = done;
                ReportProgress(progressDone);
            }
        }
        damage.kind = kDamageUnreadable;
        damagedEntries.push_back(damage);
        ++readFailureCount;
        RaiseEvent(kEventArchiveReadFailed, outputPath);
        return kDamageUnreadable;
    }
    if (checkFileCrc && runningCrc != record.crc) {
        damage.kind = kDamageCrcMismatch;
        damagedEntries.push_back(damage);
        RaiseEvent(kEventFileCrcMismatch, outputPath);
        return kDamageCrcMismatch;
    }
    return -1;
}

bool ArchiveEngine::VerifyEntry(size_t index, uint64_t offset, const std::string& outputPath) {
    RaiseEvent(kEventExtractingEntry, outputPath);
    if (!IsFolderEntry(entries[index].attributes) &&
        DecodeAndCheck(index, offset, verifyOutput, outputPath) == kDamageUnreadable) {
        return true;
    }
    RaiseEvent(kEventEntryExtracted, outputPath);
    return true;
}

bool ArchiveEngine::ExtractEntry(size_t index, uint64_t* runningOffset) {
    const EntryRecord& record = entries[index];
    const std::string& stored = entryNames[index];
    // Whatever happens to this entry, the next one's data starts behind it;
    // a folder entry has no data, whatever its record says.
    const uint64_t nextOffset =
        *runningOffset + (IsFolderEntry(record.attributes) ? 0 : record.storedSize);
    const uint64_t offset = *runningOffset;
    *runningOffset = nextOffset;

    std::string native;
    const std::string refusal = WhyNotExtracted(stored, &native);
    if (!refusal.empty()) return RefuseEntry(index, refusal);
    if (withoutFolders && !verifyOnly) {
        if (IsFolderEntry(record.attributes)) return true;
        native = native.substr(static_cast<size_t>(FindLastChar(native, kPathSeparator) + 1));
    }
    const std::string outputPath = JoinPath(outputFolder, native);
    if (verifyOnly) return VerifyEntry(index, offset, outputPath);
    const int separator = FindLastChar(outputPath, kPathSeparator);
    if (separator > 0) {
        const std::string parent = outputPath.substr(0, static_cast<size_t>(separator));
        if (!CreateDirectoryChain(parent)) {
            RaiseEvent(kEventFolderCreateFailed, parent);
            return false;
        }
    }
    if (IsFolderEntry(record.attributes)) {
        RaiseEvent(kEventExtractingEntry, outputPath);
        if (!CreateDirectoryChain(outputPath)) {
            RaiseEvent(kEventFolderCreateFailed, outputPath);
            return false;
        }
        SetPathAttributes(MakeFullPath(outputPath), record.attributes);
        folderTimes_.emplace_back(outputPath, record.lastWriteTime);
        RaiseEvent(kEventEntryExtracted, outputPath);
        return true;
    }

    RaiseEvent(kEventExtractingEntry, outputPath);
    runningCrc = 0;
    if (PathExists(outputPath)) {
        const int answer = RaiseEvent(kEventOutputExists, outputPath);
        if (answer == kAnswerSkip) {
            SkipEntryData(index);
            return true;
        }
        if (answer == kAnswerStop) return false;
        if (answer == kAnswerOverwrite) SetPathAttributes(MakeFullPath(outputPath), kAttributeNormal);
        // The entry replaces the file rather than writing into it: a link to
        // a file that no check could see, or a name sharing its data with
        // another (a hard link), is removed, never written through.
        RemoveFile(outputPath);
    }
    filePath_ = outputPath;
    FileStream output;
    if (!output.Open(outputPath, ModeCreate)) throw VmlException(kVmlWriteFailure);
    int outcome = -1;
    try {
        outcome = DecodeAndCheck(index, offset, &output, outputPath);
    } catch (const VmlException& e) {
        // A cancelled extraction keeps the files it finished, not this one.
        if (e.Code() == kVmlCancelled) {
            output.Close();
            std::remove(MakeFullPath(outputPath).c_str());
        }
        throw;
    }
    if (outcome == kDamageUnreadable) {
        // Its partial output stays as it is, without the entry's time and
        // attributes, which belong to the whole file.
        output.Close();
        return true;
    }
    SetFileLastWriteTime(output, record.lastWriteTime);
    output.Close();
    SetPathAttributes(MakeFullPath(outputPath), record.attributes);
    RaiseEvent(kEventEntryExtracted, outputPath);
    return true;
}
