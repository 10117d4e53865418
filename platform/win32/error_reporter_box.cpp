#include <windows.h>

#include "platform/error_reporter.h"
#include "platform/win32/text_conversion.h"

// The texts are ANSI bytes of the system code page; the box is the wide one
// so they show right whatever the code page of the window.
void ShowErrorReport(void* owner, const ErrorReportText& report) {
    std::wstring text = WideFromText(report.text, CP_ACP);
    std::wstring caption = WideFromText(report.caption, CP_ACP);
    MessageBoxW(static_cast<HWND>(owner), text.c_str(), caption.c_str(), MB_OK);
}
