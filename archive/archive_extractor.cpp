// ExtractAll: turns the opened archive's data area back into files and
// folders below outputFolder, with their times and attributes, checking each
// file's CRC and asking what to do with files that already exist. An entry
// whose name would land outside outputFolder is refused and the rest goes on.
#include <cstdio>

#include "archive/archive_engine.h"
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

bool ArchiveEngine::ExtractAll() {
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
    try {
        if (!archiveStream->Seek(static_cast<uint64_t>(archiveStart) + dataStart)) {
            throw VmlException(kVmlReadFailure);
        }
        solidFill = 0;
        cipherActive = false;
        if (encryptFiles != 0) cipher.SetKey(BaseKey());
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
            RaiseEvent(kEventArchiveReadFailed, std::string());
        }
        return false;
    }
    cipherActive = false;
    return true;
}

// Solid archives decode and drop the bytes of an entry that is not written,
// so that the stream stays in step; per-file archives just move on.
void ArchiveEngine::SkipEntryData(size_t index) {
    if (!solid || IsFolderEntry(entries[index].attributes)) return;
    cipherActive = encryptFiles != 0;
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
    if (cipherActive) cipher.SetKey(BaseKey() + entryNames[index]);
    if (compressFiles) {
        DecodeBlocks(*archiveStream, output, record.unpackedSize);
    } else {
        CopyRaw(*archiveStream, output, record.unpackedSize);
    }
}

bool ArchiveEngine::VerifyEntry(size_t index, uint64_t offset, const std::string& outputPath) {
    RaiseEvent(kEventExtractingEntry, outputPath);
    if (!IsFolderEntry(entries[index].attributes)) {
        runningCrc = 0;
        DecodeEntryData(index, offset, verifyOutput);
        if (checkFileCrc && runningCrc != entries[index].crc) {
            RaiseEvent(kEventFileCrcMismatch, outputPath);
        }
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
    try {
        DecodeEntryData(index, offset, &output);
    } catch (const VmlException& e) {
        // A cancelled extraction keeps the files it finished, not this one.
        if (e.Code() == kVmlCancelled) {
            output.Close();
            std::remove(MakeFullPath(outputPath).c_str());
        }
        throw;
    }
    if (checkFileCrc && runningCrc != record.crc) RaiseEvent(kEventFileCrcMismatch, outputPath);
    SetFileLastWriteTime(output, record.lastWriteTime);
    output.Close();
    SetPathAttributes(MakeFullPath(outputPath), record.attributes);
    RaiseEvent(kEventEntryExtracted, outputPath);
    return true;
}
