/*
 * Runs a dialog template modally and hands its messages to a ModalDialog object. Run passes the
 * object's address as the creation parameter; Procedure stores it with the window at WM_INITDIALOG
 * and fetches it again for later messages. The object must therefore outlive the call to Run.
 */
#include "platform/win32/modal_dialog.h"

#include "platform/win32/system_function.h"

bool SystemLacksWideDialogs() {
    // The high bit of the version word is set on the Windows 9x family.
    return (GetVersion() & 0x80000000u) != 0;
}

INT_PTR ModalDialog::Run(HINSTANCE instance, int templateId, HWND owner) {
    const LPARAM self = reinterpret_cast<LPARAM>(this);
    typedef INT_PTR(WINAPI * WideDialogFunction)(HINSTANCE, LPCWSTR, HWND, DLGPROC, LPARAM);
    // Looked up at run time: Windows 95 does not export it.
    WideDialogFunction wide =
        SystemLacksWideDialogs() ? nullptr
                                 : SystemFunction<WideDialogFunction>("user32.dll", "DialogBoxParamW");
    if (wide != nullptr) return wide(instance, MAKEINTRESOURCEW(templateId), owner, Procedure, self);
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), owner, Procedure, self);
}

INT_PTR CALLBACK ModalDialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        ModalDialog* dialog = reinterpret_cast<ModalDialog*>(lParam);
        // Set before OnInit, which may already call Window or End.
        dialog->window_ = window;
        dialog->OnInit();
        return TRUE;
    }
    ModalDialog* dialog = reinterpret_cast<ModalDialog*>(GetWindowLongPtrA(window, DWLP_USER));
    // Windows sends some messages, such as WM_SETFONT, before WM_INITDIALOG, when no object is
    // stored yet.
    if (dialog == nullptr || message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK: dialog->OnOk(); return TRUE;
    case IDCANCEL: dialog->OnCancel(); return TRUE;
    default: return dialog->OnCommand(LOWORD(wParam)) ? TRUE : FALSE;
    }
}
