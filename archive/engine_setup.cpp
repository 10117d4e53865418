/*
 * Fills an engine's options from a level, a key and a prefix, and turns the result of opening into
 * one outcome. The setters work on the options alone, so they belong before the open.
 */
#include "archive/engine_setup.h"

#include <new>

#include "archive/archive_engine.h"
#include "crypto/key_file.h"
#include "platform/vml_exception.h"

void SetEngineLevel(EngineOptions& options, int level) {
    // An unknown level leaves the options untouched. Level 1 compresses without solid, level 2
    // does both.
    if (level < 0 || level > 2) return;
    options.compressFiles = level != 0;
    options.compressHeader = level != 0;
    options.solid = level == 2;
}

void SetEngineKeyText(EngineOptions& options, int cryptoType, const std::string& keyText) {
    options.encryptFiles = cryptoType;
    options.encryptHeader = cryptoType;
    options.key = cryptoType == kCryptoNone ? std::string() : keyText;
}

bool SetEngineKey(EngineOptions& options, int cryptoType, const std::string& password,
                  const std::string& keyFilePath) {
    std::string keyText = cryptoType == kCryptoPassword ? password : std::string();
    if (cryptoType == kCryptoKeyFile && ReadKeyFile(keyFilePath, &keyText) == kKeyFileUnreadable) {
        // An unreadable key file also clears any earlier key and kind.
        SetEngineKeyText(options, kCryptoNone, std::string());
        return false;
    }
    SetEngineKeyText(options, cryptoType, keyText);
    return true;
}

void SetEnginePrefix(EngineOptions& options, const std::vector<uint8_t>& prefix) {
    options.hasPrefix = !prefix.empty();
    // Only the pointer is kept: the vector must stay alive and unchanged while the options are
    // used.
    options.prefix = prefix.empty() ? nullptr : prefix.data();
    options.prefixLength = static_cast<uint32_t>(prefix.size());
}

OpenOutcome OpenEngineArchive(ArchiveEngine& engine) {
    try {
        if (engine.Open()) return kOpenDone;
    } catch (const VmlException&) {
        return kOpenFailed;
    } catch (const std::bad_alloc&) {
        return kOpenFailed;
    }
    // A key error takes precedence when both flags are set.
    if (engine.Results().keyError) return kOpenKeyError;
    return engine.Results().headerCrcError ? kOpenCrcReported : kOpenFailed;
}
