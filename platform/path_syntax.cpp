#include "platform/path_syntax.h"

#include <cctype>

// Shift-JIS lead bytes are 0x81..0x9F and 0xE0..0xF5; flipping bit 5 maps
// both ranges onto the one run 0xA1..0xD5.
bool IsLeadByte(uint8_t byte) {
    return static_cast<uint8_t>((byte ^ 0x20) - 0xA1) <= 0xD5 - 0xA1;
}

bool IsTrailByte(uint8_t byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

int FindLastChar(const char* text, char character) {
    int found = -1;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    for (int i = 0;; ++i) {
        if (bytes[i] == static_cast<uint8_t>(character)) found = i;
        if (bytes[i] == 0) break;
        // A lead byte takes its trail byte with it: a trail byte equal to "\"
        // (0x5C) is the second half of a character, never a separator.
        if (IsLeadByte(bytes[i]) && IsTrailByte(bytes[i + 1])) ++i;
    }
    return found;
}

std::string JoinWindowsPath(const std::string& folder, const std::string& name) {
    int length = static_cast<int>(folder.size());
    bool endsInSeparator = length == 0 || length == FindLastChar(folder, '\\') + 1 ||
                           length == FindLastChar(folder, ':') + 1;
    return endsInSeparator ? folder + name : folder + "\\" + name;
}

std::string MakeWindowsFullPath(const std::string& path, const std::string& baseFolder) {
    bool isNetworkPath = path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
    if (isNetworkPath || FindLastChar(path, ':') >= 0) return path;
    if (!path.empty() && path[0] == '\\') {
        int colon = FindLastChar(baseFolder, ':');
        return baseFolder.substr(0, static_cast<size_t>(colon + 1)) + path;
    }
    return JoinWindowsPath(baseFolder, path);
}

std::string JoinPosixPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string MakePosixFullPath(const std::string& path, const std::string& baseFolder) {
    if (!path.empty() && path[0] == '/') return path;
    return JoinPosixPath(baseFolder, path);
}

// The device names are ASCII, and neither "." nor " " is ever the second
// byte of a double-byte character, so the component's first dot ends its
// base name whatever the code page.
bool IsWindowsDeviceName(const std::string& component) {
    std::string base = component.substr(0, component.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" ||
        base == "CONOUT$" || base == "CLOCK$") {
        return true;
    }
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}
