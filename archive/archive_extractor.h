// The engine's extractor: turns the opened archive's data area back into
// files and folders below the output folder (or only checks them), and
// decodes the content of single entries for an update that carries them
// into a new archive. It owns the decode loops, the solid stream's state,
// the search behind damage (SolidRecovery) and its side of the pool
// (ParallelDecoder); what it could not give back goes to the results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/engine_results.h"
#include "archive/parallel_decoder.h"
#include "archive/solid_recovery.h"
#include "archive/solid_stream.h"

class ArchiveReader;
class EngineCore;
class EngineWorkspace;
class LeftTemporaries;
class OutputNameSet;
class Stream;
struct EngineOptions;

class ArchiveExtractor {
public:
    // The engine's options, core, workspace, results and reader, which
    // outlive it.
    ArchiveExtractor(const EngineOptions& options, EngineCore& core, EngineWorkspace& workspace,
                     EngineResults& results, ArchiveReader& reader);
    ~ArchiveExtractor();
    ArchiveExtractor(const ArchiveExtractor&) = delete;
    ArchiveExtractor& operator=(const ArchiveExtractor&) = delete;

    // The entries ExtractAll handles (entry_choice.h); empty: all of them.
    void ChooseEntries(std::vector<bool> choice) { entryChoice_.swap(choice); }
    const std::vector<bool>& EntryChoice() const { return entryChoice_; }
    // Opens on demand; true when every chosen entry was handled and none
    // was unreadable or could not be written.
    bool ExtractAll();

    // While ExtractAll raises kEventExtractingEntry or kEventEntryExtracted:
    // the entry is a folder entry.
    bool HandlingFolder() const { return handlingFolder_; }

    // One entry's content at a time, for an update (see ArchiveEngine).
    void BeginEntryContent(size_t index, uint64_t offset);
    void ReadEntryContent(uint8_t* buffer, uint32_t count);
    bool EndEntryContent(size_t index);

private:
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
    void FetchSolidBlockOnPool(Stream& archive);
    // Solid archives: going on behind a block that cannot be read, where
    // solidRecovery_ finds the next good one.
    void SkipDamagedSolid(Stream& archive, uint64_t failedAt);

    const EngineOptions& options_;
    EngineCore& core_;
    EngineWorkspace& workspace_;
    EngineResults& results_;
    ArchiveReader& reader_;

    std::vector<bool> entryChoice_;
    size_t choiceEnd_ = 0;  // one past the last chosen entry
    // What this run has written, so that no entry lands on another's path.
    std::unique_ptr<OutputNameSet> written_;
    // The temporaries killed runs left beside its files.
    std::unique_ptr<LeftTemporaries> leftTemporaries_;
    // The folders it made for folder entries and their times, set once
    // every entry is written (writing into a folder changes its time).
    std::vector<std::pair<std::string, uint64_t>> folderTimes_;
    // The file being written, named in the event of its write failure.
    std::string filePath_;
    bool handlingFolder_ = false;
    // The solid stream while ExtractAll or an update reads it.
    SolidStream solid_;
    // Solid archives, read entry by entry for an update: the stream has
    // begun, and the entry it stands at (those before it were decoded or
    // passed over).
    bool contentStarted_ = false;
    size_t contentNext_ = 0;
    SolidRecovery solidRecovery_;
    ParallelDecoder decoder_;
};
