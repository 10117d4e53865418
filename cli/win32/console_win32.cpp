#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "cli/console.h"

static bool IsConsoleHandle(DWORD which) {
    DWORD mode = 0;
    HANDLE handle = GetStdHandle(which);
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool StandardErrorIsTerminal() { return IsConsoleHandle(STD_ERROR_HANDLE); }
bool StandardInputIsTerminal() { return IsConsoleHandle(STD_INPUT_HANDLE); }
bool StandardOutputIsTerminal() { return IsConsoleHandle(STD_OUTPUT_HANDLE); }

void SetStandardOutputBinary() { _setmode(_fileno(stdout), _O_BINARY); }

// The console's input mode from before a secret is read. The control
// handler runs on a thread of its own and must reach it, so it lives here,
// written only while the handler is not installed.
static HANDLE secretInput = INVALID_HANDLE_VALUE;
static DWORD savedInputMode = 0;

// Ctrl-C or Ctrl-Break (or the console closing) while echo is off: the
// console gets its echo back; FALSE lets the next handler, the system's,
// end the program as it would have.
static BOOL WINAPI RestoreConsoleMode(DWORD) {
    SetConsoleMode(secretInput, savedInputMode);
    return FALSE;
}

bool ReadSecretLine(const std::string& prompt, std::string* line) {
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    secretInput = GetStdHandle(STD_INPUT_HANDLE);
    const bool console = secretInput != INVALID_HANDLE_VALUE && GetConsoleMode(secretInput, &savedInputMode) != 0;
    if (console) {
        SetConsoleCtrlHandler(RestoreConsoleMode, TRUE);
        SetConsoleMode(secretInput, savedInputMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    }
    const bool read = ReadAnswerLine(line);
    if (console) {
        SetConsoleMode(secretInput, savedInputMode);
        SetConsoleCtrlHandler(RestoreConsoleMode, FALSE);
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

bool CodePageUsable(unsigned codePage, std::string* why) {
    const unsigned ansi = GetACP();
    if (codePage == ansi) return true;
    *why = "zrk.exe reads and writes names in the system's ANSI code page, " + std::to_string(ansi) +
           ", and can use no other";
    return false;
}
