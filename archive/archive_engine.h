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
#include "archive/archive_reader.h"
#include "archive/archive_writer.h"
#include "archive/engine_core.h"
#include "archive/engine_events.h"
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
class ArchiveWriterLock;
class OutputNameSet;
class LeftTemporaries;
struct BlockSlot;
struct PreviousArchive;  // archive/build_state.h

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
    bool Open() { return reader_.Open(); }
    const ArchiveFacts& Facts() const { return reader_.Facts(); }
    void Close() { reader_.Close(); }
    bool AnyEntryExists() { return reader_.AnyEntryExists(); }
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
    bool RestoreMissingArchive() { return reader_.RestoreMissingArchive(); }

    // An opened archive read for an update that carries it into a new one
    // (archive_update.cpp). Its bytes as stored: the self-extractor's front
    // (the archiveStart bytes before the archive), or the data of entry
    // `index` at `offset` in the data area, decrypted when the archive's
    // files are encrypted; ReadStored gives the next bytes (code 5 when
    // short) until EndStored.
    void BeginStoredFront() { reader_.BeginStoredFront(); }
    void BeginStoredEntry(size_t index, uint64_t offset) { reader_.BeginStoredEntry(index, offset); }
    void ReadStored(uint8_t* buffer, uint32_t count) { reader_.ReadStored(buffer, count); }
    void EndStored() { reader_.EndStored(); }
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
    EngineResults results_;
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
    ArchiveReader reader_;
    size_t choiceEnd_ = 0;       // ExtractAll: one past the last chosen entry
    // The file ExtractAll is writing, named in the event of its write
    // failure.
    std::string filePath_;

    // The solid stream while ExtractAll or an update reads it.
    SolidStream solidStream_;
    SolidRecovery solidRecovery_;
};
