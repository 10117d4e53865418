// A modal dialog from a resource template as an object: the procedure that
// every dialog of the programs shares keeps the object with the window and
// turns WM_INITDIALOG and button clicks into calls of its members.
//
// The Windows 9x family (95, 98, Me) has no working wide dialog functions,
// so there the dialog runs through DialogBoxParamA; the NT family uses
// DialogBoxParamW, which shows the templates' texts whatever the code page.
// The choice is made once, by the system's version.
#pragma once

#include <windows.h>

class ModalDialog {
public:
    virtual ~ModalDialog() {}

    // Runs template `templateId` of `instance` over `owner` until End; the
    // value given to End, or -1 when the dialog could not be created.
    INT_PTR Run(HINSTANCE instance, int templateId, HWND owner);

protected:
    HWND Window() const { return window_; }
    void End(INT_PTR result) { EndDialog(window_, result); }

    // WM_INITDIALOG: the controls exist.
    virtual void OnInit() {}
    // A click of any button but OK and Cancel; true when it was handled.
    virtual bool OnCommand(int id) {
        (void)id;
        return false;
    }
    virtual void OnOk() { End(IDOK); }
    virtual void OnCancel() { End(IDCANCEL); }

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_ = nullptr;
};

// True on Windows 95, 98 and Me.
bool SystemLacksWideDialogs();
