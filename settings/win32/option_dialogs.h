// The option dialogs. Each run works on its own copy of the record it is
// given, so a per-job dialog on the request thread and a defaults dialog on
// the window thread never overwrite each other's data; the caller's record
// receives the result when the dialog ends. mainWindow (null for none) owns
// the dialog; the dialog owns its own message boxes and pickers.
#pragma once

#include <windows.h>

#include "settings/job_request.h"

// Templates 117 (before a job: with name field and priority slider) and
// 120 (the defaults). OK copies the edited record back with action 1;
// Cancel only sets action 0. Returns the resulting action.
int RunCompressOptionsDialog(HWND mainWindow, int templateId, JobRequest& record);
// Templates 119 (before a job: with priority slider) and 121 (the
// defaults). OK copies back with action 2; Cancel only sets action 0.
int RunExtractOptionsDialog(HWND mainWindow, int templateId, JobRequest& record);
// Templates 120 and 121 on the stored defaults: a copy taken under the
// settings lock is edited; after OK it becomes the stored defaults, which are
// saved (SaveCompressSettings, SaveExtractSettings). Returns the copy as the
// dialog left it: action 1 or 2 after OK, 0 otherwise.
JobRequest EditCompressDefaults(HWND mainWindow);
JobRequest EditExtractDefaults(HWND mainWindow);
// Template 130: the self-extract flags and texts of record; OK copies them
// back, Cancel leaves record alone. Returns 1 after OK.
int RunSelfExtractDetailsDialog(HWND owner, JobRequest& record);
// Template 118: edits the process-wide environment settings; OK stores them
// under the settings lock and saves them (SaveEnvironmentSettings). Returns
// 1 after OK.
int RunEnvironmentDialog(HWND mainWindow);
