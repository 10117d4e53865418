#include "settings/settings_model.h"

namespace {

// The store holds unsigned 32-bit values and the records hold int. The casts keep the bits, so -1
// is stored as 0xFFFFFFFF and comes back as -1.
int ToInt(uint32_t value) { return static_cast<int>(value); }
uint32_t ToDword(int value) { return static_cast<uint32_t>(value); }

// The environment values in their stored order, each with the value a
// first run takes. "Priority" is passed on as stored; the dialogs only
// produce 0 to 2.
struct EnvironmentValue {
    const char* name;
    int EnvironmentSettings::*member;
    uint32_t firstRunValue;
};

const EnvironmentValue kEnvironmentValues[] = {
    {"SendTo", &EnvironmentSettings::SendTo, 0},       {"SetupArc", &EnvironmentSettings::SetupArc, 1},
    {"SetupExt", &EnvironmentSettings::SetupExt, 1},   {"EndArcMB", &EnvironmentSettings::EndArcMB, 1},
    {"EndExtMB", &EnvironmentSettings::EndExtMB, 1},   {"AutoClose", &EnvironmentSettings::AutoClose, 0},
    {"TaskTray", &EnvironmentSettings::TaskTray, 0},   {"Minimize", &EnvironmentSettings::Minimize, 0},
    {"Animation", &EnvironmentSettings::Animation, 0}, {"Priority", &EnvironmentSettings::Priority, 0},
};

// The values of the protection and output choices, which both records
// store, each under names of its own and in this order.
struct ChoiceValueNames {
    const char* cryptoType;
    const char* password;
    const char* keyFilePath;
    const char* outputPathFlag;
    const char* outputPath;
};

const ChoiceValueNames kCompressChoiceNames = {"ArcCryptoType", "ArcSpell", "ArcSpellFilePath",
                                               "ArcOutputPathFlag", "ArcOutputPath"};
const ChoiceValueNames kExtractChoiceNames = {"ExtCryptoType", "ExtSpell", "ExtSpellFilePath",
                                              "ExtOutputPathFlag", "ExtOutputPath"};

void ReadChoiceValues(SettingsStore& store, const ChoiceValueNames& names, JobRequest& record) {
    record.cryptoType = ToInt(store.QueryDword(names.cryptoType, 0));
    record.password = store.QueryPassword(names.password);
    record.keyFilePath = store.QueryString(names.keyFilePath, kPathValueLimit);
    record.outputPathFlag = ToInt(store.QueryDword(names.outputPathFlag, 0));
    record.outputPath = store.QueryString(names.outputPath, kPathValueLimit);
}

void WriteChoiceValues(SettingsStore& store, const ChoiceValueNames& names, const JobRequest& record) {
    store.SetDword(names.cryptoType, ToDword(record.cryptoType));
    store.SetPassword(names.password, record.password);
    store.SetString(names.keyFilePath, record.keyFilePath);
    store.SetDword(names.outputPathFlag, ToDword(record.outputPathFlag));
    store.SetString(names.outputPath, record.outputPath);
}

}  // namespace

// The index is appended in decimal without padding, so 3 gives "SelfExtractOptionFlag3".
// Renumbering the options would attach values already stored to other options.
std::string SelfExtractFlagValueName(int index) {
    return "SelfExtractOptionFlag" + std::to_string(index);
}

std::string SelfExtractDataValueName(int index) {
    return "SelfExtractOptionData" + std::to_string(index);
}

void ResetSettingsRecords(JobRequest& compress, JobRequest& extract) {
    // The list holds pointers, so the loop changes the caller's records and not copies.
    for (JobRequest* record : {&compress, &extract}) {
        record->action = kActionNone;
        record->level = 1;
        record->selfExtract = 0;
        record->selfExtractOptionsOn = 0;
        record->cryptoType = kCryptoNone;
        record->password.clear();
        record->keyFilePath.clear();
        record->outputPath.clear();
        record->outputPathFlag = 0;
        record->makeFolder = 0;
    }
    // Reset for compression alone, just as the read loads it for compression alone. The
    // self-extract flags and texts are not cleared here; the read overwrites all seven flags and
    // texts 1 to 5.
    compress.keepExtension = 0;
}

void ReadStoredSettings(SettingsStore& store, EnvironmentSettings& environment,
                        JobRequest& compress, JobRequest& extract) {
    for (const EnvironmentValue& value : kEnvironmentValues) {
        environment.*value.member = ToInt(store.QueryDword(value.name, value.firstRunValue));
    }

    compress.level = ToInt(store.QueryDword("ArchiveLevel", 1));
    compress.selfExtract = ToInt(store.QueryDword("SelfExtractFlag", 0));
    compress.selfExtractOptionsOn = ToInt(store.QueryDword("SelfExtractOption", 0));
    ReadChoiceValues(store, kCompressChoiceNames, compress);
    compress.keepExtension = ToInt(store.QueryDword("ArcFileExtension", 0));
    for (int i = 0; i < kSelfExtractOptionCount; ++i) {
        compress.selfExtractFlags[i] = ToInt(store.QueryDword(SelfExtractFlagValueName(i).c_str(), 0));
    }
    for (int i = 1; i <= 5; ++i) {
        compress.selfExtractData[i] =
            store.QueryString(SelfExtractDataValueName(i).c_str(), kSelfExtractDataLimit);
    }

    ReadChoiceValues(store, kExtractChoiceNames, extract);
    extract.makeFolder = ToInt(store.QueryDword("ExtMakeFolder", 0));
}

void WriteEnvironmentValues(SettingsStore& store, const EnvironmentSettings& environment) {
    for (const EnvironmentValue& value : kEnvironmentValues) {
        store.SetDword(value.name, ToDword(environment.*value.member));
    }
}

void WriteCompressValues(SettingsStore& store, const JobRequest& compress) {
    store.SetDword("ArchiveLevel", ToDword(compress.level));
    store.SetDword("SelfExtractFlag", ToDword(compress.selfExtract));
    store.SetDword("SelfExtractOption", ToDword(compress.selfExtractOptionsOn));
    WriteChoiceValues(store, kCompressChoiceNames, compress);
    store.SetDword("ArcFileExtension", ToDword(compress.keepExtension));
    for (int i = 0; i < kSelfExtractOptionCount; ++i) {
        store.SetDword(SelfExtractFlagValueName(i).c_str(), ToDword(compress.selfExtractFlags[i]));
    }
    for (int i = 1; i <= 5; ++i) {
        store.SetString(SelfExtractDataValueName(i).c_str(), compress.selfExtractData[i]);
    }
}

void WriteExtractValues(SettingsStore& store, const JobRequest& extract) {
    WriteChoiceValues(store, kExtractChoiceNames, extract);
    store.SetDword("ExtMakeFolder", ToDword(extract.makeFolder));
}
