// Build on an archive that already exists: the old archive as one more
// source of the writer. It opens the archive at archivePath through an
// engine of its own, so that its cipher, its decode state and its buffers
// never mix with the writer's, and reads it only through that engine's
// door. It merges the old entries with the walk by output, checks the
// entries that travel as stored, and gives the writer what it carries over:
// the self-extractor's front, an entry's bytes as stored, or its content
// decoded. The writer writes them into the new archive (archive_writer.h).
//
// Failures unwind as VmlException, as the writer's own do; ReadFailed()
// says whether the last one came from reading the old archive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/build_state.h"
#include "archive/engine_results.h"

class ArchiveEngine;
class EngineCore;
class Stream;
struct EngineOptions;

class ArchiveUpdate {
public:
    // `core` raises the update's events and lends it the writer's
    // callbacks; `options` are the build's.
    ArchiveUpdate(EngineCore& core, const EngineOptions& options);
    ~ArchiveUpdate();
    ArchiveUpdate(const ArchiveUpdate&) = delete;
    ArchiveUpdate& operator=(const ArchiveUpdate&) = delete;

    enum Opening {
        kNothingToUpdate,  // not updating, or the file is no archive and may be replaced
        kOpened,
        kFailed,  // the events said why; nothing may be written
    };
    Opening Open();

    // A new input takes the place of the old entry of its output when both
    // are files or both folders; any other meeting with an old entry that
    // stays is refused, naming that entry in `*clashing` while the event is
    // raised. False when the caller answered that the build should end.
    bool LeaveOutClashes(std::vector<PendingEntry>& fresh, std::string* clashing);
    // The new entry list: the old entries that stay, in their order, with
    // the fresh ones taking their places and the rest behind them. False
    // when nothing is added or taken out (the archive stays as it is).
    bool Merge(std::vector<PendingEntry>& fresh);
    // Entries that travel as stored are decoded and checked first; false
    // (after the events) when one is damaged or the check was cancelled.
    bool CheckCarriedEntries(const std::vector<PendingEntry>& list);

    // Carried entries travel as stored (per-file data of the level being
    // written, with CRCs); otherwise each is decoded and coded again.
    bool CopiesStored() const { return copyStored_; }
    // The old entry a carried one stands for.
    const EntryRecord& OldRecord(const PendingEntry& entry) const;

    // The self-extractor's front of the old archive (0 bytes when it had
    // none), then its bytes as stored: ReadStored gives the next ones.
    uint32_t FrontLength() const;
    void BeginFront();
    // A carried entry's bytes as stored, decrypted when the old archive's
    // files are encrypted, until EndStored.
    void BeginStored(const PendingEntry& entry);
    void ReadStored(uint8_t* buffer, uint32_t count);
    void EndStored();
    // A carried entry's content decoded: the stream gives its unpacked
    // bytes (a failure reads as their end); End throws a read failure,
    // reported as the entry's damage, when they are not whole or their CRC
    // does not hold.
    Stream& BeginContent(const PendingEntry& entry);
    void EndContent(const PendingEntry& entry);

    // The last failure came from reading the old archive (short, damaged,
    // a CRC mismatch), not from a source file or the new archive.
    bool ReadFailed() const { return readFailed_; }
    // Raises that failure: the damage of the entry being carried, unless
    // said already, and kEventArchiveReadFailed.
    void ReportReadFailure();

private:
    class ContentSource;
    void ReportCarriedDamage(const std::string& stored, EntryDamageKind kind);
    ArchiveEngine& Reader() const { return *reader_; }

    EngineCore& core_;
    const EngineOptions& options_;
    std::unique_ptr<ArchiveEngine> reader_;
    // Where the reader stands in the old archive's data area.
    PreviousArchive position_;
    std::unique_ptr<ContentSource> content_;
    bool copyStored_ = false;
    bool readFailed_ = false;
    // The stored name of the entry being carried over, named when reading
    // it fails; whether its damage has been reported already.
    std::string carrying_;
    bool damageReported_ = false;
};
