// The JobHost of the Windows program: settings from the process-wide
// settings under the settings lock, wide message boxes and the option
// dialogs owned by the main window, the stub from the raw-data resource.
#pragma once

#include <windows.h>

#include <atomic>

#include "app/job_host.h"

// A message box of the program, brought to the front so that the keyboard
// works on it at once: the icon IconForMessage chooses, Yes and No or OK.
// True only when a Yes/No question was answered Yes.
bool ShowProgramMessage(HWND owner, const std::wstring& text, const std::wstring& caption,
                        MessageButtons buttons);

class WindowJobHost : public JobHost {
public:
    void SetMainWindow(HWND window) { mainWindow_.store(window); }
    HWND MainWindow() const { return mainWindow_.load(); }

    PreparationSettings CopyPreparationSettings() override;
    bool CompletionMessageOn(int action) override;
    bool AutoCloseOn() override;
    bool ShowMessage(const std::wstring& text, const std::wstring& caption, MessageButtons buttons) override;
    void ShowOptionsDialog(int kind, JobRequest& request) override;
    void BringMainWindowToFront() override;
    void PostCloseToMainWindow() override;
    std::wstring TextOfPath(const std::string& path) override;
    bool GetStubImage(const uint8_t** bytes, uint32_t* size) override;

private:
    std::atomic<HWND> mainWindow_{nullptr};
};
