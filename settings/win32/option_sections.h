// The parts the compression and extraction option dialogs share: the
// protection choice (none, password, key file) with its fields, the output
// folder choice with its field, their enabling rules, their checks on OK and
// their pickers.
#pragma once

#include <windows.h>

#include <string>

#include "archive/job_request.h"
#include "platform/win32/modal_dialog.h"

// Radios, fields and enabling from the record.
void InitProtectionSection(HWND dialog, const JobRequest& record);
void InitOutputSection(HWND dialog, const JobRequest& record);
void ApplyProtectionEnabling(HWND dialog);
void ApplyOutputEnabling(HWND dialog);

// OK's checks. With "指定目录" chosen, the folder field must name an existing
// folder; with the key file chosen, the field must name an existing file that
// is neither a folder nor temporary. On success the text is stored in the
// record; on failure the message is shown (owned by mainWindow), the choice
// falls back to the safe one and false is returned.
bool AcceptOutputFolder(HWND dialog, HWND mainWindow, JobRequest& record);
bool AcceptKeyFile(HWND dialog, HWND mainWindow, JobRequest& record);

// cryptoType from the radios and, with "密码" chosen, the password.
void StoreProtectionChoice(HWND dialog, JobRequest& record);
int SelectedOutputFlag(HWND dialog);

// The section's own commands (radio clicks and the two pickers); true when
// the command was one of them.
bool HandleSectionCommand(HWND dialog, HWND mainWindow, int id);

// The compression and extraction dialogs over their working copy of the
// record: OK ends the dialog only when Accept takes the fields; Cancel sets
// the action to none. mainWindow owns their messages.
struct OptionsDialog : ModalDialog {
    JobRequest record;
    HWND mainWindow = nullptr;

    void OnOk() override {
        if (Accept()) End(0);
    }
    void OnCancel() override {
        record.action = kActionNone;
        End(0);
    }
    // Checks and stores the fields into the record; false keeps the dialog open.
    virtual bool Accept() = 0;
};
