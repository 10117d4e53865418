// What Open learns about an archive from its directory: how its data is
// made. The options of a Build (archive/engine_options.h) are another
// thing: Open never changes them, and a client that rewrites an archive as
// it was made takes the level from here.
#pragma once

#include <cstdint>

struct ArchiveFacts {
    bool solid = false;            // one stream for all files
    bool filesCompressed = false;  // the files' data is coded in blocks
    bool filesEncrypted = false;   // the files' data is encrypted
    bool fileCrcs = true;          // every file has a CRC to check (legacy archives may not)
    uint64_t totalUnpacked = 0;    // the bytes of every entry, unpacked

    // 0 no compression, 1 per file, 2 solid, as SetEngineLevel takes it.
    int Level() const { return solid ? 2 : (filesCompressed ? 1 : 0); }
};
