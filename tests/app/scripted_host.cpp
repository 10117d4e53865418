/*
 * Answers a job from plain fields, keeps a record of what was shown, and runs the test's hooks in
 * mid-call so that state can change under the job.
 */
#include "tests/app/scripted_host.h"

PreparationSettings ScriptedHost::CopyPreparationSettings() {
    PreparationSettings settings;
    settings.setupArc = setupArc;
    settings.setupExt = setupExt;
    settings.compressDefaults = compressDefaults;
    settings.extractDefaults = extractDefaults;
    // Overwrites a priority set in either of the two defaults.
    settings.compressDefaults.priority = priority;
    settings.extractDefaults.priority = priority;
    return settings;
}

bool ScriptedHost::CompletionMessageOn(int action) {
    return action == kActionCompress ? endArcMB != 0 : endExtMB != 0;
}

bool ScriptedHost::ShowMessage(const std::wstring& text, const std::wstring& caption, MessageButtons buttons) {
    messages.push_back(ShownMessage{text, caption, buttons});
    if (whileMessageShows) whileMessageShows(text);
    // An OK box takes no answer, so the queue stays in step with the questions.
    if (buttons != kButtonsYesNo) return false;
    if (answers.empty()) return false;
    bool yes = answers.front();
    answers.pop_front();
    return yes;
}

void ScriptedHost::ShowOptionsDialog(int kind, JobRequest& request) {
    dialogsShown.push_back(kind);
    JobRequest working = request;  // the dialog's working copy
    working.action = kind;
    if (dialog) dialog(kind, working, static_cast<int>(dialogsShown.size()));
    // Copied back even after a cancel, which the hook signals through the action.
    request = working;
}

std::wstring ScriptedHost::TextOfPath(const std::string& path) {
    return std::wstring(path.begin(), path.end());
}

bool ScriptedHost::GetStubImage(const uint8_t** bytes, uint32_t* size) {
    // Runs before the check, so the hook can still fill or empty the stub.
    if (whileStubIsRead) whileStubIsRead();
    if (stub.empty()) return false;
    *bytes = stub.data();
    *size = static_cast<uint32_t>(stub.size());
    return true;
}
