// The stub's messages, questions and password dialog as the user sees them:
// message boxes with the caption "おしらせ" owned by the stub's window.
#pragma once

#include <windows.h>

#include <string>

#include "stub/stub_extraction.h"
#include "stub/win32/stub_window.h"

class WindowStubDialogs : public StubDialogs {
public:
    WindowStubDialogs(HINSTANCE instance, StubWindow& window) : instance_(instance), window_(window) {}

    void ShowMessage(StubMessage message, const std::string& file) override;
    bool AskOverwrite() override;
    bool AskKey(StubKeyChoice* choice) override;
    void ShowProgress(uint64_t done, uint64_t total) override;

private:
    HINSTANCE instance_;
    StubWindow& window_;
};
