// Conversions between the system's ANSI code page, in which paths and stored
// texts travel, and the wide strings the user interface shows.
#pragma once

#include <string>

std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
