// Texts of the system's ANSI code page (paths, stored option texts) as the
// wide strings the user interface shows.
#pragma once

#include <string>

std::wstring AnsiToWide(const std::string& text);
