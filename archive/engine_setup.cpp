#include "archive/engine_setup.h"

#include <new>

#include "archive/archive_engine.h"
#include "crypto/key_file.h"
#include "platform/vml_exception.h"

void SetEngineLevel(ArchiveEngine& engine, int level) {
    if (level < 0 || level > 2) return;
    engine.compressFiles = level != 0;
    engine.compressHeader = level != 0;
    engine.solid = level == 2;
}

void SetEngineKeyText(ArchiveEngine& engine, int cryptoType, const std::string& keyText) {
    engine.encryptFiles = cryptoType;
    engine.encryptHeader = cryptoType;
    engine.key = cryptoType == kCryptoNone ? std::string() : keyText;
}

bool SetEngineKey(ArchiveEngine& engine, int cryptoType, const std::string& password,
                  const std::string& keyFilePath) {
    std::string keyText = cryptoType == kCryptoPassword ? password : std::string();
    if (cryptoType == kCryptoKeyFile && ReadKeyFile(keyFilePath, &keyText) == kKeyFileUnreadable) {
        SetEngineKeyText(engine, kCryptoNone, std::string());
        return false;
    }
    SetEngineKeyText(engine, cryptoType, keyText);
    return true;
}

void SetEnginePrefix(ArchiveEngine& engine, const std::vector<uint8_t>& prefix) {
    engine.hasPrefix = !prefix.empty();
    engine.prefix = prefix.empty() ? nullptr : prefix.data();
    engine.prefixLength = static_cast<uint32_t>(prefix.size());
}

OpenOutcome OpenEngineArchive(ArchiveEngine& engine) {
    try {
        if (engine.Open()) return kOpenDone;
    } catch (const VmlException&) {
        return kOpenFailed;
    } catch (const std::bad_alloc&) {
        return kOpenFailed;
    }
    if (engine.keyError) return kOpenKeyError;
    return engine.headerCrcError ? kOpenCrcReported : kOpenFailed;
}
