#include "settings/win32/dialog_support.h"

#include <commctrl.h>

#include <vector>

namespace {

typedef INT_PTR(WINAPI* WideDialogFunction)(HINSTANCE, LPCWSTR, HWND, DLGPROC, LPARAM);

// The wide dialog call keeps the template's Chinese captions whatever the
// code page; Windows 95 lacks it, so it is looked up at run time.
WideDialogFunction WideDialogBox() {
    HMODULE user = GetModuleHandleA("user32.dll");
    if (user == nullptr) return nullptr;
    return reinterpret_cast<WideDialogFunction>(
        reinterpret_cast<void*>(GetProcAddress(user, "DialogBoxParamW")));
}

}  // namespace

INT_PTR RunModalDialog(int templateId, HWND owner, DLGPROC procedure, void* context) {
    InitCommonControls();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    LPARAM parameter = reinterpret_cast<LPARAM>(context);
    WideDialogFunction wide = WideDialogBox();
    if (wide != nullptr) {
        SetLastError(0);
        INT_PTR result = wide(instance, MAKEINTRESOURCEW(templateId), owner, procedure, parameter);
        if (result != -1 || GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return result;
    }
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), owner, procedure, parameter);
}

void AttachDialogContext(HWND dialog, LPARAM context) {
    SetWindowLongPtrA(dialog, DWLP_USER, context);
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
    std::vector<char> buffer(maxCharacters + 1, 0);
    GetDlgItemTextA(dialog, id, buffer.data(), static_cast<int>(buffer.size()));
    return std::string(buffer.data());
}

void SetItemText(HWND dialog, int id, const std::string& text) {
    SetDlgItemTextA(dialog, id, text.c_str());
}

void InitPrioritySlider(HWND dialog, int id, int position) {
    SendDlgItemMessageA(dialog, id, TBM_SETRANGE, TRUE, MAKELONG(0, 2));
    SendDlgItemMessageA(dialog, id, TBM_SETTICFREQ, 1, 0);
    SendDlgItemMessageA(dialog, id, TBM_SETPOS, TRUE, position);
}

int PrioritySliderPosition(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0));
}

std::wstring WideFromAnsi(const std::string& text) {
    if (text.empty()) return std::wstring();
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                     nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

void ShowNotice(HWND owner, const std::wstring& text) {
    MessageBoxW(owner, text.c_str(), L"おしらせ", MB_OK);
}
