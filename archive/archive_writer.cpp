#include "archive/archive_writer.h"

#include <cstring>
#include <map>

#include "archive/entry_keys.h"
#include "archive/directory_parser.h"
#include "archive/archive_lock.h"
#include "archive/archive_output.h"
#include "archive/archive_update.h"
#include "archive/build_state.h"
#include "archive/engine_core.h"
#include "archive/engine_events.h"
#include "archive/engine_options.h"
#include "archive/engine_workspace.h"
#include "archive/entry_order.h"
#include "archive/output_names.h"
#include "archive/taken_names.h"
#include "archive/safe_names.h"
#include "crypto/format_constants.h"
#include "platform/file_failure.h"
#include "platform/file_info.h"
#include "platform/file_protection.h"
#include "platform/file_replace.h"
#include "platform/base_directory.h"
#include "platform/directory_walk.h"
#include "platform/file_attributes.h"
#include "platform/path_syntax.h"
#include "platform/paths.h"
#include "platform/stored_names.h"
#include "platform/system_thread.h"
#include "platform/vml_exception.h"

// The part of a source path up to and including its last separator (or a
// drive colon that comes after it): the folder that holds the source item.
static std::string DiskPrefix(std::string source) {
    const bool windowsPaths = kPathSeparator == '\\';
    while (!windowsPaths && source.size() > 1 && source.back() == '/') source.pop_back();
    // "dir/..": the walk names the items inside that folder.
    if (SelectsFolderContents(source)) return source + kPathSeparator;
    const int separator = FindLastChar(source, kPathSeparator);
    const int colon = windowsPaths ? FindLastChar(source, ':') : -1;
    if (separator >= 0 && separator > colon) return source.substr(0, static_cast<size_t>(separator) + 1);
    if (colon >= 0) return source.substr(0, static_cast<size_t>(colon) + 1);
    return std::string();
}

// Why a walk name cannot be stored exactly as it will be read back, or empty
// when it can; fills `stored` when it can.
static std::string WhyNotStorable(const std::string& walkName, std::string* stored) {
    if (!NativeToStoredName(walkName, stored)) {
        return "its name has no exact form in code page " + std::to_string(GetArchiveCodePage()) +
               ", so it would not come back the same";
    }
    // A reader takes such a name for damage: no file system makes one.
    if (stored->size() > kLongestEntryName) return "its name is longer than an archive holds (4,096 bytes)";
    // Never store what extraction would refuse: the file would be lost.
    if (!IsCleanStoredName(*stored)) {
        if (FindLastChar(*stored, ':') >= 0) return "unpacking refuses a name holding ':' (Windows reads it as a drive)";
        return "unpacking refuses its name (a part of it is only dots and spaces, which Windows reads as . or ..)";
    }
    return std::string();
}

// Why a file of the walk cannot be read, or empty when it can: such a file
// is left out as a folder that cannot be listed is, rather than stopping
// the build when its turn comes.
static std::string WhyUnreadable(const std::string& diskPath) {
    if (FileOpensForReading(diskPath)) return std::string();
    switch (LastFileFailure()) {
    case kFileFailureAccessDenied:
        return "the file cannot be read (no right to read it, or it is in use)";
    case kFileFailureNotFound:
        return "the file is no longer there";
    default:
        return "the file cannot be opened";
    }
}

// Why a converted entry cannot join the entries taken so far, or empty when
// it can; `clashing` receives the disk path of the earlier item it would
// meet, `notice` a warning to give when it is stored.
static std::string WhyNotJoining(const std::string& stored, bool folder, const TakenNames& taken,
                                 std::string* clashing, std::string* notice) {
    const std::string refusal = taken.WhyNotJoining(stored, folder, clashing, notice);
    if (!refusal.empty()) return refusal;
    const std::string why = WhyWindowsCannotCreate(stored);
    if (why.empty()) return std::string();
    // Windows extraction refuses such a name, so Windows does not store it;
    // elsewhere it is stored and the user is told.
    if (kPathSeparator == '\\') return "unpacking on Windows would refuse it: " + why;
    *notice = "Windows cannot unpack it: " + why;
    return std::string();
}

// The directory's record array.
static std::vector<uint8_t> RecordBytes(const std::vector<EntryRecord>& records) {
    std::vector<uint8_t> bytes(records.size() * kEntryRecordSize);
    for (size_t i = 0; i < records.size(); ++i) WriteEntryRecord(records[i], bytes.data() + i * kEntryRecordSize);
    return bytes;
}

ArchiveWriter::ArchiveWriter(EngineCore& core, EngineOptions& options, EngineResults& results,
                             EngineWorkspace& workspace)
    : core_(core), options_(options), results_(results), workspace_(workspace), packing_(core, workspace) {}

ArchiveWriter::~ArchiveWriter() {}

// Only a regular file, or nothing, may be replaced by the archive: never a
// folder, a device or a link (replacing a link would not even write where
// it points). *exists: a file is there.
bool ArchiveWriter::CheckArchivePath(bool* exists) {
    const PathKind kind = GetPathKind(options_.archivePath);
    *exists = kind == kPathFile;
    if (kind != kPathFile && kind != kPathMissing) {
        core_.RaiseEvent(kEventArchivePathNotFile, options_.archivePath);
        return false;
    }
    if (*exists && !MayReplaceFile(options_.archivePath)) {
        core_.RaiseEvent(kEventArchiveReadOnly, options_.archivePath);
        return false;
    }
    return true;
}

// How often a run waiting for another run's writer lock looks again.
static const uint32_t kLockPollMilliseconds = 100;

// Waits, when the caller agrees, while another run writes the archive.
bool ArchiveWriter::TakeWriterLock(ArchiveWriterLock& lock) {
    LockOutcome outcome = lock.TryTake(options_.archivePath);
    if (outcome == kLockBusy) {
        if (core_.RaiseEvent(kEventArchiveBusy, LockFileNameFor(options_.archivePath)) != 0) return false;
        try {
            while ((outcome = lock.TryTake(options_.archivePath)) == kLockBusy) {
                core_.ObeyControl();
                SleepMilliseconds(kLockPollMilliseconds);
            }
        } catch (const VmlException&) {
            core_.RaiseEvent(kEventCancelled, std::string());
            return false;
        }
    }
    if (outcome == kLockFailed) {
        NoteWorkFileFailure(LockFileNameFor(options_.archivePath));
        return false;
    }
    if (outcome == kLockUnsupported) {
        core_.RaiseEvent(kEventArchiveNotLocked, LockFileNameFor(options_.archivePath));
    }
    return true;
}

// The system has noted why `path` could not be created; the write
// failure names it.
void ArchiveWriter::NoteWorkFileFailure(const std::string& path) {
    results_.workFilePath = path;
    results_.workFileFailure = LastFileFailure();
    core_.RaiseEvent(kEventArchiveWriteFailed, std::string());
}

void ArchiveWriter::SweepTemporaries() {
    std::vector<std::string> removed, kept;
    SweepStaleTemporaries(options_.archivePath, &removed, &kept);
    for (const std::string& path : removed) core_.RaiseEvent(kEventStaleTemporaryRemoved, path);
    for (const std::string& path : kept) core_.RaiseEvent(kEventStaleTemporaryKept, path);
}

// The archive is never packed into itself, nor is another run's unfinished
// copy of it. `archiveSize`: the size of the file at archivePath, or
// UINT64_MAX when there is none.
bool ArchiveWriter::IsArchiveItself(const std::string& diskPath, uint64_t size, uint64_t archiveSize) {
    if (IsWorkFileOf(diskPath, options_.archivePath)) return true;
    return size == archiveSize && IsSameFile(diskPath, options_.archivePath);
}

// Each source is walked, its problems reported, its names converted and
// checked, and its entries sorted among themselves; no two entries of the
// archive share a stored name or land on one path here.
bool ArchiveWriter::GatherEntries(std::vector<PendingEntry>& list, uint64_t archiveSize) {
    results_.sourceCount = static_cast<int>(options_.sources.size());
    TakenNames taken;
    for (size_t sourceIndex = 0; sourceIndex < options_.sources.size(); ++sourceIndex) {
        const std::string& source = options_.sources[sourceIndex];
        const std::vector<std::string>& folders = options_.sourceFolders;
        const std::string storedFolder = sourceIndex < folders.size() ? folders[sourceIndex] : "";
        std::vector<FileEntry> found;
        std::vector<WalkProblem> problems;
        CollectMatches(source, found, &problems);
        for (const WalkProblem& problem : problems) {
            if (core_.RaiseEvent(kEventSourceSkipped, problem.path, problem.reason) != 0) return false;
        }
        const std::string diskPrefix = DiskPrefix(MakeFullPath(source));
        std::vector<PendingEntry> fromSource;
        std::vector<std::string> storedNames;
        PatternList& excluded = options_.excludedNames;
        for (FileEntry& item : found) {
            const std::string diskPath = diskPrefix + NativeSeparators(item.name);
            if (!storedFolder.empty()) item.name = storedFolder + "\\" + item.name;
            if (!excluded.Empty() && excluded.ChoosesNoting(NativeSeparators(item.name))) continue;
            PendingEntry entry;
            entry.walk = item;
            entry.diskPath = diskPath;
            // The lock file this run holds is no one's data.
            if (IsLockFileOf(entry.diskPath, options_.archivePath)) continue;
            const bool folder = IsFolderAttributes(item.attributes);
            if (!folder && IsArchiveItself(entry.diskPath, item.size, archiveSize)) {
                core_.RaiseEvent(kEventSourceIsArchive, entry.diskPath);
                continue;
            }
            const std::string refusal = WhyNotStorable(item.name, &entry.stored);
            if (!refusal.empty()) {
                if (core_.RaiseEvent(kEventSourceNameNotStorable, entry.diskPath, refusal) != 0) return false;
                continue;
            }
            const std::string unreadable = folder ? "" : WhyUnreadable(entry.diskPath);
            if (!unreadable.empty()) {
                if (core_.RaiseEvent(kEventSourceSkipped, entry.diskPath, unreadable) != 0) return false;
                continue;
            }
            storedNames.push_back(entry.stored);
            fromSource.push_back(entry);
        }
        std::vector<size_t> order(fromSource.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        SortByStoredName(storedNames, order);
        for (size_t i : order) {
            const PendingEntry& entry = fromSource[i];
            std::string notice;
            const bool folder = IsFolderAttributes(entry.walk.attributes);
            const std::string refusal = WhyNotJoining(entry.stored, folder, taken, &clashingSource_, &notice);
            if (!refusal.empty()) {
                const int answer = core_.RaiseEvent(kEventSourceNameNotStorable, entry.diskPath, refusal);
                clashingSource_.clear();
                if (answer != 0) return false;
                continue;
            }
            if (!notice.empty()) core_.RaiseEvent(kEventNameNotPortable, entry.diskPath, notice);
            taken.Add(entry.stored, folder, entry.diskPath);
            list.push_back(entry);
        }
    }
    return true;
}

static uint64_t FileSizeOf(const std::string& path) {
    FileStream file;
    if (!file.Open(path, ModeRead)) return UINT64_MAX;
    return file.GetSize();
}

bool ArchiveWriter::Build() {
    results_.itemsGathered = 0;
    results_.workFilePath.clear();
    results_.workFileFailure = kFileFailureNone;
    core_.ResetWriteCount();
    filePath_.clear();
    core_.StopCipher();
    if (!workspace_.Ready()) return false;
    bool exists = false;
    // A device's name is refused before its lock file (a device as well)
    // is looked for.
    if (!CheckArchivePath(&exists)) return false;
    ArchiveWriterLock writerLock;
    if (!TakeWriterLock(writerLock)) return false;
    // While this run waited, another may have written the archive. A
    // replacement cut off on Windows leaves the old archive aside and
    // nothing in its place: it goes back before anything else happens.
    RestoreAsideArchive(core_, options_.archivePath);
    if (!CheckArchivePath(&exists)) return false;
    SweepTemporaries();
    if (exists && !OpenUpdate()) return false;
    // The walk runs before the temporary file exists, so that packing the
    // folder the archive goes to never packs the unfinished archive.
    std::vector<PendingEntry> list;
    bool complete = GatherEntries(list, exists ? FileSizeOf(options_.archivePath) : UINT64_MAX);
    if (complete && update_) complete = update_->LeaveOutClashes(list, &clashingSource_);
    results_.itemsGathered = list.size();
    if (complete && update_) {
        // Nothing to add and nothing to take out: the archive stays as it is.
        if (!update_->Merge(list)) {
            update_.reset();
            return true;
        }
        complete = update_->CheckCarriedEntries(list);
    } else if (list.empty()) {
        complete = false;
    }
    if (complete) complete = WriteTemporary(list);
    update_.reset();
    return complete;
}

// The archive at archivePath, when Build updates it, as one more source;
// false when it may not be replaced.
bool ArchiveWriter::OpenUpdate() {
    std::unique_ptr<ArchiveUpdate> update(new ArchiveUpdate(core_, options_));
    const ArchiveUpdate::Opening opened = update->Open();
    if (opened == ArchiveUpdate::kOpened) update_ = std::move(update);
    return opened != ArchiveUpdate::kFailed;
}

// Writes the archive under a temporary name and puts it in place.
bool ArchiveWriter::WriteTemporary(std::vector<PendingEntry>& list) {
    const std::string temporary = TemporaryNameFor(options_.archivePath);
    if (temporary.empty()) {
        // A thousand names are taken.
        NoteFileFailure(kFileFailureNone);
        NoteWorkFileFailure(options_.archivePath + ".*.partial");
        return false;
    }
    // The new archive is protected as the one it replaces from its first
    // byte on.
    const FileProtection protection = ReadFileProtection(options_.archivePath);
    FileStream archive;
    if (!archive.Open(temporary, ModeCreate)) {
        // A read-only drive, a folder without the right to write, a name
        // too long: said, not only failed.
        NoteWorkFileFailure(temporary);
        return false;
    }
    ProtectOpenReplacement(archive, protection);
    // Its lock tells a later run's sweep that its writer still lives.
    LockOpenFile(archive);
    bool complete = false;
    uint64_t fileBlocks = 0;
    uint64_t totalBytes = 0;
    for (const PendingEntry& entry : list) {
        fileBlocks += PiecesIn(entry.walk.size);
        totalBytes += entry.walk.size;
    }
    const uint64_t blocks = options_.solid ? PiecesIn(totalBytes) : fileBlocks;
    workspace_.PreparePool(options_.compressFiles, blocks, options_.workerCount);
    packing_.Reset();
    try {
        if (options_.hasPrefix && options_.prefix != nullptr && options_.prefixLength > 0) {
            core_.WriteLimited(archive, options_.prefix, options_.prefixLength);
        } else if (update_) {
            CopyUpdatedFront(archive);
        }
        complete = WriteArchive(archive, list);
    } catch (const VmlException& e) {
        // Blocks still coding on the pool come before the failure.
        const uint32_t code = packing_.FinishAfterFailure(archive, e.Code());
        if (code == kVmlCancelled) {
            core_.RaiseEvent(kEventCancelled, std::string());
        } else if (code == kVmlWriteFailure) {
            core_.RaiseEvent(kEventArchiveWriteFailed, std::string());
        } else if (update_ && update_->ReadFailed()) {
            update_->ReportReadFailure();
        } else {
            core_.RaiseEvent(kEventSourceReadFailed, filePath_);
        }
        complete = false;
    }
    core_.StopCipher();
    archive.Close();
    // The old archive is closed before it is replaced (Windows does not
    // move a file that is open).
    update_.reset();
    if (complete) {
        const PathKind kind = GetPathKind(options_.archivePath);
        ProtectClosedReplacement(temporary, protection);
        if (kind != kPathFile && kind != kPathMissing) {
            core_.RaiseEvent(kEventArchivePathNotFile, options_.archivePath);
            complete = false;
        } else if (!ReplaceWithFinished(temporary, options_.archivePath)) {
            core_.RaiseEvent(kEventArchiveWriteFailed, std::string());
            complete = false;
        }
    }
    if (!complete) DiscardUnfinished(temporary);
    return complete;
}

uint64_t ArchiveWriter::ProgressBytesOf(const PendingEntry& entry) const {
    if (IsFolderAttributes(entry.walk.attributes)) return 0;
    // Copied entries move their stored bytes; all others code their content.
    if (entry.previousIndex >= 0 && update_->CopiesStored()) return update_->OldRecord(entry).storedSize;
    return entry.walk.size;
}

bool ArchiveWriter::WriteArchive(FileStream& archive, std::vector<PendingEntry>& list) {
    uint64_t total = 0;
    for (const PendingEntry& entry : list) total += ProgressBytesOf(entry);
    core_.StartProgress(total);
    const int64_t start = archive.Tell();
    if (start < 0) throw VmlException(kVmlWriteFailure);

    uint8_t lead[kLeadRecordSize];
    WriteLeadRecord(LeadRecord(), lead);
    core_.WriteLimited(archive, lead, kLeadRecordSize);

    solidCollected_ = 0;
    core_.StopCipher();
    if (options_.encryptFiles != 0) core_.StartCipher(StreamKey(options_.key));
    std::vector<EntryRecord> records(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        core_.ObeyControl();
        if (!WriteEntryData(archive, list[i], records[i])) return false;
    }
    if (options_.solid) FlushSolid(archive);
    packing_.RetireWorkers();
    // The directory compresses its records and then its names. While the
    // pool codes the last blocks this thread's codec is free, and the names
    // are known: they are compressed then, and so are the records when no
    // block still to come counts into a stored size (a solid stream's).
    DirectoryPart recordPart, namePart;
    for (const PendingEntry& entry : list) AppendStoredName(namePart.plain, entry.stored);
    if (options_.compressHeader && workspace_.UsingPool()) {
        if (!packing_.CountsIntoStoredSizes()) {
            recordPart.plain = RecordBytes(records);
            CompressAhead(recordPart);
        }
        CompressAhead(namePart);
    }
    packing_.CompleteQueuedSteps(archive);
    // The cipher covers the data area only: the lead record patch and the
    // header block's clear bytes are written as they are.
    core_.StopCipher();

    const int64_t headerPosition = archive.Tell();
    if (headerPosition < 0) throw VmlException(kVmlWriteFailure);
    LeadRecord patched;
    patched.headerOffset = static_cast<uint64_t>(headerPosition - start);
    WriteLeadRecord(patched, lead);
    if (!archive.Seek(static_cast<uint64_t>(start))) throw VmlException(kVmlWriteFailure);
    core_.WriteLimited(archive, lead, kLeadRecordSize);
    if (!archive.Seek(static_cast<uint64_t>(headerPosition))) throw VmlException(kVmlWriteFailure);

    if (!recordPart.compressedAhead) recordPart.plain = RecordBytes(records);
    WriteDirectory(archive, recordPart, namePart, records.size());
    return true;
}

bool ArchiveWriter::WriteEntryData(FileStream& archive, PendingEntry& entry, EntryRecord& record) {
    record.attributes = entry.walk.attributes;
    record.lastWriteTime = entry.walk.lastWriteTime;
    if (IsFolderAttributes(entry.walk.attributes)) {
        // A folder of the walk is announced as a file is; it has no data.
        if (entry.previousIndex < 0) packing_.AnnounceSource(entry.diskPath, true);
        return true;
    }
    if (entry.previousIndex >= 0) {
        CarryOverEntry(archive, entry, record);
        return true;
    }

    packing_.AnnounceSource(entry.diskPath, false);
    filePath_ = entry.diskPath;
    core_.StartEntryCrc();
    FileStream source;
    if (!source.Open(entry.diskPath, ModeRead)) {
        // The question waits for the blocks before it.
        packing_.CompleteQueuedSteps(archive);
        if (core_.RaiseEvent(kEventSourceOpenFailed, entry.diskPath) != 0) return false;
    }
    // An unopened file reports size 0 and is stored as an empty file.
    const uint64_t size = source.GetSize();
    WriteEntryContent(archive, source, size, entry.stored, &record.storedSize);
    record.crc = core_.EntryCrc();
    record.unpackedSize = size;
    source.Close();
    return true;
}

// A self-extracting executable stays one: its stub and marker block go in
// front of the new archive as they were.
void ArchiveWriter::CopyUpdatedFront(FileStream& archive) {
    uint32_t left = update_->FrontLength();
    if (left == 0) return;
    update_->BeginFront();
    while (left > 0) {
        const uint32_t chunk = left < kPieceSize ? left : kPieceSize;
        update_->ReadStored(workspace_.Buffer2(), chunk);
        core_.WriteLimited(archive, workspace_.Buffer2(), chunk);
        left -= chunk;
    }
}

void ArchiveWriter::CarryOverEntry(FileStream& archive, const PendingEntry& entry, EntryRecord& record) {
    if (update_->CopiesStored()) {
        CopyStoredEntry(archive, entry, record);
    } else {
        RecodeEntry(archive, entry, record);
    }
}

void ArchiveWriter::CopyStoredEntry(FileStream& archive, const PendingEntry& entry, EntryRecord& record) {
    const EntryRecord& old = update_->OldRecord(entry);
    // The copied bytes go behind every block still coding on the pool.
    packing_.CompleteQueuedSteps(archive);
    update_->BeginStored(entry);
    if (options_.encryptFiles != 0) packing_.KeyEntryCipher(EntryKey(options_.key, entry.stored));
    uint64_t left = old.storedSize;
    while (left > 0) {
        const uint32_t chunk = left < kPieceSize ? static_cast<uint32_t>(left) : kPieceSize;
        update_->ReadStored(workspace_.Buffer2(), chunk);
        core_.WriteArchiveChunk(archive, workspace_.Buffer2(), chunk);
        core_.AddProgress(chunk);
        left -= chunk;
    }
    update_->EndStored();
    record.crc = old.crc;
    record.unpackedSize = old.unpackedSize;
    record.storedSize = old.storedSize;
}

// The old entry's content, decoded by the update, is coded again as if it
// came from a file.
void ArchiveWriter::RecodeEntry(FileStream& archive, const PendingEntry& entry, EntryRecord& record) {
    const uint64_t size = update_->OldRecord(entry).unpackedSize;
    Stream& source = update_->BeginContent(entry);
    core_.StartEntryCrc();
    WriteEntryContent(archive, source, size, entry.stored, &record.storedSize);
    update_->EndContent(entry);
    record.crc = core_.EntryCrc();
    record.unpackedSize = size;
}

void ArchiveWriter::WriteEntryContent(FileStream& archive, Stream& source, uint64_t size,
                                      const std::string& stored, uint64_t* storedSize) {
    // Blocks still coding count into the stored size when they are written.
    *storedSize = 0;
    if (options_.solid) {
        AppendSolid(archive, source, size);
    } else {
        if (options_.encryptFiles != 0) packing_.KeyEntryCipher(EntryKey(options_.key, stored));
        WritePieces(archive, source, size, storedSize);
    }
}

void ArchiveWriter::WritePieces(FileStream& archive, Stream& source, uint64_t size,
                                uint64_t* storedSize) {
    uint64_t remaining = size;
    while (remaining > 0) {
        const uint32_t piece = remaining < kPieceSize ? static_cast<uint32_t>(remaining) : kPieceSize;
        if (options_.compressFiles) {
            uint8_t* buffer = packing_.PieceBuffer(archive);
            core_.ReadSourcePiece(source, buffer, piece);
            packing_.CompressPiece(archive, buffer, piece, storedSize);
        } else {
            core_.ReadSourcePiece(source, workspace_.Buffer2(), piece);
            core_.WriteArchiveChunk(archive, workspace_.Buffer2(), piece);
            *storedSize += piece;
            core_.AddProgress(piece);
        }
        remaining -= piece;
    }
}

void ArchiveWriter::AppendSolid(FileStream& archive, Stream& source, uint64_t size) {
    uint64_t remaining = size;
    while (remaining > 0) {
        const uint32_t room = kPieceSize - solidCollected_;
        const uint32_t take = remaining < room ? static_cast<uint32_t>(remaining) : room;
        core_.ReadSourcePiece(source, packing_.PieceBuffer(archive) + solidCollected_, take);
        solidCollected_ += take;
        remaining -= take;
        if (solidCollected_ == kPieceSize) FlushSolid(archive);
    }
}

void ArchiveWriter::FlushSolid(FileStream& archive) {
    if (solidCollected_ == 0) return;
    packing_.CompressPiece(archive, packing_.PieceBuffer(archive), solidCollected_, nullptr);
    solidCollected_ = 0;
}

// Compresses `plain` piece by piece on this thread's codec, the blocks one
// after another into `blocks`. Without `ahead` each piece reports its
// progress as it codes; with it, the pieces' lengths and in-block progress
// are kept there instead, for AppendCompressed to report.
void ArchiveWriter::CompressPieces(const std::vector<uint8_t>& plain, std::vector<uint8_t>& blocks,
                                   DirectoryPart* ahead) {
    uint8_t* const input = workspace_.Buffer1();
    uint8_t* const block = workspace_.Buffer2();
    size_t done = 0;
    while (done < plain.size()) {
        const size_t left = plain.size() - done;
        const uint32_t piece = left < kPieceSize ? static_cast<uint32_t>(left) : kPieceSize;
        std::memcpy(input, plain.data() + done, piece);
        uint32_t blockLength = 0;
        if (ahead != nullptr) {
            ahead->progress.emplace_back();
            ahead->lengths.push_back(piece);
            blockLength = workspace_.CompressAside(block, input, piece, &ahead->progress.back());
        } else {
            blockLength = workspace_.Codec().CompressBlock(block, input, piece);
        }
        blocks.insert(blocks.end(), block, block + blockLength);
        if (ahead == nullptr) core_.AddProgress(piece);
        done += piece;
    }
}

void ArchiveWriter::CompressAhead(DirectoryPart& part) {
    CompressPieces(part.plain, part.blocks, &part);
    part.compressedAhead = true;
}

// A part compressed now, or ahead: then its blocks join `out` with the
// progress they would have reported had they been compressed now.
void ArchiveWriter::AppendCompressed(const DirectoryPart& part, std::vector<uint8_t>& out) {
    if (!part.compressedAhead) {
        CompressPieces(part.plain, out, nullptr);
        return;
    }
    out.insert(out.end(), part.blocks.begin(), part.blocks.end());
    for (size_t i = 0; i < part.lengths.size(); ++i) {
        for (uint64_t partial : part.progress[i]) core_.ReportPartialProgress(partial);
        core_.AddProgress(part.lengths[i]);
    }
}

void ArchiveWriter::WriteDirectory(FileStream& archive, const DirectoryPart& records, const DirectoryPart& names,
                                   size_t entryCount) {
    const uint64_t plainLength = records.plain.size() + names.plain.size();

    std::vector<uint8_t> body;
    if (options_.compressHeader) {
        body.assign(8, 0);
        PutU64(body.data(), plainLength);
        AppendCompressed(records, body);
        AppendCompressed(names, body);
        if (body.size() >= plainLength) options_.compressHeader = false;
    }
    if (!options_.compressHeader) {
        body = records.plain;
        body.insert(body.end(), names.plain.begin(), names.plain.end());
    }

    HeaderBlock header;
    header.flags = (options_.compressHeader ? kHeaderBodyCompressed : 0) |
                   (options_.encryptHeader != 0 ? kHeaderEncrypted : 0) |
                   (options_.compressFiles ? kHeaderFilesCompressed : 0) |
                   (options_.encryptFiles != 0 ? kHeaderFilesEncrypted : 0) |
                   (options_.solid ? kHeaderSolid : 0);
    header.length = kHeaderFixedSize + body.size();
    header.entryCount = entryCount;
    uint8_t fixed[kHeaderFixedSize];
    WriteHeaderFixed(header, fixed);
    const uint32_t fixedCrc = core_.Crc().Compute(fixed, kHeaderFixedSize);
    const uint32_t directoryCrc = core_.Crc().Update(body.data(), body.size(), fixedCrc);
    PutU32(fixed + 20, directoryCrc);
    if (options_.encryptHeader != 0) {
        core_.KeyCipher(DirectoryKey(options_.key));
        core_.EncryptBytes(fixed + 16, kHeaderFixedSize - 16);
        core_.EncryptBytes(body.data(), body.size());
    }
    core_.WriteLimited(archive, fixed, kHeaderFixedSize);
    size_t written = 0;
    while (written < body.size()) {
        const size_t left = body.size() - written;
        const uint32_t chunk = left < kPieceSize ? static_cast<uint32_t>(left) : kPieceSize;
        core_.WriteLimited(archive, body.data() + written, chunk);
        written += chunk;
    }
}
