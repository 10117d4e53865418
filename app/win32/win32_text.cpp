/*
 * Converts in two passes: the first call only measures, the second fills a buffer of that length.
 */
#include "app/win32/win32_text.h"

#include <windows.h>

#include <vector>

std::wstring WidenAnsi(const std::string& text) {
    // MultiByteToWideChar treats a zero input length as an error.
    if (text.empty()) return std::wstring();
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return std::wstring();
    std::vector<wchar_t> wide(static_cast<size_t>(length));
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return std::wstring(wide.data(), wide.size());
}
