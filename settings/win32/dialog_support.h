// Small helpers shared by the option dialogs: running a modal dialog from
// the program's resources, reading and setting
// controls by id, the priority slider and the notice message box.
#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/modal_dialog.h"

// Runs `dialog` from template templateId of the program's resources;
// common controls (the slider) are registered first.
INT_PTR RunModalDialog(ModalDialog& dialog, int templateId, HWND owner);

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

// A message box with the caption "おしらせ" and an OK button.
void ShowNotice(HWND owner, const std::wstring& text);
