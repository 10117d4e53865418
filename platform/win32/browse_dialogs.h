// The shell's folder picker and the common open-file dialog (Windows only).
// Captions, prompts and filter descriptions are user-visible texts and come
// as wide strings; paths are ANSI byte strings like every other path.
#pragma once

#ifdef _WIN32

#include <windows.h>

#include <string>
#include <vector>

// The chosen folder's path, or "" when the user cancels. The picker offers
// file-system folders only, from the desktop down; prompt (when not empty)
// is its instruction text, caption (when not empty) its window title, and
// initialFolder (when not empty) is selected when it opens.
std::string BrowseForFolder(HWND owner, const std::wstring& caption, const std::wstring& prompt,
                            const std::string& initialFolder);

// One entry of an open-file dialog's type list, for example
// {L"すべてのファイル(*.*)", "*.*"}.
struct FileFilter {
    std::wstring description;
    std::string pattern;
};

// The chosen existing file's full path, or "" on cancel. The first filter is
// preselected; the dialog starts in initialFolder (when not empty), hides the
// read-only check box and shows no network button.
std::string ChooseFile(HWND owner, const std::vector<FileFilter>& filters, const std::string& initialFolder);

#endif
