#include "stub/win32/password_dialog.h"

#include <string>
#include <vector>

#include "platform/browse_dialogs.h"
#include "platform/paths.h"
#include "stub/stub_resource.h"
#include "stub/win32/wide_text.h"

static const int kPasswordCapacity = 4096;   // 4,095 characters and the end
static const int kKeyFilePathCapacity = 261;

static void ShowNotice(HWND dialog, const std::wstring& text) {
    MessageBoxW(dialog, text.c_str(), L"おしらせ", MB_OK);
}

static std::string ReadItemText(HWND dialog, int item, int capacity) {
    std::string text(static_cast<size_t>(capacity), '\0');
    const UINT length = GetDlgItemTextA(dialog, item, &text[0], capacity);
    text.resize(length);
    return text;
}

// The edits (and the browse button) are usable only while their radio
// button is chosen.
static void ApplyEnabling(HWND dialog) {
    const bool password = IsDlgButtonChecked(dialog, IDC_STUB_KEY_PASSWORD) == BST_CHECKED;
    const bool keyFile = IsDlgButtonChecked(dialog, IDC_STUB_KEY_FILE) == BST_CHECKED;
    EnableWindow(GetDlgItem(dialog, IDC_STUB_PASSWORD_EDIT), password);
    EnableWindow(GetDlgItem(dialog, IDC_STUB_KEY_FILE_EDIT), keyFile);
    EnableWindow(GetDlgItem(dialog, IDC_STUB_KEY_FILE_BROWSE), keyFile);
}

static void ChooseKind(HWND dialog, int kind) {
    CheckDlgButton(dialog, IDC_STUB_KEY_NONE, kind == kCryptoNone ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_STUB_KEY_PASSWORD, kind == kCryptoPassword ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_STUB_KEY_FILE, kind == kCryptoKeyFile ? BST_CHECKED : BST_UNCHECKED);
    ApplyEnabling(dialog);
}

static int ChosenKind(HWND dialog) {
    if (IsDlgButtonChecked(dialog, IDC_STUB_KEY_PASSWORD) == BST_CHECKED) return kCryptoPassword;
    if (IsDlgButtonChecked(dialog, IDC_STUB_KEY_FILE) == BST_CHECKED) return kCryptoKeyFile;
    return kCryptoNone;
}

static void Initialise(HWND dialog, const StubKeyChoice& choice) {
    SetDlgItemTextA(dialog, IDC_STUB_PASSWORD_EDIT, choice.password.c_str());
    SetDlgItemTextA(dialog, IDC_STUB_KEY_FILE_EDIT, choice.keyFilePath.c_str());
    SendDlgItemMessageA(dialog, IDC_STUB_PASSWORD_EDIT, EM_LIMITTEXT, kPasswordCapacity - 1, 0);
    const int kind = choice.kind >= kCryptoNone && choice.kind <= kCryptoKeyFile ? choice.kind : kCryptoNone;
    ChooseKind(dialog, kind);
}

// A key file must be an existing file: neither a folder nor a temporary file.
static bool IsUsableKeyFile(const std::string& path) {
    if (path.empty() || !PathExists(path)) return false;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY)) == 0;
}

// OK: true when the dialog may close. A key file that is not usable is
// reported and the choice goes back to "no key"; the dialog stays open.
static bool Accept(HWND dialog, StubKeyChoice* choice) {
    const int kind = ChosenKind(dialog);
    if (kind == kCryptoKeyFile) {
        const std::string path = ReadItemText(dialog, IDC_STUB_KEY_FILE_EDIT, kKeyFilePathCapacity);
        if (!IsUsableKeyFile(path)) {
            if (path.empty()) {
                ShowNotice(dialog, L"キーファイルが入力されていません。");
            } else {
                ShowNotice(dialog, L"指定されたキーファイルは(" + AnsiToWide(path) + L")は存在しません。");
            }
            ChooseKind(dialog, kCryptoNone);
            return false;
        }
        choice->keyFilePath = path;
    } else if (kind == kCryptoPassword) {
        choice->password = ReadItemText(dialog, IDC_STUB_PASSWORD_EDIT, kPasswordCapacity);
    }
    choice->kind = kind;
    return true;
}

static void BrowseKeyFile(HWND dialog) {
    const std::vector<FileFilter> filters = {{L"すべてのファイル(*.*)", "*.*"}};
    const std::string path = ChooseFile(dialog, filters, GetBaseDirectory());
    SetDlgItemTextA(dialog, IDC_STUB_KEY_FILE_EDIT, path.c_str());
}

static INT_PTR CALLBACK PasswordDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        Initialise(dialog, *reinterpret_cast<StubKeyChoice*>(lParam));
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    auto* choice = reinterpret_cast<StubKeyChoice*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (LOWORD(wParam)) {
    case IDOK:
        if (Accept(dialog, choice)) EndDialog(dialog, IDOK);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case IDC_STUB_KEY_NONE:
    case IDC_STUB_KEY_PASSWORD:
    case IDC_STUB_KEY_FILE:
        ApplyEnabling(dialog);
        return TRUE;
    case IDC_STUB_KEY_FILE_BROWSE:
        BrowseKeyFile(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

bool RunPasswordDialog(HINSTANCE instance, HWND owner, StubKeyChoice* choice) {
    const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_STUB_PASSWORD), owner,
                                           PasswordDialogProcedure, reinterpret_cast<LPARAM>(choice));
    return result == IDOK;
}
