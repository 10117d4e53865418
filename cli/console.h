// What zrk needs from the terminal it runs in.
#pragma once

#include <string>

// True when standard error (progress bar) or standard input (questions)
// is a terminal.
bool StandardErrorIsTerminal();
bool StandardInputIsTerminal();
bool StandardOutputIsTerminal();
// No line-end translation on standard output (zrk x -so writes bytes).
void SetStandardOutputBinary();
// Prints `prompt` on standard error and reads one line from the terminal
// without echoing it. False when nothing can be read.
bool ReadSecretLine(const std::string& prompt, std::string* line);
// Reads one line from standard input (echoed). False at its end.
bool ReadAnswerLine(std::string* line);
// The process's current folder, for turning the user's relative paths into
// absolute ones; empty when it cannot be found.
std::string CurrentFolder();
// Whether names can be read and written in this code page here; when not,
// `why` says what can be used instead. On Windows, names on disk are in
// the system's ANSI code page, which is the only one zrk.exe can use; on
// POSIX every code page the system can convert is usable (the converter
// decides).
bool CodePageUsable(unsigned codePage, std::string* why);
