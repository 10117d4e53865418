// ExtractAll: turns the opened archive's data area back into files and
// folders below outputFolder, with their times and attributes, checking each
// file's CRC and asking what to do with files that already exist. An entry
// whose name would land outside outputFolder is refused, one that cannot be
// written (its path taken by an earlier entry of the run or by something on
// disk, or refused by the system) fails alone: the rest goes on either way.
#include <cstdio>
#include <new>

#include "archive/archive_engine.h"
#include "archive/archive_output.h"
#include "archive/build_state.h"
#include "archive/entry_keys.h"
#include "archive/left_temporaries.h"
#include "archive/output_names.h"
#include "archive/safe_names.h"
#include "platform/create_failure.h"
#include "platform/file_info.h"
#include "platform/file_lock.h"
#include "platform/no_follow.h"
#include "platform/base_directory.h"
#include "platform/memory_stream.h"
#include "platform/file_attributes.h"
#include "platform/path_syntax.h"
#include "platform/paths.h"
#include "platform/stored_names.h"
#include "platform/vml_exception.h"

static bool IsFolderEntry(uint32_t attributes) { return (attributes & kAttributeDirectory) != 0; }

bool ArchiveEngine::IsChosen(size_t index) const {
    return entryChoice.size() != results_.entries.size() || entryChoice[index];
}

// One past the last chosen entry: where a solid stream stops decoding.
size_t ArchiveEngine::EndOfChoice() const {
    size_t end = results_.entries.size();
    while (end > 0 && !IsChosen(end - 1)) --end;
    return end;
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
    if (!reader_.Loaded() && !Open()) return false;
    if (!BuffersReady() && !AllocateWorkBuffers()) return false;
    ResetWriteCount();
    filePath_.clear();
    const size_t end = choiceEnd_ = EndOfChoice();
    // Solid archives decode everything before the last chosen entry.
    progressTotal = 0;
    uint64_t fileBlocks = 0;
    for (size_t i = 0; i < end; ++i) {
        if (!reader_.Facts().solid && !IsChosen(i)) continue;
        progressTotal += results_.entries[i].unpackedSize;
        fileBlocks += PiecesIn(results_.entries[i].unpackedSize);
    }
    progressDone = 0;
    results_.damagedEntries.clear();
    results_.unwrittenEntries.clear();
    results_.readFailureCount = 0;
    written_.reset(new OutputNameSet(RunningSystemRule()));
    leftTemporaries_.reset(new LeftTemporaries);
    // Without the output folder no entry can be written.
    if (!verifyOnly && !outputFolder.empty() && !CreateDirectoryChain(outputFolder)) {
        RaiseEvent(kEventFolderCreateFailed, outputFolder);
        return false;
    }
    try {
        const uint64_t dataAt = reader_.DataAt();
        if (!reader_.Archive().Seek(dataAt)) throw VmlException(kVmlReadFailure);
        solidStream_.Start(dataAt, SolidStreamLength(results_.entries));
        solidRecovery_.Forget();
        cipherActive = false;
        if (reader_.Facts().filesEncrypted) cipher.SetKey(StreamKey(key));
        PreparePool(reader_.Facts().filesCompressed, reader_.Facts().solid ? PiecesIn(progressTotal) : fileBlocks);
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
            ++results_.readFailureCount;
            RaiseEvent(kEventArchiveReadFailed, std::string());
        }
        return false;
    } catch (const std::bad_alloc&) {
        // Memory ran short for what the archive asked: it cannot be read.
        cipherActive = false;
        ++results_.readFailureCount;
        RaiseEvent(kEventArchiveReadFailed, std::string());
        return false;
    }
    cipherActive = false;
    if (!results_.unwrittenEntries.empty()) return false;
    for (const EntryDamage& damage : results_.damagedEntries) {
        if (damage.kind == kDamageUnreadable) return false;
    }
    return true;
}

// Solid archives decode and drop the bytes of an entry that is not written,
// so that the stream stays in step; per-file archives just move on.
void ArchiveEngine::SkipEntryData(size_t index) {
    if (!reader_.Facts().solid || IsFolderEntry(results_.entries[index].attributes)) return;
    cipherActive = reader_.Facts().filesEncrypted;
    solidStream_.entryDamaged = false;
    DecodeSolid(reader_.Archive(), nullptr, results_.entries[index].unpackedSize);
}

bool ArchiveEngine::RefuseEntry(size_t index, const std::string& reason) {
    RaiseEvent(kEventUnsafeEntryName, results_.entryNames[index], reason);
    SkipEntryData(index);
    return true;
}

// An entry that cannot be written: it is named with the cause, its data
// passed over, and the extraction goes on.
bool ArchiveEngine::FailEntry(size_t index, const std::string& outputPath, EntryFailureKind kind,
                              const std::string& why, bool dataTaken) {
    results_.entryFailure = kind;
    results_.unwrittenEntries.push_back(index);
    RaiseEvent(kEventEntryNotWritten, outputPath, why);
    if (!dataTaken) SkipEntryData(index);
    return true;
}

static EntryFailureKind FailureKindOf(CreateFailure failure) {
    switch (failure) {
    case kCreateNameTooLong: return kFailureNameTooLong;
    case kCreateNameInvalid: return kFailureNameInvalid;
    default: return kFailureRefused;
    }
}

static std::string CreateFailureText(CreateFailure failure, unsigned long systemError) {
    switch (failure) {
    case kCreateNameTooLong: return "the name is longer than this system allows";
    case kCreateNameInvalid: return "this system does not take the name";
    default: return "the system refused to create it (error " + std::to_string(systemError) + ")";
    }
}

// The first folder on the way to `folder`, below outputFolder, that is
// something other than a folder; empty when there is none.
std::string ArchiveEngine::FileInTheWay(const std::string& folder) const {
    size_t at = outputFolder.size();
    for (;;) {
        size_t next = at + 1;
        while (next < folder.size() && folder[next] != kPathSeparator) {
            const uint8_t byte = static_cast<uint8_t>(folder[next]);
            next += kPathSeparator == '\\' && IsLeadByte(byte) && next + 1 < folder.size() ? 2 : 1;
        }
        if (next > folder.size()) next = folder.size();
        const std::string step = folder.substr(0, next);
        const PathKind kind = GetPathKind(step);
        if (kind != kPathFolder && kind != kPathMissing) return step;
        if (kind == kPathMissing || next >= folder.size()) return std::string();
        at = next;
    }
}

// `path` (below outputFolder) relative to outputFolder.
std::string ArchiveEngine::BelowOutputFolder(const std::string& path) const {
    size_t at = outputFolder.size();
    while (at < path.size() && path[at] == kPathSeparator) ++at;
    return path.substr(at);
}

// Creates `folder` with every folder above it; on failure the entry fails
// with the cause. A full disk ends the extraction.
bool ArchiveEngine::CreateFolderFor(size_t index, const std::string& outputPath, const std::string& folder,
                                    bool* created) {
    *created = CreateDirectoryChain(folder) != 0;
    if (*created) return true;
    unsigned long systemError = 0;
    const CreateFailure failure = LastCreateFailure(folder, &systemError);
    if (failure == kCreateDiskFull) {
        filePath_ = folder;
        throw VmlException(kVmlWriteFailure);
    }
    const std::string inTheWay = FileInTheWay(folder);
    if (!inTheWay.empty()) {
        return FailEntry(index, outputPath, kFailureFileInTheWay,
                         "a file of the name '" + BelowOutputFolder(inTheWay) +
                             "' is already there, where a folder is needed");
    }
    return FailEntry(index, outputPath, FailureKindOf(failure),
                     "its folder cannot be created: " + CreateFailureText(failure, systemError));
}

static std::string ClashText(OutputNameSet::Clash clash, const std::string& other) {
    switch (clash) {
    case OutputNameSet::kClashSameFile:
        return "the entry '" + other + "' was already written to this file in this run";
    case OutputNameSet::kClashFolderIsFile:
        return "a folder of this name already exists (made for the entry '" + other + "')";
    case OutputNameSet::kClashFileIsFolder:
        return "the entry '" + other + "' was written as a file where this entry needs a folder";
    default: return std::string();
    }
}

// An entry that was not chosen: its data is passed over (decoded and dropped
// in a solid archive, not read at all in a per-file one).
void ArchiveEngine::PassOverEntry(size_t index, uint64_t* runningOffset) {
    if (!IsFolderEntry(results_.entries[index].attributes)) *runningOffset += results_.entries[index].storedSize;
    SkipEntryData(index);
}

void ArchiveEngine::DecodeEntryData(size_t index, uint64_t offset, Stream* output) {
    const EntryRecord& record = results_.entries[index];
    cipherActive = reader_.Facts().filesEncrypted;
    if (reader_.Facts().solid) {
        // The one keystream of the data area runs on.
        DecodeSolid(reader_.Archive(), output, record.unpackedSize);
        return;
    }
    // On the pool the blocks of the next entries are read ahead with a
    // keystream of their own.
    if (reader_.Facts().filesCompressed && UsingPool()) return DecodeEntryOnPool(index, offset, output);
    if (!reader_.Archive().Seek(reader_.DataAt() + offset)) {
        throw VmlException(kVmlReadFailure);
    }
    if (cipherActive) cipher.SetKey(EntryKey(key, results_.entryNames[index]));
    if (reader_.Facts().filesCompressed) {
        DecodeBlocks(reader_.Archive(), output, record.unpackedSize);
    } else {
        CopyRaw(reader_.Archive(), output, record.unpackedSize);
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
    const EntryRecord& record = results_.entries[index];
    const uint64_t progressAtStart = progressDone;
    runningCrc = 0;
    solidStream_.entryDamaged = false;
    try {
        DecodeEntryData(index, offset, output);
    } catch (const VmlException& e) {
        if (e.Code() != kVmlReadFailure) throw;
        solidStream_.entryDamaged = true;
    }
    EntryDamage damage;
    damage.index = index;
    if (solidStream_.entryDamaged) {
        solidStream_.entryDamaged = false;
        if (!reader_.Facts().solid) {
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
        results_.damagedEntries.push_back(damage);
        ++results_.readFailureCount;
        RaiseEvent(kEventArchiveReadFailed, outputPath);
        return kDamageUnreadable;
    }
    if (reader_.Facts().fileCrcs && runningCrc != record.crc) {
        damage.kind = kDamageCrcMismatch;
        results_.damagedEntries.push_back(damage);
        RaiseEvent(kEventFileCrcMismatch, outputPath);
        return kDamageCrcMismatch;
    }
    return -1;
}

bool ArchiveEngine::VerifyEntry(size_t index, uint64_t offset, const std::string& outputPath) {
    RaiseEvent(kEventExtractingEntry, outputPath);
    if (!IsFolderEntry(results_.entries[index].attributes) &&
        DecodeAndCheck(index, offset, verifyOutput, outputPath) == kDamageUnreadable) {
        return true;
    }
    RaiseEvent(kEventEntryExtracted, outputPath);
    return true;
}

bool ArchiveEngine::ExtractEntry(size_t index, uint64_t* runningOffset) {
    const EntryRecord& record = results_.entries[index];
    const std::string& stored = results_.entryNames[index];
    // Whatever happens to this entry, the next one's data starts behind it;
    // a folder entry has no data, whatever its record says.
    const uint64_t nextOffset =
        *runningOffset + (IsFolderEntry(record.attributes) ? 0 : record.storedSize);
    const uint64_t offset = *runningOffset;
    *runningOffset = nextOffset;

    std::string native;
    const std::string refusal = WhyNotExtracted(outputFolder, stored, &native);
    if (!refusal.empty()) return RefuseEntry(index, refusal);
    if (withoutFolders && !verifyOnly) {
        if (IsFolderEntry(record.attributes)) return true;
        native = native.substr(static_cast<size_t>(FindLastChar(native, kPathSeparator) + 1));
    }
    const std::string outputPath = JoinPath(outputFolder, native);
    if (verifyOnly) return VerifyEntry(index, offset, outputPath);
    const bool folderEntry = IsFolderEntry(record.attributes);
    std::string other;
    // Without folders, files of one name meet as existing files do.
    const OutputNameSet::Clash clash =
        withoutFolders ? OutputNameSet::kNoClash : written_->Check(stored, folderEntry, &other);
    if (clash == OutputNameSet::kClashInvalidName) {
        return FailEntry(index, outputPath, kFailureNameInvalid,
                         "its name is not valid in code page " + std::to_string(GetArchiveCodePage()));
    }
    if (clash != OutputNameSet::kNoClash) {
        const EntryFailureKind kind = clash == OutputNameSet::kClashSameFile       ? kFailureSameOutput
                                      : clash == OutputNameSet::kClashFolderIsFile ? kFailureFolderInTheWay
                                                                                   : kFailureFileInTheWay;
        return FailEntry(index, outputPath, kind, ClashText(clash, DisplayedStoredName(other)));
    }
    const int separator = FindLastChar(outputPath, kPathSeparator);
    if (separator > 0) {
        bool created = false;
        CreateFolderFor(index, outputPath, outputPath.substr(0, static_cast<size_t>(separator)), &created);
        if (!created) return true;
    }
    if (folderEntry) {
        RaiseEvent(kEventExtractingEntry, outputPath);
        bool created = false;
        CreateFolderFor(index, outputPath, outputPath, &created);
        if (!created) return true;
        written_->Add(stored, true, stored);
        SetPathAttributes(MakeFullPath(outputPath), record.attributes);
        folderTimes_.emplace_back(outputPath, record.lastWriteTime);
        RaiseEvent(kEventEntryExtracted, outputPath);
        return true;
    }

    RaiseEvent(kEventExtractingEntry, outputPath);
    runningCrc = 0;
    if (GetPathKind(outputPath) == kPathFolder) {
        return FailEntry(index, outputPath, kFailureFolderInTheWay, "a folder of this name already exists");
    }
    // An existing file is replaced only by a complete, intact one: the
    // entry is written under a temporary name beside it and moved over it
    // at the end (a link or a name sharing its data with another, a hard
    // link, is replaced then, never written through).
    bool existed = false;
    bool resetAttributes = false;
    if (PathExists(outputPath)) {
        const int answer = RaiseEvent(kEventOutputExists, outputPath);
        if (answer == kAnswerSkip) {
            SkipEntryData(index);
            return true;
        }
        if (answer == kAnswerStop) return false;
        existed = true;
        resetAttributes = answer == kAnswerOverwrite;
    }
    filePath_ = outputPath;
    const std::string temporary = TemporaryNameFor(outputPath);
    FileStream output;
    if (temporary.empty() || !output.Open(temporary, ModeCreate)) {
        unsigned long systemError = 0;
        const CreateFailure failure = LastCreateFailure(temporary.empty() ? outputPath : temporary, &systemError);
        if (failure == kCreateDiskFull) throw VmlException(kVmlWriteFailure);
        return FailEntry(index, outputPath, FailureKindOf(failure), CreateFailureText(failure, systemError));
    }
    // Its lock tells a later run that its writer still lives.
    LockOpenFile(output);
    written_->Add(stored, false, stored);
    int outcome = -1;
    try {
        outcome = DecodeAndCheck(index, offset, &output, outputPath);
    } catch (const VmlException&) {
        // Cancelled, a full disk: the unfinished file goes, an old one stays.
        output.Close();
        DiscardUnfinished(temporary);
        throw;
    }
    if (outcome != -1) {
        output.Close();
        // A damaged entry never replaces a file that was there. Where none
        // was, its damaged output stays under its name, without the entry's
        // time and attributes, which belong to the intact file: it must not
        // pass for the genuine one.
        if (existed || !ReplaceWithFinished(temporary, outputPath)) DiscardUnfinished(temporary);
        return true;
    }
    SetFileLastWriteTime(output, record.lastWriteTime);
    output.Close();
    if (resetAttributes) SetPathAttributes(MakeFullPath(outputPath), kAttributeNormal);
    if (!ReplaceWithFinished(temporary, outputPath)) {
        unsigned long systemError = 0;
        const CreateFailure failure = LastCreateFailure(outputPath, &systemError);
        DiscardUnfinished(temporary);
        // Its data has been decoded already.
        return FailEntry(index, outputPath, FailureKindOf(failure), CreateFailureText(failure, systemError), true);
    }
    SetPathAttributes(MakeFullPath(outputPath), record.attributes);
    for (const std::string& left : leftTemporaries_->RemoveUnfinishedCopiesOf(outputPath)) {
        RaiseEvent(kEventStaleTemporaryRemoved, left);
    }
    RaiseEvent(kEventEntryExtracted, outputPath);
    return true;
}

// The reader's side: positions its data area for one entry's content.
// `state` is the writer's record of this engine's archive. The decode
// state is set up as ExtractAll sets it, so that a damaged block is met the
// same way; here it ends the entry's content (ReadEntryContent).
void ArchiveEngine::BeginEntryContent(size_t index, PreviousArchive& state) {
    runningCrc = 0;
    solidStream_.entryDamaged = false;
    cipherActive = reader_.Facts().filesEncrypted;
    if (!reader_.Facts().solid) {
        const uint64_t position = reader_.DataAt() + state.offsets[index];
        if (!reader_.Archive().Seek(position)) throw VmlException(kVmlReadFailure);
        if (cipherActive) cipher.SetKey(EntryKey(key, results_.entryNames[index]));
        solidStream_.Start(position, results_.entries[index].unpackedSize);
        return;
    }
    if (!state.solidStarted) {
        // The one keystream of the data area runs from its first byte.
        const uint64_t dataAt = reader_.DataAt();
        if (!reader_.Archive().Seek(dataAt)) throw VmlException(kVmlReadFailure);
        if (cipherActive) cipher.SetKey(StreamKey(key));
        solidStream_.Start(dataAt, SolidStreamLength(results_.entries));
        state.solidStarted = true;
        state.solidNext = 0;
    }
    // Entries left out still take their place in the stream.
    for (; state.solidNext < index; ++state.solidNext) {
        if (!IsFolderEntry(results_.entries[state.solidNext].attributes)) {
            DecodeSolid(reader_.Archive(), nullptr, results_.entries[state.solidNext].unpackedSize);
        }
    }
    runningCrc = 0;
    solidStream_.entryDamaged = false;
}

void ArchiveEngine::ReadEntryContent(uint8_t* buffer, uint32_t count) {
    MemoryStream into;
    into.Attach(buffer, count);
    // Per-file blocks are taken apart like the solid stream: one decoded
    // block at a time, delivered in the pieces the writer asks for.
    if (reader_.Facts().solid || reader_.Facts().filesCompressed) {
        DecodeSolid(reader_.Archive(), &into, count);
    } else {
        CopyRaw(reader_.Archive(), &into, count);
    }
    // Unpacking goes on behind a damaged block; carrying an entry over never
    // does, since what it has would be coded again as sound.
    if (solidStream_.entryDamaged) throw VmlException(kVmlReadFailure);
}

bool ArchiveEngine::EndEntryContent(size_t index, PreviousArchive& state) {
    cipherActive = false;
    // A per-file block that runs past its entry belongs to a damaged archive.
    const bool intact = (reader_.Facts().solid || solidStream_.fill == 0) && (!reader_.Facts().fileCrcs || runningCrc == results_.entries[index].crc);
    if (reader_.Facts().solid) state.solidNext = index + 1;
    return intact;
}
