// The user's options as the program holds them: the environment flags and
// the compression and extraction defaults (two JobRequest records), their
// defaults, the limits of the stored strings and the order in which they are
// read and written. The store under them is abstract, so this file knows no
// registry; on Windows it is the registry of the current user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/job_request.h"

// Application behaviour; each member is named like its stored value. 0 is
// off. Associate is not stored: it is derived from the file association.
struct EnvironmentSettings {
    int SendTo = 0;
    int SetupArc = 0;
    int SetupExt = 0;
    int EndArcMB = 0;
    int EndExtMB = 0;
    int AutoClose = 0;
    int TaskTray = 0;
    int Minimize = 0;
    int Animation = 0;
    int Priority = 0;
    int Associate = 0;
};

// Stored string limits, in bytes with the terminating zero.
const size_t kPathValueLimit = 261;
const size_t kSelfExtractDataLimit = 8192;
const size_t kPasswordLimit = 1024;

// Where the values live. Reads fall back to the given default on any
// failure (missing value, wrong size, longer than the limit); writes report
// nothing, as a failed write only leaves the old stored value.
class SettingsStore {
public:
    virtual ~SettingsStore() {}
    virtual uint32_t QueryDword(const char* name, uint32_t defaultValue) = 0;
    // maxLength counts the stored bytes including the terminator.
    virtual std::string QueryString(const char* name, size_t maxLength) = 0;
    // The protected password value, or the empty string.
    virtual std::string QueryPassword(const char* name) = 0;
    virtual void SetDword(const char* name, uint32_t value) = 0;
    virtual void SetString(const char* name, const std::string& text) = 0;
    // Never stores the text in clear.
    virtual void SetPassword(const char* name, const std::string& text) = 0;
};

// The value names of the self-extract options ("SelfExtractOptionFlag0"...,
// "SelfExtractOptionData1"...).
std::string SelfExtractFlagValueName(int index);
std::string SelfExtractDataValueName(int index);

// The state of both records before anything is read.
void ResetSettingsRecords(JobRequest& compress, JobRequest& extract);

// Reads every value in the stored order with the defaults of a first run.
// The records are expected to be reset already; fields that are not stored
// keep their values.
void ReadStoredSettings(SettingsStore& store, EnvironmentSettings& environment,
                        JobRequest& compress, JobRequest& extract);

void WriteEnvironmentValues(SettingsStore& store, const EnvironmentSettings& environment);
void WriteCompressValues(SettingsStore& store, const JobRequest& compress);
void WriteExtractValues(SettingsStore& store, const JobRequest& extract);
