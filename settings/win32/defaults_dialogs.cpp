#include "resources/dialog_ids.h"
#include "settings/settings_state.h"
#include "settings/win32/option_dialogs.h"
#include "settings/win32/settings_registry.h"

namespace {

// One kind of defaults: its stored record, its dialog and its save.
struct DefaultsKind {
    JobRequest& (*stored)();
    int (*runDialog)(HWND mainWindow, int templateId, JobRequest& record);
    int templateId;
    void (*save)();
};

JobRequest EditDefaults(HWND mainWindow, const DefaultsKind& kind) {
    JobRequest working;
    {
        LockGuard guard(SettingsLock());
        working = kind.stored();
    }
    if (kind.runDialog(mainWindow, kind.templateId, working) == kActionNone) return working;
    {
        LockGuard guard(SettingsLock());
        kind.stored() = working;
    }
    kind.save();
    return working;
}

}  // namespace

JobRequest EditCompressDefaults(HWND mainWindow) {
    return EditDefaults(mainWindow, {TheCompressSettings, RunCompressOptionsDialog, IDD_DEFAULT_COMPRESS,
                                     SaveCompressSettings});
}

JobRequest EditExtractDefaults(HWND mainWindow) {
    return EditDefaults(mainWindow, {TheExtractSettings, RunExtractOptionsDialog, IDD_DEFAULT_EXTRACT,
                                     SaveExtractSettings});
}
