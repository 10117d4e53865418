// The extractor: ExtractAll turns the opened archive's data area back into files and
// folders below outputFolder, with their times and attributes, checking each
// file's CRC and asking what to do with files that already exist. An entry
// whose name would land outside outputFolder is refused, one that cannot be
// written (its path taken by an earlier entry of the run or by something on
// disk, or refused by the system) fails alone: the rest goes on either way.
#include <cstdio>
#include <new>

#include "archive/archive_extractor.h"

#include "archive/engine_events.h"
#include "archive/archive_output.h"
#include "archive/archive_reader.h"
#include "archive/engine_core.h"
#include "archive/engine_options.h"
#include "archive/engine_workspace.h"
#include "archive/entry_choice.h"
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

ArchiveExtractor::ArchiveExtractor(const EngineOptions& options, EngineCore& core, EngineWorkspace& workspace,
                                   EngineResults& results, ArchiveReader& reader)
    : options_(options),
      core_(core),
      workspace_(workspace),
      results_(results),
      reader_(reader),
      decoder_(options, core, workspace, results, reader, solid_) {}

ArchiveExtractor::~ArchiveExtractor() {}

bool ArchiveExtractor::IsChosen(size_t index) const {
    return IsEntryChosen(entryChoice_, results_.entries.size(), index);
}

// One past the last chosen entry: where a solid stream stops decoding.
size_t ArchiveExtractor::EndOfChoice() const {
    size_t end = results_.entries.size();
    while (end > 0 && !IsChosen(end - 1)) --end;
    return end;
}

// The unpacked bytes of the solid stream: every file entry's, in order.
static uint64_t SolidStreamLength(const std::vector<EntryRecord>& entries) {
    uint64_t total = 0;
    for (const EntryRecord& record : entries) {
        if (IsFolderAttributes(record.attributes)) continue;
        // A hostile directory may claim more than 64 bits can count.
        total = UINT64_MAX - total < record.unpackedSize ? UINT64_MAX : total + record.unpackedSize;
    }
    return total;
}

void ArchiveExtractor::SetFolderTimes() {
    for (const auto& folder : folderTimes_) SetFolderLastWriteTime(folder.first, folder.second);
    folderTimes_.clear();
}

bool ArchiveExtractor::ExtractAll() {
    // However ExtractAll ends, the folders it made get their times.
    struct FolderTimesAtEnd {
        ArchiveExtractor* extractor;
        ~FolderTimesAtEnd() { extractor->SetFolderTimes(); }
    } folderTimesAtEnd{this};
    folderTimes_.clear();
    if (!reader_.Loaded() && !reader_.Open()) return false;
    if (!workspace_.Ready() && !workspace_.Allocate()) return false;
    core_.ResetWriteCount();
    filePath_.clear();
    const size_t end = choiceEnd_ = EndOfChoice();
    // Solid archives decode everything before the last chosen entry.
    uint64_t total = 0;
    uint64_t fileBlocks = 0;
    for (size_t i = 0; i < end; ++i) {
        if (!reader_.Facts().solid && !IsChosen(i)) continue;
        total += results_.entries[i].unpackedSize;
        fileBlocks += PiecesIn(results_.entries[i].unpackedSize);
    }
    core_.StartProgress(total);
    results_.damagedEntries.clear();
    results_.unwrittenEntries.clear();
    results_.readFailureCount = 0;
    written_.reset(new OutputNameSet(RunningSystemRule()));
    leftTemporaries_.reset(new LeftTemporaries);
    // Without the output folder no entry can be written.
    if (!options_.verifyOnly && !options_.outputFolder.empty() && !CreateDirectoryChain(options_.outputFolder)) {
        core_.RaiseEvent(kEventFolderCreateFailed, options_.outputFolder);
        return false;
    }
    try {
        const uint64_t dataAt = reader_.DataAt();
        if (!reader_.Archive().Seek(dataAt)) throw VmlException(kVmlReadFailure);
        solid_.Start(dataAt, SolidStreamLength(results_.entries));
        // The content reads of an update begin the stream again after it.
        contentStarted_ = false;
        solidRecovery_.Forget();
        core_.StopCipher();
        if (reader_.Facts().filesEncrypted) core_.KeyCipher(StreamKey(options_.key));
        workspace_.PreparePool(reader_.Facts().filesCompressed,
                               reader_.Facts().solid ? PiecesIn(core_.ProgressTotal()) : fileBlocks, options_.workerCount);
        decoder_.Begin(entryChoice_, choiceEnd_);
        uint64_t runningOffset = 0;
        for (size_t i = 0; i < end; ++i) {
            core_.ObeyControl();
            if (!IsChosen(i)) {
                PassOverEntry(i, &runningOffset);
                continue;
            }
            if (!ExtractEntry(i, &runningOffset)) {
                core_.StopCipher();
                return false;
            }
        }
    } catch (const VmlException& e) {
        core_.StopCipher();
        if (e.Code() == kVmlCancelled) {
            core_.RaiseEvent(kEventCancelled, std::string());
        } else if (e.Code() == kVmlWriteFailure) {
            core_.RaiseEvent(kEventOutputWriteFailed, filePath_);
        } else {
            ++results_.readFailureCount;
            core_.RaiseEvent(kEventArchiveReadFailed, std::string());
        }
        return false;
    } catch (const std::bad_alloc&) {
        // Memory ran short for what the archive asked: it cannot be read.
        core_.StopCipher();
        ++results_.readFailureCount;
        core_.RaiseEvent(kEventArchiveReadFailed, std::string());
        return false;
    }
    core_.StopCipher();
    if (!results_.unwrittenEntries.empty()) return false;
    for (const EntryDamage& damage : results_.damagedEntries) {
        if (damage.kind == kDamageUnreadable) return false;
    }
    return true;
}

// Solid archives decode and drop the bytes of an entry that is not written,
// so that the stream stays in step; per-file archives just move on.
void ArchiveExtractor::SkipEntryData(size_t index) {
    if (!reader_.Facts().solid || IsFolderAttributes(results_.entries[index].attributes)) return;
    core_.SetCipherActive(reader_.Facts().filesEncrypted);
    solid_.entryDamaged = false;
    DecodeSolid(reader_.Archive(), nullptr, results_.entries[index].unpackedSize);
}

bool ArchiveExtractor::RefuseEntry(size_t index, const std::string& reason) {
    core_.RaiseEvent(kEventUnsafeEntryName, results_.entryNames[index], reason);
    SkipEntryData(index);
    return true;
}

// An entry that cannot be written: it is named with the cause, its data
// passed over, and the extraction goes on.
bool ArchiveExtractor::FailEntry(size_t index, const std::string& outputPath, EntryFailureKind kind,
                              const std::string& why, bool dataTaken) {
    results_.entryFailure = kind;
    results_.unwrittenEntries.push_back(index);
    core_.RaiseEvent(kEventEntryNotWritten, outputPath, why);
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
std::string ArchiveExtractor::FileInTheWay(const std::string& folder) const {
    size_t at = options_.outputFolder.size();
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
std::string ArchiveExtractor::BelowOutputFolder(const std::string& path) const {
    size_t at = options_.outputFolder.size();
    while (at < path.size() && path[at] == kPathSeparator) ++at;
    return path.substr(at);
}

// Creates `folder` with every folder above it; on failure the entry fails
// with the cause. A full disk ends the extraction.
bool ArchiveExtractor::CreateFolderFor(size_t index, const std::string& outputPath, const std::string& folder,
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
void ArchiveExtractor::PassOverEntry(size_t index, uint64_t* runningOffset) {
    if (!IsFolderAttributes(results_.entries[index].attributes)) *runningOffset += results_.entries[index].storedSize;
    SkipEntryData(index);
}

void ArchiveExtractor::DecodeEntryData(size_t index, uint64_t offset, Stream* output) {
    const EntryRecord& record = results_.entries[index];
    core_.SetCipherActive(reader_.Facts().filesEncrypted);
    if (reader_.Facts().solid) {
        // The one keystream of the data area runs on.
        DecodeSolid(reader_.Archive(), output, record.unpackedSize);
        return;
    }
    // On the pool the blocks of the next entries are read ahead with a
    // keystream of their own.
    if (reader_.Facts().filesCompressed && decoder_.Active()) return decoder_.DecodeEntry(index, offset, output);
    if (!reader_.Archive().Seek(reader_.DataAt() + offset)) {
        throw VmlException(kVmlReadFailure);
    }
    if (core_.CipherActive()) core_.KeyCipher(EntryKey(options_.key, results_.entryNames[index]));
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
int ArchiveExtractor::DecodeAndCheck(size_t index, uint64_t offset, Stream* output,
                                  const std::string& outputPath) {
    const EntryRecord& record = results_.entries[index];
    const uint64_t progressAtStart = core_.ProgressDone();
    core_.StartEntryCrc();
    solid_.entryDamaged = false;
    try {
        DecodeEntryData(index, offset, output);
    } catch (const VmlException& e) {
        if (e.Code() != kVmlReadFailure) throw;
        solid_.entryDamaged = true;
    }
    EntryDamage damage;
    damage.index = index;
    if (solid_.entryDamaged) {
        solid_.entryDamaged = false;
        if (!reader_.Facts().solid) {
            // What the entry did not deliver still counts as done.
            const uint64_t done = UINT64_MAX - progressAtStart < record.unpackedSize
                                      ? UINT64_MAX
                                      : progressAtStart + record.unpackedSize;
            core_.RaiseProgressTo(done);
        }
        damage.kind = kDamageUnreadable;
        results_.damagedEntries.push_back(damage);
        ++results_.readFailureCount;
        core_.RaiseEvent(kEventArchiveReadFailed, outputPath);
        return kDamageUnreadable;
    }
    if (reader_.Facts().fileCrcs && core_.EntryCrc() != record.crc) {
        damage.kind = kDamageCrcMismatch;
        results_.damagedEntries.push_back(damage);
        core_.RaiseEvent(kEventFileCrcMismatch, outputPath);
        return kDamageCrcMismatch;
    }
    return -1;
}

bool ArchiveExtractor::VerifyEntry(size_t index, uint64_t offset, const std::string& outputPath) {
    handlingFolder_ = IsFolderAttributes(results_.entries[index].attributes);
    core_.RaiseEvent(kEventExtractingEntry, outputPath);
    if (!IsFolderAttributes(results_.entries[index].attributes) &&
        DecodeAndCheck(index, offset, options_.verifyOutput, outputPath) == kDamageUnreadable) {
        return true;
    }
    core_.RaiseEvent(kEventEntryExtracted, outputPath);
    return true;
}

bool ArchiveExtractor::ExtractEntry(size_t index, uint64_t* runningOffset) {
    const EntryRecord& record = results_.entries[index];
    const std::string& stored = results_.entryNames[index];
    // Whatever happens to this entry, the next one's data starts behind it;
    // a folder entry has no data, whatever its record says.
    const uint64_t nextOffset =
        *runningOffset + (IsFolderAttributes(record.attributes) ? 0 : record.storedSize);
    const uint64_t offset = *runningOffset;
    *runningOffset = nextOffset;

    std::string native;
    // What the look for links saw along the path tells what is there: the
    // path is not looked up again.
    PathBelow below;
    const std::string refusal = WhyNotExtracted(options_.outputFolder, stored, &native, &below);
    if (!refusal.empty()) return RefuseEntry(index, refusal);
    if (options_.withoutFolders && !options_.verifyOnly) {
        if (IsFolderAttributes(record.attributes)) return true;
        native = native.substr(static_cast<size_t>(FindLastChar(native, kPathSeparator) + 1));
    }
    const std::string outputPath = JoinPath(options_.outputFolder, native);
    if (options_.verifyOnly) return VerifyEntry(index, offset, outputPath);
    const bool folderEntry = IsFolderAttributes(record.attributes);
    handlingFolder_ = folderEntry;
    std::string other;
    // Without folders, files of one name meet as existing files do.
    const OutputNameSet::Clash clash =
        options_.withoutFolders ? OutputNameSet::kNoClash : written_->Check(stored, folderEntry, &other);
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
    // Without folders the file lands elsewhere than the path that was looked at.
    const bool belowKnown = !options_.withoutFolders;
    const int separator = FindLastChar(outputPath, kPathSeparator);
    if (separator > 0 && !(belowKnown && below.folderSeen)) {
        bool created = false;
        CreateFolderFor(index, outputPath, outputPath.substr(0, static_cast<size_t>(separator)), &created);
        if (!created) return true;
    }
    if (folderEntry) {
        core_.RaiseEvent(kEventExtractingEntry, outputPath);
        bool created = belowKnown && below.lastIsFolder;
        if (!created) CreateFolderFor(index, outputPath, outputPath, &created);
        if (!created) return true;
        written_->Add(stored, true, stored);
        SetPathAttributes(MakeFullPath(outputPath), record.attributes);
        folderTimes_.emplace_back(outputPath, record.lastWriteTime);
        core_.RaiseEvent(kEventEntryExtracted, outputPath);
        return true;
    }

    core_.RaiseEvent(kEventExtractingEntry, outputPath);
    core_.StartEntryCrc();
    if (belowKnown ? below.lastIsFolder : GetPathKind(outputPath) == kPathFolder) {
        return FailEntry(index, outputPath, kFailureFolderInTheWay, "a folder of this name already exists");
    }
    // An existing file is replaced only by a complete, intact one: the
    // entry is written under a temporary name beside it and moved over it
    // at the end (a link or a name sharing its data with another, a hard
    // link, is replaced then, never written through).
    bool existed = false;
    bool resetAttributes = false;
    if (belowKnown ? below.lastExists : PathExists(outputPath)) {
        const int answer = core_.RaiseEvent(kEventOutputExists, outputPath);
        if (answer == kAnswerSkip) {
            SkipEntryData(index);
            return true;
        }
        if (answer == kAnswerStop) return false;
        existed = true;
        resetAttributes = answer == kAnswerOverwrite;
    }
    filePath_ = outputPath;
    std::string temporary;
    FileStream output;
    if (!CreateTemporaryFor(outputPath, &output, &temporary)) {
        unsigned long systemError = 0;
        const CreateFailure failure = LastCreateFailure(temporary, &systemError);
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
        core_.RaiseEvent(kEventStaleTemporaryRemoved, left);
    }
    core_.RaiseEvent(kEventEntryExtracted, outputPath);
    return true;
}

// The decode loops: per-file blocks, raw copies and the solid stream.

uint32_t ArchiveExtractor::ReadOneBlock(Stream& archive, uint32_t* containerLength) {
    CoreArchiveSource source(core_, archive);
    const uint32_t length = workspace_.Codec().ReadBlock(workspace_.Buffer2(), source);
    // 0 is a foreign tag; no writer makes a block of more than 1 MiB.
    if (length == 0 || length > kMaxBlockLength) throw VmlException(kVmlReadFailure);
    if (containerLength != nullptr) *containerLength = source.BytesRead();
    return length;
}

void ArchiveExtractor::DecodeBlocks(Stream& archive, Stream* output, uint64_t count) {
    while (count > 0) {
        const uint32_t length = ReadOneBlock(archive);
        // A block that runs past the entry's size belongs to a damaged archive.
        if (length > count) throw VmlException(kVmlReadFailure);
        core_.WriteOutputChunk(output, workspace_.Buffer2(), length);
        core_.AddProgress(length);
        count -= length;
    }
}

void ArchiveExtractor::CopyRaw(Stream& archive, Stream* output, uint64_t count) {
    while (count > 0) {
        const uint32_t length = count < kPieceSize ? static_cast<uint32_t>(count) : kPieceSize;
        core_.ReadArchiveChunk(archive, workspace_.Buffer2(), length);
        core_.WriteOutputChunk(output, workspace_.Buffer2(), length);
        core_.AddProgress(length);
        count -= length;
    }
}

// The next block of the solid stream into work buffer 2, or, when it cannot
// be read, the span of unpacked bytes that is lost with it.
void ArchiveExtractor::FetchSolidBlock(Stream& archive) {
    const uint64_t at = solid_.blockAt;
    uint32_t container = 0;
    try {
        solid_.fill = ReadOneBlock(archive, &container);
    } catch (const VmlException& e) {
        if (e.Code() != kVmlReadFailure) throw;
        solid_.fill = 0;
        SkipDamagedSolid(archive, at);
        return;
    }
    solid_.blockAt = at + container;
    solid_.readPos = 0;
    solid_.fetched += solid_.fill;
    core_.AddProgress(solid_.fill);
}

// The block at `failedAt` could not be read: the bytes up to the next good
// block become a damaged span, and reading goes on there (with the keystream
// of that position). When no good block follows, the rest of the stream is
// damaged.
void ArchiveExtractor::SkipDamagedSolid(Stream& archive, uint64_t failedAt) {
    SolidSearch search;
    search.dataStart = reader_.DataAt();
    search.dataEnd = reader_.DataEnd();
    search.pieceSize = kPieceSize;
    search.encrypted = reader_.Facts().filesEncrypted;
    if (search.encrypted) search.key = options_.key;
    search.total = solid_.total;
    search.fetched = solid_.fetched;
    SolidResume resume;
    if (!solidRecovery_.FindResume(reader_.Archive(), search, failedAt, &resume)) {
        // Nothing more can be read: every byte still asked for is lost.
        const uint64_t lost = solid_.total > solid_.fetched ? solid_.total - solid_.fetched : 0;
        solid_.damagedLeft = UINT64_MAX;
        solid_.fetched = solid_.total;
        solid_.blockAt = reader_.DataEnd();
        core_.AddProgress(lost);
        return;
    }
    solid_.damagedLeft = resume.unpackedAt - solid_.fetched;
    solid_.fetched = resume.unpackedAt;
    solid_.blockAt = resume.at;
    if (!archive.Seek(resume.at)) throw VmlException(kVmlReadFailure);
    if (resume.keyed) core_.RestoreCipher(resume.cipher);
    core_.AddProgress(solid_.damagedLeft);
}

// As FetchSolidBlock, with the block decoded on the pool.
void ArchiveExtractor::FetchSolidBlockOnPool(Stream& archive) {
    uint64_t failedAt = 0;
    if (decoder_.FetchSolidBlock(archive, &failedAt)) return;
    SkipDamagedSolid(archive, failedAt);
    decoder_.ResumeSolid();
}

// Delivers `take` bytes of the decoded block. An entry that met a damaged
// span keeps what it had before it and takes nothing more.
void ArchiveExtractor::DeliverSolid(Stream* output, uint32_t take) {
    if (!solid_.entryDamaged) {
        if (decoder_.Active()) {
            decoder_.DeliverHeld(output, take);
        } else {
            core_.WriteOutputChunk(output, workspace_.Buffer2() + solid_.readPos, take);
        }
    }
    solid_.readPos += take;
    solid_.fill -= take;
}

// Consumes up to `count` bytes of a damaged span; the entry they belong to
// is damaged.
uint64_t ArchiveExtractor::TakeDamagedSolid(uint64_t count) {
    const uint64_t take = count < solid_.damagedLeft ? count : solid_.damagedLeft;
    solid_.damagedLeft -= take;
    solid_.entryDamaged = true;
    return take;
}

// The one loop over the solid stream, with one codec or on the pool: damaged
// spans are consumed, blocks fetched when the last one is used up, and the
// bytes delivered; on the pool the workers are kept busy after each delivery.
void ArchiveExtractor::DecodeSolid(Stream& archive, Stream* output, uint64_t count) {
    try {
        while (count > 0) {
            if (solid_.damagedLeft > 0) {
                count -= TakeDamagedSolid(count);
                continue;
            }
            if (solid_.fill == 0) {
                if (decoder_.Active()) {
                    FetchSolidBlockOnPool(archive);
                } else {
                    FetchSolidBlock(archive);
                }
                continue;
            }
            const uint32_t take = count < solid_.fill ? static_cast<uint32_t>(count) : solid_.fill;
            DeliverSolid(output, take);
            count -= take;
            if (decoder_.Active()) decoder_.ReadAheadWhileWanted(archive);
        }
    } catch (...) {
        if (decoder_.Active()) decoder_.DropReadAhead();
        throw;
    }
}

// An update's reading of one entry's content: positions the data area.
// The decode state is set up as ExtractAll sets it, so that a damaged block
// is met the same way; here it ends the entry's content (ReadEntryContent).
void ArchiveExtractor::BeginEntryContent(size_t index, uint64_t offset) {
    core_.StartEntryCrc();
    solid_.entryDamaged = false;
    core_.SetCipherActive(reader_.Facts().filesEncrypted);
    if (!reader_.Facts().solid) {
        const uint64_t position = reader_.DataAt() + offset;
        if (!reader_.Archive().Seek(position)) throw VmlException(kVmlReadFailure);
        if (core_.CipherActive()) core_.KeyCipher(EntryKey(options_.key, results_.entryNames[index]));
        solid_.Start(position, results_.entries[index].unpackedSize);
        return;
    }
    if (!contentStarted_) {
        // The one keystream of the data area runs from its first byte.
        const uint64_t dataAt = reader_.DataAt();
        if (!reader_.Archive().Seek(dataAt)) throw VmlException(kVmlReadFailure);
        if (core_.CipherActive()) core_.KeyCipher(StreamKey(options_.key));
        solid_.Start(dataAt, SolidStreamLength(results_.entries));
        contentStarted_ = true;
        contentNext_ = 0;
    }
    // Entries left out still take their place in the stream.
    for (; contentNext_ < index; ++contentNext_) {
        if (!IsFolderAttributes(results_.entries[contentNext_].attributes)) {
            DecodeSolid(reader_.Archive(), nullptr, results_.entries[contentNext_].unpackedSize);
        }
    }
    core_.StartEntryCrc();
    solid_.entryDamaged = false;
}

void ArchiveExtractor::ReadEntryContent(uint8_t* buffer, uint32_t count) {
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
    if (solid_.entryDamaged) throw VmlException(kVmlReadFailure);
}

bool ArchiveExtractor::EndEntryContent(size_t index) {
    core_.StopCipher();
    // A per-file block that runs past its entry belongs to a damaged archive.
    const bool intact = (reader_.Facts().solid || solid_.fill == 0) &&
                        (!reader_.Facts().fileCrcs || core_.EntryCrc() == results_.entries[index].crc);
    if (reader_.Facts().solid) contentNext_ = index + 1;
    return intact;
}
