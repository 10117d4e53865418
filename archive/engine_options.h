// What a client hands an ArchiveEngine whole before an operation: the
// options of Build, Open and ExtractAll in one record, and the callbacks
// the engine reports through in another (archive/engine_setup.h fills in
// the level, the key and the self-extractor prefix the same way for every
// client).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/entry_patterns.h"

class ArchiveEngine;
class Stream;

// (done low, done high, total low, total high, engine); the result is ignored.
typedef int (*ProgressCallback)(uint32_t doneLow, uint32_t doneHigh, uint32_t totalLow,
                                uint32_t totalHigh, ArchiveEngine* engine);
// (event code, text: a path or empty, engine) -> answer; -1 when none is set.
typedef int (*EngineEventCallback)(uint32_t code, std::string text, ArchiveEngine* engine);

struct EngineOptions {
    // What Build writes: the level (compressFiles, compressHeader, solid),
    // the key kind of the data and the directory (CryptoType) and the key
    // text. Open reads an encrypted directory with `key` when encryptHeader
    // is not kCryptoNone, and raises kEventKeyMissing otherwise.
    bool compressFiles = true;
    int encryptFiles = 0;
    bool compressHeader = true;
    int encryptHeader = 0;
    bool solid = false;
    std::string key;

    // The archive file, and where in it the archive begins (behind a
    // self-extractor's front: FindSelfExtractArchive or LocateArchiveStart
    // give it).
    std::string archivePath;
    uint32_t archiveStart = 0;

    // Build: the items to pack.
    std::vector<std::string> sources;
    // Build: the folder each source's items are stored under, one per
    // source, "\"-separated without a separator at either end (zrk stores
    // src/a.txt for the input src/a.txt). Empty, or no string for a source:
    // its items keep their walk names, a source's name under its folder, as
    // the window program stores them.
    std::vector<std::string> sourceFolders;
    // Build leaves out every item of the walk that one of these patterns
    // chooses (matched against its name as it will be stored, in native
    // form, see entry_patterns.h); afterwards the engine's
    // Options().excludedNames.NeverChosen() are the patterns that left
    // nothing out.
    PatternList excludedNames;
    // Build: the stub and marker block written in front of the archive (not
    // owned; it must outlive Build). None when hasPrefix is false.
    bool hasPrefix = false;
    const uint8_t* prefix = nullptr;
    uint32_t prefixLength = 0;

    // Build, when an archive already exists at archivePath: false replaces
    // it; true updates it. Updating keeps its entries (opened with `key`, so
    // a wrong key fails before anything is written), replaces an entry whose
    // stored name a source item also has, and adds the other source items;
    // the new archive gets these options' level and key, and the old one's
    // self-extractor when it had one and hasPrefix is false. Entries of a
    // per-file archive whose level stays are copied as stored (decrypted and
    // encrypted again when a key is involved); other entries are decoded,
    // checked against their CRC and coded again. An update that changes
    // nothing leaves the archive untouched. A file at archivePath that is no
    // archive raises kEventExistingNotArchive; one that begins as an archive
    // but cannot be opened is damaged and never replaced. Every entry that
    // is copied as stored is decoded and checked against its CRC first.
    bool updateExisting = false;
    // Build, updating: stored names of entries of the existing archive to
    // leave out of the new one.
    std::vector<std::string> removeEntries;

    // ExtractAll: the folder the entries are written below.
    std::string outputFolder;
    // ExtractAll writes each file directly in outputFolder under the last
    // part of its stored name, leaving the stored folders out; folder
    // entries make nothing. Two entries of one name meet as an existing
    // file does (kEventOutputExists).
    bool withoutFolders = false;
    // ExtractAll decodes every entry and checks its CRC but writes nothing
    // (no folders, no files, no question about existing files).
    bool verifyOnly = false;
    // With verifyOnly: the content of every file goes to this stream (the
    // caller's, not owned) instead of nowhere.
    Stream* verifyOutput = nullptr;

    // Codec workers for Build and ExtractAll: 1 codes every block on the
    // calling thread; 0 means one per processor; the pool takes no more than
    // fit the machine's memory (BlockPool::WorkersThatFit). The archive's
    // bytes, the events and the progress are the same for every count.
    uint32_t workerCount = 1;

    // Test hook: every stream the engine writes (the archive, extracted files)
    // takes at most this many bytes in all, as a full disk would.
    uint64_t writeLimitForTesting = UINT64_MAX;
};

// What the owner of a running Build or ExtractAll asks of it through
// `control` (another thread may change it at any time). The engine looks at
// it between entries and after every piece or block it has processed.
enum EngineControl : int {
    kControlRun = 0,
    kControlHold = 1,    // wait there until the value changes
    kControlCancel = 2,  // stop there: kEventCancelled, and the operation fails
};

struct EngineCallbacks {
    ProgressCallback progressCallback = nullptr;
    EngineEventCallback eventCallback = nullptr;
    void* context = nullptr;  // the caller's data, for its callbacks
    // What the owner asks of a running Build or ExtractAll (EngineControl;
    // another thread may change it at any time). None: the operation always
    // runs to its end. A cancelled Build leaves no archive (a file it was
    // replacing stays as it was); a cancelled ExtractAll keeps the files it
    // finished and removes the one it was writing.
    const std::atomic<int>* control = nullptr;
};
