// How winprobe learns which standard icon a message box shows without
// looking at the screen: it asks the box's icon control.
//
// An icon handle means something only in the process that loaded it (under
// Wine every process gets handles of its own for the system's icons), so
// the control's icon is compared with the standard ones in the control's
// own process. winprobe hooks the control's thread with winprobe_hook.dll
// (WH_CALLWNDPROC: the system loads the library into that process), sends
// the control kIconQuestionMessage, and the hook, which sees the message
// before the control does, leaves its IconAnswer in the control's window
// property kIconAnswerProperty, which any process can read.
#pragma once

namespace winprobe {

const char kIconQuestionMessage[] = "winprobe: which standard icon do you hold";
const char kIconAnswerProperty[] = "winprobe.standard-icon";
// The hook procedure's exported name (undecorated).
const char kIconHookProcedure[] = "IconQuestionHook";
const char kHookLibrary[] = "winprobe_hook.dll";

// Property values; 0 is what GetProp returns when the hook never answered.
enum IconAnswer {
    kNotAnswered = 0,
    kNoIcon,
    kErrorIcon,
    kQuestionIcon,
    kWarningIcon,
    kInformationIcon,
    kOtherIcon,
};

}  // namespace winprobe
