// Template 118: the environment settings, saved at once on OK.
#include "resources/dialog_ids.h"
#include "settings/settings_state.h"
#include "settings/win32/dialog_support.h"
#include "settings/win32/option_dialogs.h"
#include "settings/win32/settings_registry.h"

namespace {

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

struct EnvironmentDialogRun {
    EnvironmentSettings settings;
    bool accepted = false;
};

INT_PTR CALLBACK EnvironmentProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        AttachDialogContext(dialog, lParam);
        const EnvironmentSettings& settings = reinterpret_cast<EnvironmentDialogRun*>(lParam)->settings;
        for (const EnvironmentCheckBox& box : kCheckBoxes) {
            SetItemChecked(dialog, box.id, settings.*box.setting != 0);
        }
        InitPrioritySlider(dialog, IDC_PRIORITY, settings.Priority);
        return TRUE;
    }
    EnvironmentDialogRun* run = DialogContext<EnvironmentDialogRun>(dialog);
    if (run == nullptr || message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
    if (LOWORD(wParam) == IDOK) {
        for (const EnvironmentCheckBox& box : kCheckBoxes) {
            run->settings.*box.setting = IsItemChecked(dialog, box.id) ? 1 : 0;
        }
        run->settings.Priority = PrioritySliderPosition(dialog, IDC_PRIORITY);
        run->accepted = true;
        EndDialog(dialog, 1);
        return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int RunEnvironmentDialog(HWND mainWindow) {
    EnvironmentDialogRun run;
    {
        LockGuard guard(SettingsLock());
        run.settings = TheEnvironmentSettings();
    }
    RunModalDialog(IDD_ENVIRONMENT, mainWindow, EnvironmentProcedure, &run);
    if (!run.accepted) return 0;
    {
        LockGuard guard(SettingsLock());
        TheEnvironmentSettings() = run.settings;
    }
    // Saved after the dialog is gone; the shortcut and association steps
    // may take a moment.
    SaveEnvironmentSettings();
    return 1;
}
