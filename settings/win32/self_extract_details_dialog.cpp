// Template 130: the self-extract option flags 0 to 6 and texts 1 to 5.
#include <string>

#include "platform/win32/modal_dialog.h"
#include "platform/win32/system_function.h"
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

template <typename Text>
void RemoveLineBreaks(Text& text) {
    for (size_t at = text.find('\r'); at != Text::npos; at = text.find('\r', at)) {
        text.erase(at, at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1);
    }
}

// The caption of the last check box carries a line break of its own in the
// middle of its closing note, which then shows cut in two. Shown as one
// text, the box wraps it between phrases. Wide where the dialog is wide
// (its Chinese text has no form in every code page); on Windows 9x the
// bytes of the code page, where a line break is never part of a double-byte
// character.
void JoinCaptionLines(HWND dialog, int id) {
    HWND box = GetDlgItem(dialog, id);
    if (box == nullptr) return;
    typedef int(WINAPI * GetText)(HWND, LPWSTR, int);
    typedef BOOL(WINAPI * SetText)(HWND, LPCWSTR);
    const bool wide = !SystemLacksWideDialogs();
    GetText getText = wide ? SystemFunction<GetText>("user32.dll", "GetWindowTextW") : nullptr;
    SetText setText = wide ? SystemFunction<SetText>("user32.dll", "SetWindowTextW") : nullptr;
    if (getText != nullptr && setText != nullptr) {
        wchar_t buffer[1024] = {};
        getText(box, buffer, 1024);
        std::wstring caption = buffer;
        RemoveLineBreaks(caption);
        setText(box, caption.c_str());
        return;
    }
    char buffer[1024] = {};
    GetWindowTextA(box, buffer, sizeof(buffer));
    std::string caption = buffer;
    RemoveLineBreaks(caption);
    SetWindowTextA(box, caption.c_str());
}

void Initialise(HWND dialog, const JobRequest& record) {
    JoinCaptionLines(dialog, IDC_SFX_DELETE_AFTER);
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
