// Template 118: the environment settings, saved at once on OK.
#include "resources/dialog_ids.h"
#include "settings/settings_state.h"
#include "settings/win32/dialog_support.h"
#include "settings/win32/option_dialogs.h"
#include "settings/win32/settings_registry.h"

namespace {

// Ties a check box to an int member of the settings. OnInit and OnOk walk the same table, so one
// new row is enough to both show and store another setting.
struct EnvironmentCheckBox {
    int id;
    int EnvironmentSettings::*setting;
};

const EnvironmentCheckBox kCheckBoxes[] = {
    {IDC_ASSOCIATE, &EnvironmentSettings::Associate},
    {IDC_SEND_TO, &EnvironmentSettings::SendTo},
    {IDC_SETUP_ARC, &EnvironmentSettings::SetupArc},
    {IDC_SETUP_EXT, &EnvironmentSettings::SetupExt},
    {IDC_END_ARC_MB, &EnvironmentSettings::EndArcMB},
    {IDC_END_EXT_MB, &EnvironmentSettings::EndExtMB},
    {IDC_AUTO_CLOSE, &EnvironmentSettings::AutoClose},
    {IDC_TASK_TRAY, &EnvironmentSettings::TaskTray},
    {IDC_MINIMIZE, &EnvironmentSettings::Minimize},
    {IDC_ANIMATION, &EnvironmentSettings::Animation},
};

// Edits a private copy of the settings. Only OnOk sets accepted, after all controls have been
// read.
struct EnvironmentDialogRun : ModalDialog {
    EnvironmentSettings settings;
    bool accepted = false;

    void OnInit() override {
        for (const EnvironmentCheckBox& box : kCheckBoxes) {
            // Any nonzero value shows as checked, but OK writes back 1, so a stored 5 becomes 1.
            SetItemChecked(Window(), box.id, settings.*box.setting != 0);
        }
        InitPrioritySlider(Window(), IDC_PRIORITY, settings.Priority);
    }
    void OnOk() override {
        for (const EnvironmentCheckBox& box : kCheckBoxes) {
            settings.*box.setting = IsItemChecked(Window(), box.id) ? 1 : 0;
        }
        settings.Priority = PrioritySliderPosition(Window(), IDC_PRIORITY);
        accepted = true;
        End(1);
    }
    void OnCancel() override { End(0); }
};

}  // namespace

int RunEnvironmentDialog(HWND mainWindow) {
    EnvironmentDialogRun run;
    {
        // The lock covers only the copy; holding it while the dialog is open would block other
        // threads for as long as the user thinks.
        LockGuard guard(SettingsLock());
        run.settings = TheEnvironmentSettings();
    }
    RunModalDialog(run, IDD_ENVIRONMENT, mainWindow);
    // Still false after Cancel or when the dialog could not be created; the shared settings then
    // stay untouched.
    if (!run.accepted) return 0;
    {
        // Released before SaveEnvironmentSettings, which takes the same lock for its own copy.
        LockGuard guard(SettingsLock());
        TheEnvironmentSettings() = run.settings;
    }
    // Saved after the dialog is gone; the shortcut and association steps
    // may take a moment.
    SaveEnvironmentSettings();
    return 1;
}
