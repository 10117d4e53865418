// The one object through which an archive is written, opened and extracted.
// A job creates an engine, hands it its options and callbacks whole
// (archive/engine_options.h), runs one operation (Build, or Open and
// ExtractAll) and destroys it. The engine owns its block codec,
// its two piece buffers, the CRC calculator, the cipher and (through its
// reader) the open archive; it reports through two plain callbacks
// (progress, and events with answers).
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

#include "archive/archive_extractor.h"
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
#include "codec/block_codec.h"
#include "crypto/crc32.h"
#include "crypto/keystream_cipher.h"
#include "platform/file_failure.h"
#include "platform/file_stream.h"

class ArchiveEngine;

// The engine keeps its options as its own copy and stands on its core
// (engine_core.h: chunk input and output, cipher, events, progress,
// control, and the callbacks); it hands both by reference, with its
// workspace and results, to the objects that do the work: the writer (archive_writer.h), the reader (archive_reader.h) and
// the extractor (archive_extractor.h). Its operations forward to them.
// Clients hand in options and callbacks whole and read them back, and read
// the results through Results(), never field by field.
class ArchiveEngine {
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
    const EngineOptions& Options() const { return options_; }
    void SetCallbacks(const EngineCallbacks& callbacks) { core_.SetCallbacks(callbacks); }
    const EngineCallbacks& Callbacks() const { return core_.Callbacks(); }
    void* Context() const { return core_.Context(); }
    // While an event is raised: why, in words, for callers that explain the
    // event to the user; empty for events without a reason.
    const std::string& EventDetail() const { return core_.EventDetail(); }
    // While kEventSourceNameNotStorable is raised for an item that would be
    // stored or unpacked where another is: that other one, an earlier
    // source item by its path on disk, or an entry an update keeps by its
    // name as this system shows it. Empty otherwise.
    const std::string& ClashingSource() const { return writer_.ClashingSource(); }
    // The progress of the last operation, as the progress callback had it.
    uint64_t ProgressDone() const { return core_.ProgressDone(); }
    uint64_t ProgressTotal() const { return core_.ProgressTotal(); }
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
    void ChooseEntries(std::vector<bool> choice) { extractor_.ChooseEntries(std::move(choice)); }
    const std::vector<bool>& EntryChoice() const { return extractor_.EntryChoice(); }
    bool ExtractAll() { return extractor_.ExtractAll(); }
    // While Build raises kEventCompressingFile, or ExtractAll raises
    // kEventExtractingEntry or kEventEntryExtracted: the entry is a folder
    // (its path need not be looked at to tell).
    bool HandlingFolderEntry() const { return writer_.AnnouncingFolder() || extractor_.HandlingFolder(); }
    // When nothing is at archivePath but a replacement on Windows was cut
    // off after it moved the old archive aside, and no writer is at work:
    // moves that copy back and raises kEventArchiveRestored. Open does this
    // itself; callers that look at the file before opening it call it
    // first. True when the archive was put back.
    bool RestoreMissingArchive() { return reader_.RestoreMissingArchive(); }

    // An opened archive read for an update that carries it into a new one
    // (archive_update.h). Its bytes as stored: the self-extractor's front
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
    // data area (`offset`: where entry `index`'s data starts in it, for a
    // per-file archive), Read gives the next bytes (code 5 when they cannot
    // be read or the entry met damage), End says whether the entry was
    // whole and its CRC holds.
    void BeginEntryContent(size_t index, uint64_t offset) { extractor_.BeginEntryContent(index, offset); }
    void ReadEntryContent(uint8_t* buffer, uint32_t count) { extractor_.ReadEntryContent(buffer, count); }
    bool EndEntryContent(size_t index) { return extractor_.EndEntryContent(index); }

    // What the operations left to read (engine_results.h).
    const EngineResults& Results() const { return results_; }
    // The work buffers are allocated.
    bool BuffersReady() const { return workspace_.Ready(); }

    // Workers the last Build or ExtractAll coded its blocks on (1: the
    // calling thread alone).
    uint32_t ActiveWorkerCount() const { return workspace_.ActiveWorkerCount(); }

private:
    EngineOptions options_;
    EngineCore core_;
    EngineResults results_;
    // The buffers, the codec and the pool of workers; the writer, the
    // reader and the extractor, each handed what it works on.
    EngineWorkspace workspace_;
    ArchiveWriter writer_;
    ArchiveReader reader_;
    ArchiveExtractor extractor_;
};
