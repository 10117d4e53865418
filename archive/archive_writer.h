// The engine's writer: Build gathers and orders the entries, streams every
// file's content into the data area piece by piece (on the workspace's
// pool when it has one, through its PackingPool), writes the directory
// last and patches the lead record to point at it. The archive is written
// under a temporary name and put in place only when it is complete. On an
// archive that exists and updateExisting, its entries are carried into the
// new one (ArchiveUpdate, archive_update.h).
//
// The writer works on its engine's core, options, results and workspace,
// which the engine hands it by reference. Build changes two things of the
// options, as the engine's door describes: compressHeader is cleared when
// the plain directory is chosen, and excludedNames notes the patterns that
// left something out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/packing_pool.h"

class ArchiveUpdate;
class ArchiveWriterLock;
class EngineCore;
class EngineWorkspace;
class FileStream;
class Stream;
struct EngineOptions;
struct EngineResults;
struct PendingEntry;  // archive/build_state.h

class ArchiveWriter {
public:
    ArchiveWriter(EngineCore& core, EngineOptions& options, EngineResults& results, EngineWorkspace& workspace);
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Needs the workspace allocated; true when the archive is complete and
    // in place (or an update found nothing to change).
    bool Build();
    // While kEventSourceNameNotStorable is raised for an item that would be
    // stored or unpacked where another is: that other one. Empty otherwise.
    const std::string& ClashingSource() const { return clashingSource_; }
    // While kEventCompressingFile is raised: it names a folder entry.
    bool AnnouncingFolder() const { return packing_.AnnouncingFolder(); }

private:
    bool CheckArchivePath(bool* exists);
    bool TakeWriterLock(ArchiveWriterLock& lock);
    void NoteWorkFileFailure(const std::string& path);
    void SweepTemporaries();
    bool IsArchiveItself(const std::string& diskPath, uint64_t size, uint64_t archiveSize);
    bool GatherEntries(std::vector<PendingEntry>& list, uint64_t archiveSize);
    bool WriteTemporary(std::vector<PendingEntry>& list);
    uint64_t ProgressBytesOf(const PendingEntry& entry) const;
    bool WriteArchive(FileStream& archive, std::vector<PendingEntry>& list);
    bool WriteEntryData(FileStream& archive, PendingEntry& entry, EntryRecord& record);
    // An entry's content, `size` bytes of `source`, into the data area.
    void WriteEntryContent(FileStream& archive, Stream& source, uint64_t size, const std::string& stored,
                           uint64_t* storedSize);
    void WritePieces(FileStream& archive, Stream& source, uint64_t size, uint64_t* storedSize);
    void AppendSolid(FileStream& archive, Stream& source, uint64_t size);
    void FlushSolid(FileStream& archive);
    // One part of the directory (the records, the names): its plain bytes
    // and, when they were compressed on this thread's codec while the pool
    // coded the last blocks, its blocks and the progress they reported, to
    // be reported when their turn comes.
    struct DirectoryPart {
        std::vector<uint8_t> plain;
        bool compressedAhead = false;
        std::vector<uint8_t> blocks;                  // one after another
        std::vector<uint32_t> lengths;                // each piece's length
        std::vector<std::vector<uint64_t>> progress;  // each piece's in-block progress
    };
    void CompressPieces(const std::vector<uint8_t>& plain, std::vector<uint8_t>& blocks, DirectoryPart* ahead);
    void CompressAhead(DirectoryPart& part);
    void AppendCompressed(const DirectoryPart& part, std::vector<uint8_t>& out);
    void WriteDirectory(FileStream& archive, const DirectoryPart& records, const DirectoryPart& names,
                        size_t entryCount);

    // Updating: the archive that was at archivePath, carried over.
    bool OpenUpdate();
    void CopyUpdatedFront(FileStream& archive);
    void CarryOverEntry(FileStream& archive, const PendingEntry& entry, EntryRecord& record);
    void CopyStoredEntry(FileStream& archive, const PendingEntry& entry, EntryRecord& record);
    void RecodeEntry(FileStream& archive, const PendingEntry& entry, EntryRecord& record);

    EngineCore& core_;
    EngineOptions& options_;
    EngineResults& results_;
    EngineWorkspace& workspace_;
    PackingPool packing_;
    // While Build updates an archive: that archive.
    std::unique_ptr<ArchiveUpdate> update_;
    std::string clashingSource_;
    // The file being read, named in the event of its read failure.
    std::string filePath_;
    // The bytes of the solid stream collected for its next block.
    uint32_t solidCollected_ = 0;
};
