// One piece of work from its source to the job that does it: the input paths
// and every option of one compression or extraction. The same record holds
// the stored compression and extraction defaults and is the working copy of
// the option dialogs. Copied by value everywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/key_kind.h"

enum JobAction : int {
    kActionNone = 0,           // kind still to be decided, or cancelled
    kActionCompress = 1,
    kActionExtract = 2,
    kActionExtractSelf = 3,    // extract a self-extracting executable (menu only)
};

const int kSelfExtractOptionCount = 7;

struct JobRequest {
    int action = kActionNone;
    int level = 1;
    int selfExtract = 0;
    int selfExtractOptionsOn = 0;
    int cryptoType = kCryptoNone;
    std::string password;
    std::string keyFilePath;
    int outputPathFlag = 0;
    int keepExtension = 0;
    int makeFolder = 0;
    std::string outputPath;
    std::string sourceFolder;
    std::string sourceName;
    std::string outputName;
    int pathCount = 0;
    std::vector<std::string> paths;
    int selfExtractFlags[kSelfExtractOptionCount] = {0, 0, 0, 0, 0, 0, 0};
    std::string selfExtractData[kSelfExtractOptionCount];  // only 1 to 5 are ever stored
    uint32_t archiveOffset = 0;
    int priority = 0;
};
