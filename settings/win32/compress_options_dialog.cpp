// Templates 117 and 120. The name field (1012) and the priority slider exist
// only in 117 and are skipped when absent.
#include <string>

#include "resources/dialog_ids.h"
#include "settings/archive_name.h"
#include "settings/win32/dialog_support.h"
#include "settings/win32/option_dialogs.h"
#include "settings/win32/option_sections.h"

namespace {

// Passed as the length limit wherever the name field is read, so OK and a format change work on
// the same text.
const size_t kNameFieldLength = 260;

// Declared ahead because the overrides call functions defined further down, and some of those in
// turn take the run.
struct CompressDialogRun;
bool AcceptFields(HWND dialog, CompressDialogRun& run);
void HandleCommand(HWND dialog, CompressDialogRun& run, int id);
void Initialise(HWND dialog, const JobRequest& record);

// Ties one dialog run to its working record: the controls are filled from it and OK writes back
// into it. RunCompressOptionsDialog decides whether that reaches the caller.
struct CompressDialogRun : OptionsDialog {
    void FillControls() override { Initialise(Window(), record); }
    bool Accept() override { return AcceptFields(Window(), *this); }
    bool OnCommand(int id) override {
        HandleCommand(Window(), *this, id);
        return true;
    }
};

// A level outside 0 to 2 leaves all three unchecked, and AcceptFields then keeps that level unless
// the user picks one.
void CheckLevel(HWND dialog, int level) {
    SetItemChecked(dialog, IDC_LEVEL_STORE, level == 0);
    SetItemChecked(dialog, IDC_LEVEL_NORMAL, level == 1);
    SetItemChecked(dialog, IDC_LEVEL_SOLID, level == 2);
}

// Reads the current check boxes, not the record, because the record keeps its old format and
// extension choice until OK.
void ShowNameFromSource(HWND dialog, const JobRequest& record) {
    SetItemText(dialog, IDC_OUTPUT_NAME,
                BuildArchiveDisplayName(record.sourceName, IsItemChecked(dialog, IDC_KEEP_EXTENSION),
                                        !IsItemChecked(dialog, IDC_FORMAT_ARCHIVE)));
}

void Initialise(HWND dialog, const JobRequest& record) {
    CheckLevel(dialog, record.level);
    // These two start checked whatever the record holds, and AcceptFields does not read them.
    SetItemChecked(dialog, IDC_SHOW_ANALYSIS, true);
    SetItemChecked(dialog, IDC_SHOW_GUIDED, true);
    SetItemChecked(dialog, IDC_FORMAT_ARCHIVE, record.selfExtract == 0);
    SetItemChecked(dialog, IDC_FORMAT_SELF_EXTRACT, record.selfExtract == 1);
    SetItemChecked(dialog, IDC_SELF_EXTRACT_ON, record.selfExtractOptionsOn != 0);
    InitProtectionSection(dialog, record);
    InitOutputSection(dialog, record);
    SetItemChecked(dialog, IDC_KEEP_EXTENSION, record.keepExtension != 0);
    if (HasItem(dialog, IDC_PRIORITY)) InitPrioritySlider(dialog, IDC_PRIORITY, record.priority);
    if (HasItem(dialog, IDC_OUTPUT_NAME)) {
        SetItemText(dialog, IDC_OUTPUT_NAME,
                    BuildArchiveDisplayName(record.sourceName, record.keepExtension != 0,
                                            record.selfExtract == 1));
    }
}

// OK: the checks first (a failed one keeps the dialog open and changes
// nothing after it), then every field from the controls.
bool AcceptFields(HWND dialog, CompressDialogRun& run) {
    JobRequest& record = run.record;
    if (!AcceptOutputFolder(dialog, record)) return false;
    if (!AcceptKeyFile(dialog, record)) return false;
    if (IsItemChecked(dialog, IDC_LEVEL_STORE)) record.level = 0;
    if (IsItemChecked(dialog, IDC_LEVEL_NORMAL)) record.level = 1;
    if (IsItemChecked(dialog, IDC_LEVEL_SOLID)) record.level = 2;
    record.selfExtract = IsItemChecked(dialog, IDC_FORMAT_SELF_EXTRACT) ? 1 : 0;
    StoreProtectionChoice(dialog, record);
    record.outputPathFlag = SelectedOutputFlag(dialog);
    record.selfExtractOptionsOn = IsItemChecked(dialog, IDC_SELF_EXTRACT_ON) ? 1 : 0;
    record.keepExtension = IsItemChecked(dialog, IDC_KEEP_EXTENSION) ? 1 : 0;
    if (HasItem(dialog, IDC_OUTPUT_NAME)) {
        // Kept without folder and extension: "C:\out\report.txt.ZRK" gives "report.txt". In a
        // template without the field, outputName keeps its value.
        record.outputName =
            StripFolderAndExtension(GetItemText(dialog, IDC_OUTPUT_NAME, kNameFieldLength));
    }
    if (HasItem(dialog, IDC_PRIORITY)) {
        record.priority = PrioritySliderPosition(dialog, IDC_PRIORITY);
    }
    // Set last, as the mark of an accepted dialog; RunCompressOptionsDialog copies the record back
    // only when it finds this value.
    record.action = kActionCompress;
    return true;
}

void HandleCommand(HWND dialog, CompressDialogRun& run, int id) {
    // The section controls come first; an id handled there does not reach the switch.
    if (HandleSectionCommand(dialog, id)) return;
    switch (id) {
        case IDC_SELF_EXTRACT_DETAILS:
            // Gets the working record, so changes made there reach the caller only if this dialog
            // is accepted as well.
            RunSelfExtractDetailsDialog(dialog, run.record);
            break;
        case IDC_FORMAT_ARCHIVE:
        case IDC_FORMAT_SELF_EXTRACT:
            if (HasItem(dialog, IDC_OUTPUT_NAME)) {
                // Starts from the typed name, so edits survive: "backup.ZRK" turns into
                // "backup.exe" when the archive format is no longer checked.
                SetItemText(dialog, IDC_OUTPUT_NAME,
                            ReplaceArchiveExtension(GetItemText(dialog, IDC_OUTPUT_NAME, kNameFieldLength),
                                                    !IsItemChecked(dialog, IDC_FORMAT_ARCHIVE)));
            }
            break;
        case IDC_KEEP_EXTENSION:
            // Rebuilt from the source name: edits in the field are dropped.
            if (HasItem(dialog, IDC_OUTPUT_NAME)) ShowNameFromSource(dialog, run.record);
            break;
        default:
            break;
    }
}

}  // namespace

int RunCompressOptionsDialog(HWND mainWindow, int templateId, JobRequest& record) {
    CompressDialogRun run;
    return run.Edit(mainWindow, templateId, record);
}
