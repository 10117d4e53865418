#include "app/engine_setup.h"

#include "app/engine_callbacks.h"
#include "archive/archive_engine.h"
#include "crypto/key_file.h"

void AttachEngineToJob(ArchiveEngine& engine, JobHost& host) {
    engine.context = &host;
    engine.progressCallback = OnEngineProgress;
    engine.eventCallback = OnEngineEvent;
    engine.workerCount = 0;
}

bool SetEngineKey(ArchiveEngine& engine, const JobRequest& job) {
    engine.encryptFiles = job.cryptoType;
    engine.encryptHeader = job.cryptoType;
    engine.key.clear();
    if (job.cryptoType == kCryptoPassword) {
        engine.key = job.password;
    } else if (job.cryptoType == kCryptoKeyFile) {
        std::string keyText;
        if (!KeyTextFromFile(job.keyFilePath, &keyText)) return false;
        engine.key = keyText;
    }
    return true;
}

void SetEngineLevel(ArchiveEngine& engine, int level) {
    switch (level) {
    case 0:
        engine.compressFiles = false;
        engine.compressHeader = false;
        engine.solid = false;
        break;
    case 1:
        engine.compressFiles = true;
        engine.compressHeader = true;
        engine.solid = false;
        break;
    case 2:
        engine.compressFiles = true;
        engine.compressHeader = true;
        engine.solid = true;
        break;
    default:
        break;
    }
}
