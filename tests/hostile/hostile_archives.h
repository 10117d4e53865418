// Archives shaped to cost a reader as much as possible, built in memory:
//
// - a solid archive whose first block has lost its tag and whose data area
//   then holds a long run of candidate block tags ("ZRB0" with a length of
//   0, which no block has), so that going on behind the damage meets a
//   candidate every eight bytes;
// - a directory bomb: a small compressed directory whose blocks each expand
//   to 1 MiB of zeros, with an entry count large enough that the plain
//   length it announces passes every bound a reader can check up front.
//
// The tests, the benchmark and the fuzz targets share them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

struct SolidArchiveShape {
    uint32_t blocks = 14;         // 1 MiB pieces of the solid stream
    uint32_t filesPerBlock = 2;   // files of equal size in every piece
    bool codedBlocks = true;      // false: stored blocks (quick to build)
    std::string key;              // with encrypt: "" is the check text
    bool encrypt = false;
    // Bytes of candidate tags written behind the first block's tag, which
    // is zeroed; 0 with damageFirstTag false: the intact archive.
    uint64_t candidateBytes = 0;
    bool damageFirstTag = false;
    uint32_t seed = 24;
};

struct HostileArchive {
    Bytes bytes;
    std::vector<std::string> names;  // stored names, in directory order
    std::vector<Bytes> contents;     // the files' contents, in the same order
    std::vector<uint64_t> blockStarts;  // archive offsets of the solid blocks, then the data end
};

HostileArchive MakeSolidArchive(const SolidArchiveShape& shape);

struct DirectoryBombShape {
    uint32_t copies = 3000;  // blocks of 1 MiB of zeros in the body
    // 0: the smallest count whose largest directory, with names of up to
    // `longestName` bytes, covers the announced plain length.
    uint32_t entryCount = 0;
    uint32_t longestName = 65535;
};

// The archive: a lead record, an empty data area and the header block.
Bytes MakeDirectoryBomb(const DirectoryBombShape& shape);
// The block container of 1 MiB of zeros as the codec writes it (42 bytes).
const Bytes& ZeroMebibyteBlock();
