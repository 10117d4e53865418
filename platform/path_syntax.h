// The pure string rules of paths, kept apart from the process's base
// directory so that both forms can be checked on any build: the double-byte
// characters of the code page, which a search for "\" or ":" must step over,
// and the two path forms, Windows paths with "\" and drive colons, POSIX
// paths with "/". JoinPath and MakeFullPath pick the native form.
#pragma once

#include <cstdint>
#include <string>

// The bytes of a double-byte character of the code page (Shift-JIS).
bool IsLeadByte(uint8_t byte);
bool IsTrailByte(uint8_t byte);
// Index of the last occurrence of an ASCII character, or -1; trail bytes of
// double-byte characters are never matched.
int FindLastChar(const char* text, char character);
inline int FindLastChar(const std::string& text, char character) {
    return FindLastChar(text.c_str(), character);
}

// folder + "\" + name, without a second separator when the folder is empty
// or already ends in "\" or ":".
std::string JoinWindowsPath(const std::string& folder, const std::string& name);
// Network paths ("\\...") and paths holding a colon stay as they are; "\x"
// takes the drive of the base folder; anything else is joined to the base.
std::string MakeWindowsFullPath(const std::string& path, const std::string& baseFolder);

// folder + "/" + name, without a second "/" when the folder is empty or
// already ends in "/".
std::string JoinPosixPath(const std::string& folder, const std::string& name);
// Paths beginning with "/" stay as they are; anything else is joined to the
// base folder.
std::string MakePosixFullPath(const std::string& path, const std::string& baseFolder);

// True when Windows takes a name (one component, any case) for a device:
// CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$ and
// CLOCK$, whatever extension follows and with trailing spaces before it
// ("nul.txt", "COM4 .zrk", "aux." are all devices).
bool IsWindowsDeviceName(const std::string& component);
