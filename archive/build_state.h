// What Build keeps while it works: the entries it is going to write and,
// when it updates an archive, where the reader of the old archive stands
// in its data area (the update hands it to that reader's content reads).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/directory_walk.h"

struct PendingEntry {
    FileEntry walk;        // as the walk reported it (native name)
    std::string stored;    // the name in the archive
    std::string diskPath;  // where the content is read from
    // >= 0: the entry of that index in the archive being updated.
    long previousIndex = -1;
};

// Where an update's reader stands in the old archive's data area: where
// each entry's data starts (per-file archives), and in a solid one, which
// is read once in entry order, whether the stream has begun and the entry
// it stands at (entries before it are decoded or skipped).
struct PreviousArchive {
    std::vector<uint64_t> offsets;
    bool solidStarted = false;
    size_t solidNext = 0;
};
