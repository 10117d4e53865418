// The parts the compression and extraction option dialogs share: the
// protection choice (none, password, key file) with its fields, the output
// folder choice with its field, their enabling rules, their checks on OK and
// their pickers.
#pragma once

#include <windows.h>

#include <string>

#include "settings/job_request.h"
#include "platform/win32/modal_dialog.h"

// Radios, fields and enabling from the record.
void InitProtectionSection(HWND dialog, const JobRequest& record);
void InitOutputSection(HWND dialog, const JobRequest& record);
void ApplyProtectionEnabling(HWND dialog);
void ApplyOutputEnabling(HWND dialog);

// OK's checks. With "指定目录" chosen, the folder field must name an existing
// folder; with the key file chosen, the field must name an existing file that
// is neither a folder nor temporary. On success the text is stored in the
// record; on failure the message is shown (owned by the dialog), the choice
// stays, the field gets the keyboard focus and false is returned.
bool AcceptOutputFolder(HWND dialog, JobRequest& record);
bool AcceptKeyFile(HWND dialog, JobRequest& record);

// cryptoType from the radios and, with "密码" chosen, the password.
void StoreProtectionChoice(HWND dialog, JobRequest& record);
int SelectedOutputFlag(HWND dialog);

// The section's own commands (radio clicks and the two pickers, owned by the
// dialog); true when the command was one of them.
bool HandleSectionCommand(HWND dialog, int id);

// The compression and extraction dialogs over their working copy of the
// record: OK ends the dialog only when Accept takes the fields. The main
// window owns the dialog; the dialog owns every box and picker it shows, so
// that closing one gives the keyboard back to the dialog and leaves the main
// window disabled beneath it.
struct OptionsDialog : ModalDialog {
    JobRequest record;

    // Runs template templateId over owner on a copy of caller. After OK the
    // caller receives the edited copy whole; after Cancel, or when the
    // dialog cannot be shown, only the caller's action becomes none. Returns
    // the caller's action.
    int Edit(HWND owner, int templateId, JobRequest& caller);

    // A per-job dialog comes from the request thread while the user may be
    // looking at another window: it comes to the front, with an active
    // caption and the keyboard.
    void OnInit() override {
        FillControls();
        SetForegroundWindow(Window());
    }
    void OnOk() override {
        if (!Accept()) return;
        accepted_ = true;
        End(0);
    }
    // The controls from the record.
    virtual void FillControls() = 0;
    // Checks and stores the fields into the record, its action included;
    // false keeps the dialog open.
    virtual bool Accept() = 0;

private:
    bool accepted_ = false;
};
