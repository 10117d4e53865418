// Template 130: the self-extract option flags 0 to 6 and texts 1 to 5.
#include <string>

#include "resources/dialog_ids.h"
#include "settings/win32/dialog_support.h"
#include "settings/win32/option_dialogs.h"

namespace {

// Texts are read through a buffer of 8192 bytes.
const size_t kOptionTextLength = 8191;

struct FlagControl {
    int flag;
    int checkBox;
    int edit;  // 0: the flag has no text
};

const FlagControl kFlagControls[] = {
    {0, IDC_SFX_NO_WINDOW, 0},
    {1, IDC_SFX_TITLE, IDC_SFX_TITLE_TEXT},
    {2, IDC_SFX_FOLDER, IDC_SFX_FOLDER_TEXT},
    {3, IDC_SFX_MAIN_FILE, IDC_SFX_MAIN_FILE_TEXT},
    {4, IDC_SFX_OPEN_FILE, IDC_SFX_OPEN_FILE_TEXT},
    {5, IDC_SFX_RUN_COMMAND, IDC_SFX_RUN_COMMAND_TEXT},
    {6, IDC_SFX_DELETE_AFTER, 0},
};

void Initialise(HWND dialog, const JobRequest& record);
void Accept(HWND dialog, JobRequest& record);
void ApplyEnabling(HWND dialog, int checkBox);

struct DetailsDialogRun : ModalDialog {
    JobRequest record;
    bool accepted = false;

    void OnInit() override { Initialise(Window(), record); }
    void OnOk() override {
        Accept(Window(), record);
        accepted = true;
        End(1);
    }
    void OnCancel() override { End(0); }
    bool OnCommand(int id) override {
        ApplyEnabling(Window(), id);
        return true;
    }
};

void Initialise(HWND dialog, const JobRequest& record) {
    for (const FlagControl& control : kFlagControls) {
        // Only exactly 1 counts as on; anything else shows unchecked.
        SetItemChecked(dialog, control.checkBox, record.selfExtractFlags[control.flag] == 1);
        if (control.edit == 0) continue;
        SetItemText(dialog, control.edit, record.selfExtractData[control.flag]);
        EnableItem(dialog, control.edit, record.selfExtractFlags[control.flag] == 1);
    }
}

void Accept(HWND dialog, JobRequest& record) {
    for (const FlagControl& control : kFlagControls) {
        record.selfExtractFlags[control.flag] = IsItemChecked(dialog, control.checkBox) ? 1 : 0;
        // Stored whatever the check box says: a disabled field keeps its text.
        if (control.edit != 0) {
            record.selfExtractData[control.flag] = GetItemText(dialog, control.edit, kOptionTextLength);
        }
    }
}

void ApplyEnabling(HWND dialog, int checkBox) {
    for (const FlagControl& control : kFlagControls) {
        if (control.checkBox == checkBox && control.edit != 0) {
            EnableItem(dialog, control.edit, IsItemChecked(dialog, checkBox));
        }
    }
}

}  // namespace

int RunSelfExtractDetailsDialog(HWND owner, JobRequest& record) {
    DetailsDialogRun run;
    run.record = record;
    RunModalDialog(run, IDD_SELF_EXTRACT_DETAILS, owner);
    if (!run.accepted) return 0;
    for (int i = 0; i < kSelfExtractOptionCount; ++i) {
        record.selfExtractFlags[i] = run.record.selfExtractFlags[i];
        record.selfExtractData[i] = run.record.selfExtractData[i];
    }
    return 1;
}
