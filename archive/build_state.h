// What Build keeps while it works: the entries it is going to write and,
// when it updates an archive, where the old archive's entries start in its
// data area (the update hands them to that reader's reads).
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

// The old archive's data area as an update reads it: where each entry's
// data starts (per-file archives; its reader's extractor keeps where a
// solid stream stands).
struct PreviousArchive {
    std::vector<uint64_t> offsets;
};
