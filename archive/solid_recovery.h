// Finding where a solid stream goes on behind a block that cannot be read
// (how, and what it costs: solid_recovery.cpp).
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "crypto/keystream_cipher.h"

class Stream;

// The solid stream a search looks at.
struct SolidSearch {
    uint64_t dataStart = 0;    // archive position of the data area
    uint64_t dataEnd = 0;      // where the data area ends
    uint32_t pieceSize = 0;    // the unpacked length of every block but the last
    bool encrypted = false;    // the data is stored through the keystream of `key`
    std::string key;
    uint64_t total = 0;        // unpacked bytes the stream holds
    uint64_t fetched = 0;      // of them, those read before the damage
};

// Where the stream goes on.
struct SolidResume {
    uint64_t at = 0;           // archive position of the next good block
    uint64_t unpackedAt = 0;   // the stream's unpacked position there
    bool keyed = false;        // encrypted: `cipher` is the keystream there
    KeystreamCipher cipher;
};

// The search, with its memory of where the stream last went on behind
// damage, so that the keystream of a later search is drawn from there.
class SolidRecovery {
public:
    // True with `resume` filled when a good block follows the block at
    // `failedAt` of `archive`; false when the rest of the stream is lost.
    bool FindResume(Stream& archive, const SolidSearch& search, uint64_t failedAt, SolidResume* resume);
    // A new run over the archive: every search draws from the start again.
    void Forget() { resumeCipherAt_ = 0; }

private:
    struct KeystreamCursor;
    struct ResyncWindow;

    bool SearchResume(uint64_t failedAt, uint64_t* resumeAt, uint64_t* unpackedAt, KeystreamCursor* cursor);
    bool ProbeHead(uint64_t position, KeystreamCursor& cursor, uint64_t* budget, uint32_t* unpacked,
                   uint64_t* end);
    bool HeadOnChain(uint64_t position, ResyncWindow& window, uint64_t* budget, uint32_t* unpacked,
                     uint64_t* end);
    bool ChainReachesEnd(uint64_t candidate, ResyncWindow& window, uint64_t* budget,
                         std::set<uint64_t>& rejected, uint64_t* unpacked);
    KeystreamCursor CursorAt(uint64_t position);

    // The search under way: the archive it reads and the stream it looks at.
    Stream* archive_ = nullptr;
    SolidSearch search_;
    // With a key: the keystream where the stream last went on behind damage
    // (position 0: none yet in this run).
    KeystreamCipher resumeCipher_;
    uint64_t resumeCipherAt_ = 0;
};
