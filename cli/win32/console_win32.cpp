#include <windows.h>

#include <cstdio>

#include "cli/console.h"

static bool IsConsoleHandle(DWORD which) {
    DWORD mode = 0;
    HANDLE handle = GetStdHandle(which);
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool StandardErrorIsTerminal() { return IsConsoleHandle(STD_ERROR_HANDLE); }
bool StandardInputIsTerminal() { return IsConsoleHandle(STD_INPUT_HANDLE); }

bool ReadSecretLine(const std::string& prompt, std::string* line) {
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD saved = 0;
    const bool console = input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &saved) != 0;
    if (console) SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    const bool read = ReadAnswerLine(line);
    if (console) {
        SetConsoleMode(input, saved);
        std::fputs("\n", stderr);
    }
    if (read && !line->empty() && line->back() == '\r') line->pop_back();
    return read;
}

std::string CurrentFolder() {
    char buffer[MAX_PATH + 1];
    DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    if (length == 0 || length > MAX_PATH) return std::string();
    return std::string(buffer, length);
}
