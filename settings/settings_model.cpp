#include "settings/settings_model.h"

namespace {

int ToInt(uint32_t value) { return static_cast<int>(value); }
uint32_t ToDword(int value) { return static_cast<uint32_t>(value); }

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

std::string SelfExtractFlagValueName(int index) {
    return "SelfExtractOptionFlag" + std::to_string(index);
}

std::string SelfExtractDataValueName(int index) {
    return "SelfExtractOptionData" + std::to_string(index);
}

void ResetSettingsRecords(JobRequest& compress, JobRequest& extract) {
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
    compress.keepExtension = 0;
}

void ReadStoredSettings(SettingsStore& store, EnvironmentSettings& environment,
                        JobRequest& compress, JobRequest& extract) {
    environment.SendTo = ToInt(store.QueryDword("SendTo", 0));
    environment.SetupArc = ToInt(store.QueryDword("SetupArc", 1));
    environment.SetupExt = ToInt(store.QueryDword("SetupExt", 1));
    environment.EndArcMB = ToInt(store.QueryDword("EndArcMB", 1));
    environment.EndExtMB = ToInt(store.QueryDword("EndExtMB", 1));
    environment.AutoClose = ToInt(store.QueryDword("AutoClose", 0));
    environment.TaskTray = ToInt(store.QueryDword("TaskTray", 0));
    environment.Minimize = ToInt(store.QueryDword("Minimize", 0));
    environment.Animation = ToInt(store.QueryDword("Animation", 0));
    // Passed on as stored; the dialogs only produce 0 to 2.
    environment.Priority = ToInt(store.QueryDword("Priority", 0));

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
    store.SetDword("SendTo", ToDword(environment.SendTo));
    store.SetDword("SetupArc", ToDword(environment.SetupArc));
    store.SetDword("SetupExt", ToDword(environment.SetupExt));
    store.SetDword("EndArcMB", ToDword(environment.EndArcMB));
    store.SetDword("EndExtMB", ToDword(environment.EndExtMB));
    store.SetDword("AutoClose", ToDword(environment.AutoClose));
    store.SetDword("TaskTray", ToDword(environment.TaskTray));
    store.SetDword("Minimize", ToDword(environment.Minimize));
    store.SetDword("Animation", ToDword(environment.Animation));
    store.SetDword("Priority", ToDword(environment.Priority));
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
