// Small helpers shared by the option dialogs: running a modal dialog from
// the program's resources with a per-run context, reading and setting
// controls by id, the priority slider and the notice message box.
#pragma once

#include <windows.h>

#include <string>

// Runs dialog templateId modally. The context pointer reaches the procedure
// as the lParam of WM_INITDIALOG; AttachDialogContext keeps it with the
// window. Common controls (the slider) are registered first.
INT_PTR RunModalDialog(int templateId, HWND owner, DLGPROC procedure, void* context);
void AttachDialogContext(HWND dialog, LPARAM context);
template <class Context>
Context* DialogContext(HWND dialog) {
    return reinterpret_cast<Context*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

bool HasItem(HWND dialog, int id);
bool IsItemChecked(HWND dialog, int id);
void SetItemChecked(HWND dialog, int id, bool checked);
void EnableItem(HWND dialog, int id, bool enabled);
// The control's text in the system code page, at most maxCharacters bytes.
std::string GetItemText(HWND dialog, int id, size_t maxCharacters);
void SetItemText(HWND dialog, int id, const std::string& text);

// Range 0 to 2 with a tick at every position.
void InitPrioritySlider(HWND dialog, int id, int position);
int PrioritySliderPosition(HWND dialog, int id);

std::wstring WideFromAnsi(const std::string& text);
// A message box with the caption "おしらせ" and an OK button.
void ShowNotice(HWND owner, const std::wstring& text);
