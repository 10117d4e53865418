// The engine's reader: opens the archive at the options' path and start,
// finds, decrypts, checks and (when compressed) decodes its directory, of
// the current layout or of the two legacy ones, and keeps the archive open
// for the extractor and for an update that carries its entries over. What
// it loads goes to the engine's results (the entries, the key and CRC
// errors, where the data starts) and to its facts (how the data is made).
// Nothing read from the file is trusted for sizes or positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_facts.h"
#include "platform/file_stream.h"

class DirectoryParser;
class EngineCore;
class EngineWorkspace;
struct EngineOptions;
struct EngineResults;

class ArchiveReader {
public:
    // The engine's options, core, workspace and results, which outlive it.
    ArchiveReader(const EngineOptions& options, EngineCore& core, EngineWorkspace& workspace,
                  EngineResults& results);

    // Reads the directory; false when the file is missing, is no archive, or
    // its directory cannot be read or is refused after an event. A damaged
    // compressed directory raises code 5.
    bool Open();
    void Close();
    // The directory is loaded; Forget makes the next use open again (another
    // archive path or start).
    bool Loaded() const { return directoryLoaded_; }
    void Forget() { directoryLoaded_ = false; }
    const ArchiveFacts& Facts() const { return facts_; }
    // When nothing is at the archive path but a replacement on Windows was
    // cut off after it moved the old archive aside, and no writer is at
    // work: moves that copy back and raises kEventArchiveRestored.
    bool RestoreMissingArchive();
    // Some entry that ExtractAll would write already exists below the
    // output folder (opens on demand; false when that fails).
    bool AnyEntryExists();

    // The open archive, the file position where its data area starts and
    // where it ends (the directory's position, or the file's end for a
    // legacy archive whose directory comes first).
    Stream& Archive() { return *archiveStream_; }
    uint64_t DataAt() const;
    uint64_t DataEnd() const { return dataEnd_; }

    // Bytes as stored: the self-extractor's front (the archiveStart bytes
    // before the archive), or the data of entry `index` at `offset` in the
    // data area, decrypted when the archive's files are encrypted; ReadStored
    // gives the next bytes (code 5 when short) until EndStored.
    void BeginStoredFront();
    void BeginStoredEntry(size_t index, uint64_t offset);
    void ReadStored(uint8_t* buffer, uint32_t count);
    void EndStored();

private:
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
    void DropEntries();

    const EngineOptions& options_;
    EngineCore& core_;
    EngineWorkspace& workspace_;
    EngineResults& results_;

    std::unique_ptr<FileStream> archiveStream_;
    bool directoryLoaded_ = false;
    ArchiveFacts facts_;
    uint64_t dataEnd_ = 0;
};
