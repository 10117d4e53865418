// Writes one of the hostile archives of hostile_archives.h to a file:
//   make_hostile_archive solid FILE [CANDIDATE-BYTES] [--key KEY] [--stored]
//   make_hostile_archive intact FILE [--key KEY] [--stored]
//   make_hostile_archive bomb FILE [COPIES] [--short-names]
// "solid" zeroes the first block's tag and writes CANDIDATE-BYTES of
// candidate tags behind it; "intact" is the same archive undamaged. A bomb
// claims an entry count that suits names of up to 64 KiB, or with
// --short-names of up to 4 KiB (so a reader parses its entries).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostile_archives.h"
#include "file_contents.h"

static int Usage() {
    std::fprintf(stderr,
                 "usage: make_hostile_archive solid FILE [CANDIDATE-BYTES] [--key KEY] [--stored]\n"
                 "       make_hostile_archive intact FILE [--key KEY] [--stored]\n"
                 "       make_hostile_archive bomb FILE [COPIES] [--short-names]\n");
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string kind = argv[1];
    const char* path = argv[2];
    SolidArchiveShape solid;
    DirectoryBombShape bomb;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--key") == 0 && i + 1 < argc) {
            solid.encrypt = true;
            solid.key = argv[++i];
        } else if (std::strcmp(argv[i], "--short-names") == 0) {
            bomb.longestName = 4096;
        } else if (std::strcmp(argv[i], "--stored") == 0) {
            solid.codedBlocks = false;
        } else if (argv[i][0] >= '0' && argv[i][0] <= '9') {
            const unsigned long long value = std::strtoull(argv[i], nullptr, 10);
            solid.candidateBytes = value;
            bomb.copies = static_cast<uint32_t>(value);
        } else {
            return Usage();
        }
    }
    Bytes bytes;
    if (kind == "solid" || kind == "intact") {
        solid.damageFirstTag = kind == "solid";
        if (kind == "intact") solid.candidateBytes = 0;
        bytes = MakeSolidArchive(solid).bytes;
    } else if (kind == "bomb") {
        bytes = MakeDirectoryBomb(bomb);
    } else {
        return Usage();
    }
    if (!WriteWholeFile(path, bytes)) {
        std::perror(path);
        return 1;
    }
    return 0;
}
