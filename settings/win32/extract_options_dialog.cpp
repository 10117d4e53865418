// Templates 119 and 121. The priority slider exists only in 119 and is
// skipped when absent.
#include "resources/dialog_ids.h"
#include "settings/win32/dialog_support.h"
#include "settings/win32/option_dialogs.h"
#include "settings/win32/option_sections.h"

namespace {

struct ExtractDialogRun {
    JobRequest record;
    HWND mainWindow;
};

void Initialise(HWND dialog, const JobRequest& record) {
    SetItemChecked(dialog, IDC_MAKE_FOLDER, record.makeFolder != 0);
    InitProtectionSection(dialog, record);
    InitOutputSection(dialog, record);
    if (HasItem(dialog, IDC_PRIORITY)) InitPrioritySlider(dialog, IDC_PRIORITY, record.priority);
}

bool Accept(HWND dialog, ExtractDialogRun& run) {
    JobRequest& record = run.record;
    if (!AcceptOutputFolder(dialog, run.mainWindow, record)) return false;
    if (!AcceptKeyFile(dialog, run.mainWindow, record)) return false;
    record.makeFolder = IsItemChecked(dialog, IDC_MAKE_FOLDER) ? 1 : 0;
    StoreProtectionChoice(dialog, record);
    record.outputPathFlag = SelectedOutputFlag(dialog);
    if (HasItem(dialog, IDC_PRIORITY)) {
        record.priority = PrioritySliderPosition(dialog, IDC_PRIORITY);
    }
    record.action = kActionExtract;
    return true;
}

INT_PTR CALLBACK ExtractOptionsProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        AttachDialogContext(dialog, lParam);
        Initialise(dialog, reinterpret_cast<ExtractDialogRun*>(lParam)->record);
        return TRUE;
    }
    ExtractDialogRun* run = DialogContext<ExtractDialogRun>(dialog);
    if (run == nullptr || message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
    int id = LOWORD(wParam);
    if (HandleSectionCommand(dialog, run->mainWindow, id)) return TRUE;
    if (id == IDOK) {
        if (Accept(dialog, *run)) EndDialog(dialog, 0);
        return TRUE;
    }
    if (id == IDCANCEL) {
        run->record.action = kActionNone;
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int RunExtractOptionsDialog(HWND mainWindow, int templateId, JobRequest& record) {
    ExtractDialogRun run;
    run.record = record;
    run.mainWindow = mainWindow;
    if (RunModalDialog(templateId, mainWindow, ExtractOptionsProcedure, &run) == -1) {
        run.record.action = kActionNone;
    }
    if (run.record.action == kActionExtract) {
        record = run.record;
    } else {
        record.action = kActionNone;
    }
    return record.action;
}
