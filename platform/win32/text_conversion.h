// Text between byte strings of a code page (paths and stored names are in
// the ANSI code page, CP_ACP) and the wide strings of message boxes, dialogs
// and window titles. Characters without a form come out as the code page's
// default character.
#pragma once

#include <string>

std::wstring WideFromText(const std::string& text, unsigned codePage);
std::string TextFromWide(const std::wstring& text, unsigned codePage);
