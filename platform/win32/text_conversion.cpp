/*
 * Converts in two calls: the first, without a buffer, returns the needed length and the second
 * fills a string of that size. The source length is passed explicitly, so no terminator is counted
 * and embedded zeros are converted too. Empty input returns early, because the API rejects a
 * length of zero.
 */
#include "platform/win32/text_conversion.h"

#include <windows.h>

std::wstring WideFromText(const std::string& text, unsigned codePage) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, &wide[0], length);
    return wide;
}

std::string TextFromWide(const std::wstring& text, unsigned codePage) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::string();
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), size, &bytes[0], length, nullptr, nullptr);
    return bytes;
}
