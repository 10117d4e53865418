// The one object through which an archive is written, opened and extracted.
// A job creates an engine, hands it its options and callbacks whole
// (archive/engine_options.h), runs one operation (Build, or Open and
// ExtractAll) and destroys it. The engine owns its block codec,
// its two piece buffers, the CRC calculator, the cipher and the open archive;
// it reports through two plain callbacks (progress, and events with answers).
//
// Inside the engine failures unwind as VmlException (code 5: a short or
// corrupt read, code 6: a short write) to the top of Build and ExtractAll,
// which report an event and return false. Open lets them reach its caller.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "archive/archive_facts.h"
#include "archive/archive_format.h"
#include "archive/archive_writer.h"
#include "archive/engine_core.h"
#include "archive/engine_options.h"
#include "archive/engine_results.h"
#include "archive/engine_workspace.h"
#include "archive/entry_patterns.h"
#include "archive/solid_recovery.h"
#include "archive/solid_stream.h"
#include "codec/block_codec.h"
#include "crypto/crc32.h"
#include "crypto/keystream_cipher.h"
#include "platform/file_failure.h"
#include "platform/file_stream.h"

class ArchiveEngine;
class DirectoryParser;
class ArchiveWriterLock;
class OutputNameSet;
class LeftTemporaries;
struct BlockSlot;
struct PendingEntry;     // archive/build_state.h
struct PreviousArchive;  // archive/build_state.h

// Event codes, high to low: class (0x04 notice, 0x0C error, 0x10 question),
// event, object (0x04 the archive, 0x08 a file, 0x0C a folder), 0.
enum EngineEvent : uint32_t {
    kEventCompressingFile = 0x04060800,     // full path on disk; answer ignored
    kEventExtractingEntry = 0x040A0800,     // output path; ignored
    kEventEntryExtracted = 0x040B0800,      // output path; ignored
    kEventKeyMissing = 0x04240400,          // non-zero: Open fails; 0: go on with `key`
    kEventSourceOpenFailed = 0x0C100800,    // full path; non-zero: Build fails; 0: stored empty
    kEventArchiveReadFailed = 0x0C180400,   // ignored; ExtractAll fails
    kEventSourceReadFailed = 0x0C180800,    // the file being read; ignored; Build fails
    kEventArchiveWriteFailed = 0x0C1C0400,  // ignored; Build fails
    kEventOutputWriteFailed = 0x0C1C0800,   // the output path; ignored; ExtractAll fails
    kEventHeaderCrcMismatch = 0x0C200400,   // non-zero: Open fails; 0: go on
    kEventFileCrcMismatch = 0x0C200800,     // output path; ignored, the file stays
    kEventWrongKey = 0x0C240400,            // non-zero: Open fails; 0: go on
    kEventFolderCreateFailed = 0x0C280C00,  // the folder; ignored; ExtractAll fails
    // A stored name that is not a clean relative path, that would reach
    // outside the output folder (through a symbolic link, or after conversion
    // to the file system's names), that has no form in the archive's code
    // page, or that Windows reserves for a device (on Windows): the entry is
    // refused, the rest goes on. Text: the stored name; EventDetail() says why.
    // Answer ignored.
    kEventUnsafeEntryName = 0x0C300800,
    // An entry that cannot be written where it belongs: an earlier entry of
    // the same run was unpacked to that path (or to one of its folders), a
    // file or folder of that name is in the way, or the system refused it
    // (a name longer than it allows or not valid in its code page, no
    // permission). Nothing of it is written, the rest goes on, and
    // ExtractAll fails at the end. Text: the output path; EventDetail() says
    // why and `entryFailure` which kind of cause it is. Answer ignored.
    kEventEntryNotWritten = 0x0C3C0800,
    // A source name that cannot be stored: it has no exact form in the
    // archive's code page, is longer than 4,096 bytes, is a name extraction
    // would refuse, or gives the same stored name or the same output as an
    // earlier source item (or, updating, an entry that stays). Text: its
    // path on disk; EventDetail() says which, ClashingSource() names the
    // item or entry it meets. Non-zero: Build fails; 0: the item is left out.
    kEventSourceNameNotStorable = 0x0C340800,
    // A source item the walk met but cannot take: a folder it cannot list, a
    // path too long for the system's calls, or (POSIX) a symbolic link,
    // device, pipe, socket or a name holding a backslash. Text: its path on
    // disk; EventDetail() says why. Non-zero: Build fails; 0: it is left out.
    kEventSourceSkipped = 0x0C380800,
    // A stored name that Windows cannot create (a reserved device name,
    // ? * " < > |, a trailing dot or space): packed where the file system
    // allows it, but Windows extraction will refuse it. Text: its path on
    // disk; EventDetail() says why. Answer ignored.
    kEventNameNotPortable = 0x04380800,
    kEventUnknownFormat = 0x0C800400,       // see Open
    // Build or ExtractAll stopped because `control` asked for it. Text
    // empty; answer ignored; the operation fails.
    kEventCancelled = 0x04440400,
    kEventOutputExists = 0x100C0800,        // output path; see ExistingFileAnswer
    // Build: something other than a regular file is at archivePath (a
    // folder, a device, a FIFO, a socket, a symbolic link), so no archive
    // may replace it. Nothing is touched. Text: archivePath. Answer ignored;
    // Build fails.
    kEventArchivePathNotFile = 0x0C500400,
    // Build with updateExisting: the file at archivePath is no archive (or
    // one too damaged to read its directory). Text: archivePath. 0: replace
    // it with the new archive; non-zero: Build fails, nothing is touched.
    kEventExistingNotArchive = 0x10540400,
    // Build: a temporary file of this archive that a run which no longer
    // lives left behind (its name fits, it begins as an archive, nobody
    // holds its lock) has been deleted. ExtractAll: the same for a file it
    // has just put in place (left_temporaries.h). Text: its path. Answer
    // ignored.
    kEventStaleTemporaryRemoved = 0x04580400,
    // Build: a temporary file of this archive whose lock a living writer
    // holds, or that cannot be deleted, was left alone. Text: its path.
    // Answer ignored.
    kEventStaleTemporaryKept = 0x045C0400,
    // Build: a source item is the archive being written, or one of its
    // temporary files, and is left out. Text: its path on disk. Ignored.
    kEventSourceIsArchive = 0x04600800,
    // Build: another run holds the archive's writer lock. Text: the lock
    // file. 0: wait until it is free (watching `control`); non-zero: Build
    // fails, nothing is touched.
    kEventArchiveBusy = 0x10640400,
    // Build: the file at archivePath may not be written by this user (POSIX
    // permissions, the Windows read-only attribute); it is never replaced.
    // Text: archivePath. Answer ignored; Build fails.
    kEventArchiveReadOnly = 0x0C680400,
    // Build with updateExisting: the file at archivePath begins as an
    // archive or a self-extractor does, but cannot be opened. It is never
    // replaced, whatever the answer. Text: archivePath. Ignored; Build fails.
    kEventExistingArchiveDamaged = 0x0C6C0400,
    // Build: the archive's folder keeps no locks, so nothing stops another
    // run from writing it at the same time. Text: the lock file. Ignored.
    kEventArchiveNotLocked = 0x04740400,
    // Build or Open: nothing was at archivePath, but an earlier run had
    // moved the old archive aside to replace it and was cut off; that copy
    // has been moved back. Text: archivePath; EventDetail(): the copy's
    // path. Answer ignored.
    kEventArchiveRestored = 0x04780400,
    // Build, updating: an entry to carry over is damaged (its data cannot
    // be read, or its CRC does not match). Text: its stored name;
    // EventDetail() says which. Ignored; Build fails, nothing changes.
    kEventCarriedEntryDamaged = 0x0C7C0800,
};

// Answers to kEventOutputExists; any other value overwrites without touching
// the existing file's attributes.
enum ExistingFileAnswer : int {
    kAnswerOverwrite = 0,  // set the file's attributes to normal, then overwrite
    kAnswerSkip = 1,
    kAnswerStop = 3,
};

const uint32_t kPieceSize = 1048576;

// The pieces (blocks) that `bytes` of file data, or of a solid stream, make.
inline uint64_t PiecesIn(uint64_t bytes) { return (bytes + kPieceSize - 1) / kPieceSize; }

// The engine keeps its options as its own copy and stands on its core
// (engine_core.h: chunk input and output, cipher, events, progress,
// control, and the callbacks); both are private bases, so that its members
// use them by name. Clients hand in options and callbacks whole and read
// them back, never field by field.
class ArchiveEngine : private EngineOptions, private EngineCore {
public:
    ArchiveEngine();
    ~ArchiveEngine();
    ArchiveEngine(const ArchiveEngine&) = delete;
    ArchiveEngine& operator=(const ArchiveEngine&) = delete;

    bool AllocateBuffers();
    void ReleaseBuffers();
    // The codec and the work buffers alone, for an engine whose archive
    // stays open (an update's reader, which needs them only to decode).
    bool AllocateWorkBuffers();
    void FreeWorkBuffers();

    // The options of the operations that follow; another archive path or
    // start forgets the loaded directory.
    void SetOptions(const EngineOptions& options);
    const EngineOptions& Options() const { return *this; }
    using EngineCore::SetCallbacks;
    using EngineCore::Callbacks;
    using EngineCore::Context;
    // While an event is raised: why, in words, for callers that explain the
    // event to the user; empty for events without a reason.
    using EngineCore::EventDetail;
    // While kEventSourceNameNotStorable is raised for an item that would be
    // stored or unpacked where another is: that other one, an earlier
    // source item by its path on disk, or an entry an update keeps by its
    // name as this system shows it. Empty otherwise.
    const std::string& ClashingSource() const { return writer_.ClashingSource(); }
    // The progress of the last operation, as the progress callback had it.
    uint64_t ProgressDone() const { return progressDone; }
    uint64_t ProgressTotal() const { return progressTotal; }
    // The answer to kEventKeyMissing: the key Open goes on with.
    void SupplyKey(int cryptoType, const std::string& keyText);

    bool Build();
    // Reads the directory at archivePath (from archiveStart) and fills
    // Facts(); the options stay as they were.
    bool Open();
    const ArchiveFacts& Facts() const { return facts_; }
    void Close();
    bool AnyEntryExists();
    // The entries ExtractAll handles, one flag per entry of the loaded
    // directory; empty: all of them. A per-file archive reads only the
    // chosen entries' blocks; a solid archive is decoded up to the last
    // chosen entry and no further.
    void ChooseEntries(std::vector<bool> choice) { entryChoice.swap(choice); }
    const std::vector<bool>& EntryChoice() const { return entryChoice; }
    bool ExtractAll();
    // When nothing is at archivePath but a replacement on Windows was cut
    // off after it moved the old archive aside, and no writer is at work:
    // moves that copy back and raises kEventArchiveRestored. Open does this
    // itself; callers that look at the file before opening it call it
    // first. True when the archive was put back.
    bool RestoreMissingArchive();

    // An opened archive read for an update that carries it into a new one
    // (archive_update.cpp). Its bytes as stored: the self-extractor's front
    // (the archiveStart bytes before the archive), or the data of entry
    // `index` at `offset` in the data area, decrypted when the archive's
    // files are encrypted; ReadStored gives the next bytes (code 5 when
    // short) until EndStored.
    void BeginStoredFront();
    void BeginStoredEntry(size_t index, uint64_t offset);
    void ReadStored(uint8_t* buffer, uint32_t count);
    void EndStored();
    // Its entries' content decoded, one entry at a time in any order for a
    // per-file archive, in entry order for a solid one: Begin positions the
    // data area (`state` is the update's record of this archive), Read
    // gives the next bytes (code 5 when they cannot be read or the entry
    // met damage), End says whether the entry was whole and its CRC holds.
    void BeginEntryContent(size_t index, PreviousArchive& state);
    void ReadEntryContent(uint8_t* buffer, uint32_t count);
    bool EndEntryContent(size_t index, PreviousArchive& state);

    // What the operations left to read (engine_results.h).
    const EngineResults& Results() const { return results_; }
    // The work buffers are allocated.
    bool BuffersReady() const { return workspace_.Ready(); }

    // Workers the last Build or ExtractAll coded its blocks on (1: the
    // calling thread alone).
    uint32_t ActiveWorkerCount() const { return workspace_.ActiveWorkerCount(); }

private:
    std::unique_ptr<FileStream> archiveStream;
    bool directoryLoaded = false;
    EngineResults results_;
    ArchiveFacts facts_;
    std::vector<bool> entryChoice;
    // ExtractAll: the folders it made for folder entries and their times,
    // set once every entry is written (writing into a folder changes its
    // time).
    std::vector<std::pair<std::string, uint64_t>> folderTimes_;
    void SetFolderTimes();


    // Decode loops: per-file blocks, raw copy, solid stream. `output` null
    // drops the bytes.
    uint32_t ReadOneBlock(Stream& archive, uint32_t* containerLength = nullptr);
    void DecodeBlocks(Stream& archive, Stream* output, uint64_t count);
    void CopyRaw(Stream& archive, Stream* output, uint64_t count);
    void DecodeSolid(Stream& archive, Stream* output, uint64_t count);
    void DeliverSolid(Stream* output, uint32_t take);
    uint64_t TakeDamagedSolid(uint64_t count);
    void FetchSolidBlock(Stream& archive);

    // Solid archives: going on behind a block that cannot be read, where
    // solidRecovery_ finds the next good one.
    void SkipDamagedSolid(Stream& archive, uint64_t failedAt);

    // Reader.
    bool OpenDirectory();
    bool ReadCurrentDirectory(uint64_t position, uint64_t fileSize);
    bool ReadLegacyDirectory(uint64_t position, uint64_t fileSize, bool afterLead);
    bool DecryptAndCheck(uint8_t* bytes, size_t length, size_t checkWordOffset);
    bool DecodeDirectoryBody(const uint8_t* blocks, size_t available, uint64_t plainLength,
                             DirectoryParser& parser);
    bool LoadEntries(const uint8_t* body, size_t size, uint32_t count, bool legacy);
    bool DecodeEntries(const uint8_t* blocks, size_t available, uint64_t plainLength, uint32_t count,
                       bool legacy);
    void TakeParsedEntries(const DirectoryParser& parser, bool legacy);

    // Extractor.
    bool IsChosen(size_t index) const;
    size_t EndOfChoice() const;
    bool ExtractEntry(size_t index, uint64_t* runningOffset);
    void PassOverEntry(size_t index, uint64_t* runningOffset);
    int DecodeAndCheck(size_t index, uint64_t offset, Stream* output, const std::string& outputPath);
    void SkipEntryData(size_t index);
    void DecodeEntryData(size_t index, uint64_t offset, Stream* output);
    bool VerifyEntry(size_t index, uint64_t offset, const std::string& outputPath);
    bool RefuseEntry(size_t index, const std::string& reason);
    bool FailEntry(size_t index, const std::string& outputPath, EntryFailureKind kind, const std::string& why,
                   bool dataTaken = false);
    bool CreateFolderFor(size_t index, const std::string& outputPath, const std::string& folder, bool* created);
    std::string FileInTheWay(const std::string& folder) const;
    std::string BelowOutputFolder(const std::string& path) const;
    std::string WhyNotExtracted(const std::string& stored, std::string* native) const;

    // Decoding on the workspace's pool of workers (parallel_decoder.cpp).
    void PreparePool(bool wanted, uint64_t blocks) { workspace_.PreparePool(wanted, blocks, workerCount); }
    bool UsingPool() const { return workspace_.UsingPool(); }
    void ReadAheadChunk(Stream& archive, KeystreamCipher* decrypt, uint8_t* buffer, uint32_t count);
    uint32_t ReadContainerAhead(Stream& archive, BlockSlot& slot, KeystreamCipher* decrypt);
    void CutAtEntryEnds(BlockSlot& slot, uint32_t length);
    void DeliverDecoded(Stream* output, const BlockSlot& slot, uint32_t offset, uint32_t count);
    bool ReadAheadOne(Stream& archive, uint64_t* unread);
    BlockSlot& TakeDecodedBlock();
    void ReadAheadEntries(Stream& archive);
    void CountEntryOffsets(size_t first, uint64_t offset);
    void RestartReadAhead(size_t index);
    void DecodeEntryOnPool(size_t index, uint64_t offset, Stream* output);
    void ReadAheadWhileWanted(Stream& archive);
    void DropReadAhead();
    void FetchSolidBlockOnPool(Stream& archive);
    void BeginDecodingOnPool();
    uint64_t SolidBytesWanted(uint64_t from) const;

    // ExtractAll: what this run has written, so that no entry lands on
    // another's path.
    std::unique_ptr<OutputNameSet> written_;
    // ExtractAll: the temporaries killed runs left beside its files.
    std::unique_ptr<LeftTemporaries> leftTemporaries_;
    // The buffers, the codec and the pool of workers, and the writer.
    EngineWorkspace workspace_;
    ArchiveWriter writer_;
    size_t choiceEnd_ = 0;       // ExtractAll: one past the last chosen entry
    // The file ExtractAll is writing, named in the event of its write
    // failure.
    std::string filePath_;

    // Where the data area ends (the archive file's position of the
    // directory, or its end for a legacy archive whose directory is first).
    uint64_t dataEnd_ = 0;
    // The solid stream while ExtractAll or an update reads it.
    SolidStream solidStream_;
    SolidRecovery solidRecovery_;
};
