// Text in the system's ANSI code page (paths, command lines) as wide text
// for message boxes and dialogs.
#pragma once

#include <string>

std::wstring WidenAnsi(const std::string& text);
