// The options every client sets the same way: the level, the key, the
// self-extractor prefix; and what a failed Open means.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/key_kind.h"

class ArchiveEngine;
struct EngineOptions;

// compressFiles, compressHeader and solid from the level (0 none, 1 per
// file, 2 solid); a level outside 0..2 leaves the defaults (those of
// level 1).
void SetEngineLevel(EngineOptions& options, int level);

// encryptFiles and encryptHeader from the key kind (CryptoType: non-zero,
// encrypted), key = the key text (the password, or what ReadKeyFile gave);
// no key for kCryptoNone.
void SetEngineKeyText(EngineOptions& options, int cryptoType, const std::string& keyText);

// The same from the password or the key file, which is read here (once).
// False when the key file cannot be read; the options then hold no key.
bool SetEngineKey(EngineOptions& options, int cryptoType, const std::string& password,
                  const std::string& keyFilePath);

// The stub and marker block written before the archive; the options keep a
// pointer, so `prefix` must outlive Build. An empty prefix writes none.
void SetEnginePrefix(EngineOptions& options, const std::vector<uint8_t>& prefix);

enum OpenOutcome : int {
    kOpenDone,           // the directory is loaded
    kOpenKeyError,       // no key, or a wrong one: ask for another and try again
    kOpenCrcReported,    // the directory's CRC did not match; its event has said so
    kOpenFailed,         // not an archive, damaged or cut short: nothing said yet
};

// Open, with the reason of a failure. A directory so damaged that decoding it
// throws, or one too large for memory, is kOpenFailed as well.
OpenOutcome OpenEngineArchive(ArchiveEngine& engine);
