// The parts the compression and extraction option dialogs share: the
// protection choice (none, password, key file) with its fields, the output
// folder choice with its field, their enabling rules, their checks on OK and
// their pickers.
#pragma once

#include <windows.h>

#include <string>

#include "archive/job_request.h"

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

// An existing file that is neither a folder nor marked temporary.
bool IsAcceptableKeyFile(const std::string& path);

// cryptoType from the radios and, with "密码" chosen, the password.
void StoreProtectionChoice(HWND dialog, JobRequest& record);
int SelectedOutputFlag(HWND dialog);

// The section's own commands (radio clicks and the two pickers); true when
// the command was one of them.
bool HandleSectionCommand(HWND dialog, HWND mainWindow, int id);
