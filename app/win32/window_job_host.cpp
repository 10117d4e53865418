/*
 * Serves the request and job threads with what they need from Windows and the user's settings.
 * Each settings method takes the settings lock for its own read and returns values, so this class
 * does not hold it while a message box or dialog waits for the user. Windows are reached through
 * the atomic main window handle, which RunProgram stores before it starts the worker threads.
 */
#include "app/win32/window_job_host.h"

#include "app/user_messages.h"
#include "platform/win32/text_conversion.h"
#include "resources/app_ids.h"
#include "resources/dialog_ids.h"
#include "settings/settings_state.h"
#include "settings/win32/option_dialogs.h"

PreparationSettings WindowJobHost::CopyPreparationSettings() {
    PreparationSettings settings;
    LockGuard guard(SettingsLock());
    const EnvironmentSettings& environment = TheEnvironmentSettings();
    settings.setupArc = environment.SetupArc;
    settings.setupExt = environment.SetupExt;
    settings.compressDefaults = TheCompressSettings();
    settings.extractDefaults = TheExtractSettings();
    // Replaces the priority that came with the copied defaults, so both kinds of job start from
    // the environment's one; these assignments have to follow the two copies.
    settings.compressDefaults.priority = environment.Priority;
    settings.extractDefaults.priority = environment.Priority;
    return settings;
}

bool WindowJobHost::CompletionMessageOn(int action) {
    LockGuard guard(SettingsLock());
    const EnvironmentSettings& environment = TheEnvironmentSettings();
    // Every action other than compression, not just extraction, reads the extraction switch.
    return (action == kActionCompress ? environment.EndArcMB : environment.EndExtMB) != 0;
}

bool WindowJobHost::AutoCloseOn() {
    LockGuard guard(SettingsLock());
    return TheEnvironmentSettings().AutoClose != 0;
}

static UINT IconStyle(MessageIcon icon) {
    switch (icon) {
    case kIconError:
        return MB_ICONERROR;
    case kIconQuestion:
        return MB_ICONQUESTION;
    default:
        return MB_ICONINFORMATION;
    }
}

bool ShowProgramMessage(HWND owner, const std::wstring& text, const std::wstring& caption,
                        MessageButtons buttons) {
    UINT type = buttons == kButtonsYesNo ? MB_YESNO : MB_OK;
    type |= IconStyle(IconForMessage(caption, buttons)) | MB_SETFOREGROUND;
    int answer = MessageBoxW(owner, text.c_str(), caption.c_str(), type);
    // A failed MessageBoxW returns 0, which counts as No here.
    return buttons == kButtonsYesNo && answer == IDYES;
}

// Boxes of the request and job threads are owned by the main window too, so
// that it stays disabled while they are up.
bool WindowJobHost::ShowMessage(const std::wstring& text, const std::wstring& caption,
                                MessageButtons buttons) {
    return ShowProgramMessage(MainWindow(), text, caption, buttons);
}

void WindowJobHost::ShowOptionsDialog(int kind, JobRequest& request) {
    // Each dialog run edits its own copy, so this per-job dialog and a
    // defaults dialog on the window thread never share data.
    if (kind == kActionCompress) {
        RunCompressOptionsDialog(MainWindow(), IDD_COMPRESS_OPTIONS, request);
    } else {
        RunExtractOptionsDialog(MainWindow(), IDD_EXTRACT_OPTIONS, request);
    }
}

void WindowJobHost::BringMainWindowToFront() {
    SetForegroundWindow(MainWindow());
}

void WindowJobHost::PostCloseToMainWindow() {
    // Posting returns at once, so the calling thread does not wait for the window thread to handle
    // the close.
    PostMessageA(MainWindow(), WM_CLOSE, 0, 0);
}

std::wstring WindowJobHost::TextOfPath(const std::string& path) {
    return WideFromText(path, CP_ACP);
}

// Hands out a pointer into the program's own resource, not a copy, so the caller must neither free
// it nor write to it. Both outputs are set only on success; an absent or empty resource gives
// false and leaves them alone.
bool WindowJobHost::GetStubImage(const uint8_t** bytes, uint32_t* size) {
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(IDR_STUB_IMAGE), MAKEINTRESOURCEA(10));  // RT_RCDATA
    if (resource == nullptr) return false;
    HGLOBAL loaded = LoadResource(nullptr, resource);
    if (loaded == nullptr) return false;
    const void* locked = LockResource(loaded);
    DWORD length = SizeofResource(nullptr, resource);
    if (locked == nullptr || length == 0) return false;
    // Module resources stay mapped for the life of the process.
    *bytes = static_cast<const uint8_t*>(locked);
    *size = length;
    return true;
}
