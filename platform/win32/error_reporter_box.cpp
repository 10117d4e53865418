#include <windows.h>

#include <vector>

#include "platform/error_reporter.h"

// The texts are ANSI bytes of the system code page; the box is the wide one
// so they show right whatever the code page of the window.
static std::wstring Widen(const std::string& text) {
    int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::vector<wchar_t> wide(length);
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
    return std::wstring(wide.data());
}

void ShowErrorReport(void* owner, const ErrorReportText& report) {
    std::wstring text = Widen(report.text);
    std::wstring caption = Widen(report.caption);
    MessageBoxW(static_cast<HWND>(owner), text.c_str(), caption.c_str(), MB_OK);
}
