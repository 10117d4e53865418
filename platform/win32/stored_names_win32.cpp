// On Windows the file system already speaks the archive's form: ANSI code
// page bytes separated by "\".
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/stored_names.h"

bool NativeToStoredName(const std::string& nativeName, std::string* stored) {
    *stored = nativeName;
    return true;
}

bool StoredToNativeName(const std::string& stored, std::string* nativeName) {
    *nativeName = stored;
    return true;
}

bool StoredNameToText(const std::string& stored, std::u32string* text) {
    text->clear();
    if (stored.empty()) return true;
    if (stored.find('\0') != std::string::npos) return false;
    // The flag makes a lone lead byte or an unassigned code fail instead of
    // turning into a stand-in character.
    const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, stored.data(),
                                           static_cast<int>(stored.size()), nullptr, 0);
    if (length <= 0) return false;
    std::vector<wchar_t> wide(static_cast<size_t>(length));
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, stored.data(), static_cast<int>(stored.size()),
                            wide.data(), length) != length) {
        return false;
    }
    for (size_t i = 0; i < wide.size(); ++i) {
        const char32_t unit = static_cast<uint16_t>(wide[i]);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < wide.size()) {
            const char32_t low = static_cast<uint16_t>(wide[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                text->push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        text->push_back(unit);
    }
    return true;
}
