// Opens one option dialog the way the main program does and prints the
// record or settings afterwards, one "name=value" line each, for the window
// tests. Usage:
//   dialog_host TEMPLATE [field=value ...]
// 117, 119, 130: the per-job dialogs on a record built from the fields.
// 120, 121: the defaults dialogs: settings loaded from the registry, the
//           record copied in, and after OK copied back and saved.
// 118: the environment dialog on the loaded settings (it saves on OK).
// both: a per-job compression dialog (117) on a second thread, as the
//       request thread shows it, while the defaults dialog 120 runs on the
//       main thread; both records are printed, "job." and "defaults." first.
// Field names are those of JobRequest; flag0..flag6 and data1..data5 are the
// self-extract options.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/job_request.h"
#include "platform/base_directory.h"
#include "resources/dialog_ids.h"
#include "settings/settings_state.h"
#include "settings/win32/option_dialogs.h"
#include "settings/win32/settings_registry.h"

namespace {

struct IntField {
    const char* name;
    int JobRequest::*field;
};

struct TextField {
    const char* name;
    std::string JobRequest::*field;
};

const IntField kIntFields[] = {
    {"action", &JobRequest::action},
    {"level", &JobRequest::level},
    {"selfExtract", &JobRequest::selfExtract},
    {"selfExtractOptionsOn", &JobRequest::selfExtractOptionsOn},
    {"cryptoType", &JobRequest::cryptoType},
    {"outputPathFlag", &JobRequest::outputPathFlag},
    {"keepExtension", &JobRequest::keepExtension},
    {"makeFolder", &JobRequest::makeFolder},
    {"priority", &JobRequest::priority},
};

const TextField kTextFields[] = {
    {"password", &JobRequest::password},
    {"keyFilePath", &JobRequest::keyFilePath},
    {"outputPath", &JobRequest::outputPath},
    {"sourceFolder", &JobRequest::sourceFolder},
    {"sourceName", &JobRequest::sourceName},
    {"outputName", &JobRequest::outputName},
};

bool SetField(JobRequest& record, const std::string& name, const std::string& value) {
    for (const IntField& field : kIntFields) {
        if (name == field.name) {
            record.*field.field = std::atoi(value.c_str());
            return true;
        }
    }
    for (const TextField& field : kTextFields) {
        if (name == field.name) {
            record.*field.field = value;
            return true;
        }
    }
    if (name.size() == 5 && name.compare(0, 4, "flag") == 0 && name[4] >= '0' && name[4] <= '6') {
        record.selfExtractFlags[name[4] - '0'] = std::atoi(value.c_str());
        return true;
    }
    if (name.size() == 5 && name.compare(0, 4, "data") == 0 && name[4] >= '1' && name[4] <= '5') {
        record.selfExtractData[name[4] - '0'] = value;
        return true;
    }
    return false;
}

void PrintRecord(const JobRequest& record, const char* prefix = "") {
    for (const IntField& field : kIntFields) {
        std::printf("%s%s=%d\n", prefix, field.name, record.*field.field);
    }
    for (const TextField& field : kTextFields) {
        std::printf("%s%s=%s\n", prefix, field.name, (record.*field.field).c_str());
    }
    for (int i = 0; i < kSelfExtractOptionCount; ++i) {
        std::printf("%sflag%d=%d\n", prefix, i, record.selfExtractFlags[i]);
    }
    for (int i = 1; i <= 5; ++i) std::printf("%sdata%d=%s\n", prefix, i, record.selfExtractData[i].c_str());
}

DWORD WINAPI RunJobDialog(LPVOID parameter) {
    RunCompressOptionsDialog(nullptr, IDD_COMPRESS_OPTIONS, *static_cast<JobRequest*>(parameter));
    return 0;
}

// The per-job dialog on its own thread and the defaults dialog at the same
// time, as a second instance's request can bring them.
void RunBothAtOnce(JobRequest& job) {
    LoadSettings();
    HANDLE thread = CreateThread(nullptr, 0, RunJobDialog, &job, 0, nullptr);
    JobRequest defaults = EditCompressDefaults(nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    PrintRecord(job, "job.");
    PrintRecord(defaults, "defaults.");
    LockGuard guard(SettingsLock());
    PrintRecord(TheCompressSettings(), "stored.");
}

void PrintEnvironment(const EnvironmentSettings& environment) {
    std::printf("Associate=%d\nSendTo=%d\nSetupArc=%d\nSetupExt=%d\nEndArcMB=%d\nEndExtMB=%d\n",
                environment.Associate, environment.SendTo, environment.SetupArc, environment.SetupExt,
                environment.EndArcMB, environment.EndExtMB);
    std::printf("AutoClose=%d\nTaskTray=%d\nMinimize=%d\nAnimation=%d\nPriority=%d\n", environment.AutoClose,
                environment.TaskTray, environment.Minimize, environment.Animation, environment.Priority);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: dialog_host TEMPLATE [field=value ...]\n");
        return 2;
    }
    // As the program's start-up does: the pickers start in this folder.
    InitBaseDirectory();
    bool both = std::string(argv[1]) == "both";
    int templateId = both ? 0 : std::atoi(argv[1]);
    JobRequest record;
    for (int i = 2; i < argc; ++i) {
        std::string argument = argv[i];
        size_t equals = argument.find('=');
        if (equals == std::string::npos || !SetField(record, argument.substr(0, equals), argument.substr(equals + 1))) {
            std::fprintf(stderr, "dialog_host: unknown field %s\n", argv[i]);
            return 2;
        }
    }

    if (both) {
        RunBothAtOnce(record);
        std::fflush(stdout);
        return 0;
    }
    switch (templateId) {
        case IDD_COMPRESS_OPTIONS:
            RunCompressOptionsDialog(nullptr, templateId, record);
            PrintRecord(record);
            break;
        case IDD_EXTRACT_OPTIONS:
            RunExtractOptionsDialog(nullptr, templateId, record);
            PrintRecord(record);
            break;
        case IDD_SELF_EXTRACT_DETAILS:
            std::printf("accepted=%d\n", RunSelfExtractDetailsDialog(nullptr, record));
            PrintRecord(record);
            break;
        case IDD_DEFAULT_COMPRESS:
            LoadSettings();
            PrintRecord(EditCompressDefaults(nullptr));
            break;
        case IDD_DEFAULT_EXTRACT:
            LoadSettings();
            PrintRecord(EditExtractDefaults(nullptr));
            break;
        case IDD_ENVIRONMENT: {
            LoadSettings();
            std::printf("accepted=%d\n", RunEnvironmentDialog(nullptr));
            LockGuard guard(SettingsLock());
            PrintEnvironment(TheEnvironmentSettings());
            break;
        }
        default:
            std::fprintf(stderr, "dialog_host: no dialog %d\n", templateId);
            return 2;
    }
    std::fflush(stdout);
    return 0;
}
