/*
 * Wraps the Win32 calls that run a modal dialog and carry check states, text and slider positions
 * between controls and plain C++ values. The control helpers find their control anew from the
 * dialog window and an id, so nothing is remembered between calls. Control text goes through the
 * ANSI functions, while the notice box takes wide text.
 */
#include "settings/win32/dialog_support.h"

#include <commctrl.h>

#include <vector>

INT_PTR RunModalDialog(ModalDialog& dialog, int templateId, HWND owner) {
    InitCommonControls();
    return dialog.Run(GetModuleHandleA(nullptr), templateId, owner);
}

bool HasItem(HWND dialog, int id) { return GetDlgItem(dialog, id) != nullptr; }

bool IsItemChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void SetItemChecked(HWND dialog, int id, bool checked) {
    CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void EnableItem(HWND dialog, int id, bool enabled) {
    HWND item = GetDlgItem(dialog, id);
    if (item != nullptr) EnableWindow(item, enabled ? TRUE : FALSE);
}

std::string GetItemText(HWND dialog, int id, size_t maxCharacters) {
    // The extra byte holds the terminating zero: with a limit of 260 the buffer has 261 bytes.
    std::vector<char> buffer(maxCharacters + 1, 0);
    GetDlgItemTextA(dialog, id, buffer.data(), static_cast<int>(buffer.size()));
    return std::string(buffer.data());
}

void SetItemText(HWND dialog, int id, const std::string& text) {
    SetDlgItemTextA(dialog, id, text.c_str());
}

void InitPrioritySlider(HWND dialog, int id, int position) {
    // The range goes first because a trackbar clamps a new position to its current range.
    SendDlgItemMessageA(dialog, id, TBM_SETRANGE, TRUE, MAKELONG(0, 2));
    SendDlgItemMessageA(dialog, id, TBM_SETTICFREQ, 1, 0);
    SendDlgItemMessageA(dialog, id, TBM_SETPOS, TRUE, position);
}

int PrioritySliderPosition(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0));
}

void ShowNotice(HWND owner, const std::wstring& text) {
    MessageBoxW(owner, text.c_str(), L"おしらせ", MB_OK | MB_ICONINFORMATION);
}
