// What Build keeps while it works: the entries it is going to write and,
// when it updates an archive, that archive opened through an engine of its
// own together with where that engine stands in its data area.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/directory_walk.h"

class ArchiveEngine;

struct PendingEntry {
    FileEntry walk;        // as the walk reported it (native name)
    std::string stored;    // the name in the archive
    std::string diskPath;  // where the content is read from
    // >= 0: the entry of that index in the archive being updated.
    long previousIndex = -1;
};

struct PreviousArchive {
    std::unique_ptr<ArchiveEngine> reader;
    // Entries are copied as stored (per-file data of the level being
    // written, with CRCs); otherwise each is decoded and coded again.
    bool copyStored = false;
    // Per-file archives: where each entry's data starts in the data area.
    std::vector<uint64_t> offsets;
    // Solid archives: the stream is read once, in entry order; the entry
    // it stands at (entries before it are decoded or skipped).
    bool solidStarted = false;
    size_t solidNext = 0;
    // Reading the old archive failed (short, damaged, a CRC mismatch), as
    // opposed to reading a source file or writing the new archive.
    bool readFailed = false;
    // The stored name of the entry being carried over, named when reading
    // it fails; whether its damage has been reported already.
    std::string carrying;
    bool damageReported = false;
};
