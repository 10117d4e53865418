// A JobHost that plays the user from a script: it records every message and
// dialog, answers Yes/No questions from a queue and edits the dialog's
// working copy through a callback.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/job_host.h"

struct ShownMessage {
    std::wstring text;
    std::wstring caption;
    MessageButtons buttons;
};

class ScriptedHost : public JobHost {
public:
    PreparationSettings CopyPreparationSettings() override;
    bool CompletionMessageOn(int action) override;
    bool AutoCloseOn() override { return autoClose; }
    bool ShowMessage(const std::wstring& text, const std::wstring& caption, MessageButtons buttons) override;
    void ShowOptionsDialog(int kind, JobRequest& request) override;
    void BringMainWindowToFront() override { ++frontCount; }
    void PostCloseToMainWindow() override { ++closeRequests; }
    std::wstring TextOfPath(const std::string& path) override;
    bool GetStubImage(const uint8_t** bytes, uint32_t* size) override;

    // Settings.
    int setupArc = 0;
    int setupExt = 0;
    int endArcMB = 0;
    int endExtMB = 0;
    int autoClose = 0;
    int priority = 0;
    JobRequest compressDefaults;
    JobRequest extractDefaults;
    std::vector<uint8_t> stub;

    // Answers to the Yes/No questions in order; No when the queue is empty.
    std::deque<bool> answers;
    // Edits the dialog's working copy; the default presses OK.
    std::function<void(int kind, JobRequest& request, int pass)> dialog;
    // Called while a message is up (after it is recorded, before it is
    // answered) and when a job asks for the stub: what a user does meanwhile.
    std::function<void(const std::wstring& text)> whileMessageShows;
    std::function<void()> whileStubIsRead;

    std::vector<ShownMessage> messages;
    std::vector<int> dialogsShown;
    int frontCount = 0;
    int closeRequests = 0;
};
