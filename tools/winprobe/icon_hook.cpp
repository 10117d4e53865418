// winprobe_hook.dll: the part of winprobe that runs inside the process of a
// window under test (see icon_question.h). There, LoadIcon(nullptr, IDI_...)
// returns the same shared handles that MessageBox put into its icon
// control, so comparing handles tells which standard icon the control holds.
#include <windows.h>

#include "tools/winprobe/icon_question.h"

namespace {

winprobe::IconAnswer StandardIconOf(HWND control) {
    HICON held = reinterpret_cast<HICON>(SendMessageA(control, STM_GETICON, 0, 0));
    if (held == nullptr) return winprobe::kNoIcon;
    static const struct {
        LPCSTR icon;
        winprobe::IconAnswer answer;
    } kStandard[] = {{IDI_HAND, winprobe::kErrorIcon},
                     {IDI_QUESTION, winprobe::kQuestionIcon},
                     {IDI_EXCLAMATION, winprobe::kWarningIcon},
                     {IDI_ASTERISK, winprobe::kInformationIcon}};
    for (const auto& standard : kStandard) {
        if (LoadIconA(nullptr, standard.icon) == held) return standard.answer;
    }
    return winprobe::kOtherIcon;
}

}  // namespace

// WH_CALLWNDPROC: called in the window's thread before each message sent to
// one of its windows reaches the window procedure.
extern "C" __declspec(dllexport) LRESULT CALLBACK IconQuestionHook(int code, WPARAM wParam, LPARAM lParam) {
    static const UINT question = RegisterWindowMessageA(winprobe::kIconQuestionMessage);
    if (code == HC_ACTION) {
        const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (sent->message == question) {
            const INT_PTR answer = StandardIconOf(sent->hwnd);
            SetPropA(sent->hwnd, winprobe::kIconAnswerProperty, reinterpret_cast<HANDLE>(answer));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
