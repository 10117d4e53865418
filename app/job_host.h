// What the request and job logic needs from the program around it: the
// stored settings (read under the settings lock), message boxes and the
// per-job options dialogs owned by the main window, the main window itself
// and the stub image. The Windows program implements it with the real
// window, dialogs and registry settings; the tests with a scripted user.
#pragma once

#include <cstdint>
#include <string>

#include "settings/job_request.h"

// The copies a request's preparation starts from, taken in one go under the
// settings lock; "Priority" is already written into both default records.
struct PreparationSettings {
    int setupArc = 1;
    int setupExt = 1;
    JobRequest compressDefaults;
    JobRequest extractDefaults;
};

enum MessageButtons : int {
    kButtonsOk = 0,
    kButtonsYesNo = 1,
};

class JobHost {
public:
    virtual ~JobHost() {}

    virtual PreparationSettings CopyPreparationSettings() = 0;
    // "EndArcMB" (kActionCompress) or "EndExtMB" (kActionExtract), read now.
    virtual bool CompletionMessageOn(int action) = 0;
    virtual bool AutoCloseOn() = 0;

    // A message box owned by the main window; blocks until dismissed.
    // True only when a Yes/No question was answered Yes.
    virtual bool ShowMessage(const std::wstring& text, const std::wstring& caption,
                             MessageButtons buttons) = 0;
    // The per-job options dialog of a compression (kActionCompress) or an
    // extraction (kActionExtract), modal, on a working copy of the request;
    // OK sets the request's action to that kind, Cancel to 0.
    virtual void ShowOptionsDialog(int kind, JobRequest& request) = 0;
    virtual void BringMainWindowToFront() = 0;
    // Asks the main window to close (it stays open while work is pending).
    virtual void PostCloseToMainWindow() = 0;

    // A path (system code page) as text for a message.
    virtual std::wstring TextOfPath(const std::string& path) = 0;
    // The self-extractor stub's bytes; false when it is not available.
    virtual bool GetStubImage(const uint8_t** bytes, uint32_t* size) = 0;
};
