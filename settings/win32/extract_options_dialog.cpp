// Templates 119 and 121. The priority slider exists only in 119 and is
// skipped when absent.
#include "resources/dialog_ids.h"
#include "settings/win32/dialog_support.h"
#include "settings/win32/option_dialogs.h"
#include "settings/win32/option_sections.h"

namespace {

struct ExtractDialogRun;
bool AcceptFields(HWND dialog, ExtractDialogRun& run);
void Initialise(HWND dialog, const JobRequest& record);

struct ExtractDialogRun : OptionsDialog {
    void FillControls() override { Initialise(Window(), record); }
    bool Accept() override { return AcceptFields(Window(), *this); }
    bool OnCommand(int id) override { return HandleSectionCommand(Window(), id); }
};

void Initialise(HWND dialog, const JobRequest& record) {
    SetItemChecked(dialog, IDC_MAKE_FOLDER, record.makeFolder != 0);
    InitProtectionSection(dialog, record);
    InitOutputSection(dialog, record);
    if (HasItem(dialog, IDC_PRIORITY)) InitPrioritySlider(dialog, IDC_PRIORITY, record.priority);
}

// Both checks that can refuse run before the other fields are read, so a refusal leaves the
// remaining choices and the action as they were. An accepted folder may already be in the working
// copy when the key file is refused, but the caller's record has not changed.
bool AcceptFields(HWND dialog, ExtractDialogRun& run) {
    JobRequest& record = run.record;
    if (!AcceptOutputFolder(dialog, record)) return false;
    if (!AcceptKeyFile(dialog, record)) return false;
    record.makeFolder = IsItemChecked(dialog, IDC_MAKE_FOLDER) ? 1 : 0;
    StoreProtectionChoice(dialog, record);
    record.outputPathFlag = SelectedOutputFlag(dialog);
    // Without a slider the priority that came with the record is kept.
    if (HasItem(dialog, IDC_PRIORITY)) {
        record.priority = PrioritySliderPosition(dialog, IDC_PRIORITY);
    }
    record.action = kActionExtract;
    return true;
}

}  // namespace

int RunExtractOptionsDialog(HWND mainWindow, int templateId, JobRequest& record) {
    ExtractDialogRun run;
    return run.Edit(mainWindow, templateId, record);
}
