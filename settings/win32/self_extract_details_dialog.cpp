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

struct DetailsDialogRun {
    JobRequest record;
    bool accepted = false;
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

INT_PTR CALLBACK DetailsProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        AttachDialogContext(dialog, lParam);
        Initialise(dialog, reinterpret_cast<DetailsDialogRun*>(lParam)->record);
        return TRUE;
    }
    DetailsDialogRun* run = DialogContext<DetailsDialogRun>(dialog);
    if (run == nullptr || message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
    int id = LOWORD(wParam);
    if (id == IDOK) {
        Accept(dialog, run->record);
        run->accepted = true;
        EndDialog(dialog, 1);
    } else if (id == IDCANCEL) {
        EndDialog(dialog, 0);
    } else {
        ApplyEnabling(dialog, id);
    }
    return TRUE;
}

}  // namespace

int RunSelfExtractDetailsDialog(HWND owner, JobRequest& record) {
    DetailsDialogRun run;
    run.record = record;
    RunModalDialog(IDD_SELF_EXTRACT_DETAILS, owner, DetailsProcedure, &run);
    if (!run.accepted) return 0;
    for (int i = 0; i < kSelfExtractOptionCount; ++i) {
        record.selfExtractFlags[i] = run.record.selfExtractFlags[i];
        record.selfExtractData[i] = run.record.selfExtractData[i];
    }
    return 1;
}
