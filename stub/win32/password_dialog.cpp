#include "stub/win32/password_dialog.h"

#include <string>
#include <vector>

#include "crypto/key_file.h"
#include "platform/win32/browse_dialogs.h"
#include "platform/base_directory.h"
#include "platform/win32/modal_dialog.h"
#include "stub/stub_resource.h"
#include "platform/win32/text_conversion.h"

static const int kPasswordCapacity = 4096;   // 4,095 characters and the end
static const int kKeyFilePathCapacity = 261;

static void ShowNotice(HWND dialog, const std::wstring& text) {
    MessageBoxW(dialog, text.c_str(), L"おしらせ", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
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

// A long key file path shows its end, where the file's own name is.
static void ShowKeyFilePath(HWND dialog, const std::string& path) {
    SetDlgItemTextA(dialog, IDC_STUB_KEY_FILE_EDIT, path.c_str());
    const WPARAM end = static_cast<WPARAM>(path.size());
    SendDlgItemMessageA(dialog, IDC_STUB_KEY_FILE_EDIT, EM_SETSEL, end, static_cast<LPARAM>(end));
    SendDlgItemMessageA(dialog, IDC_STUB_KEY_FILE_EDIT, EM_SCROLLCARET, 0, 0);
}

static void Initialise(HWND dialog, const StubKeyChoice& choice) {
    SetDlgItemTextA(dialog, IDC_STUB_PASSWORD_EDIT, choice.password.c_str());
    ShowKeyFilePath(dialog, choice.keyFilePath);
    SendDlgItemMessageA(dialog, IDC_STUB_PASSWORD_EDIT, EM_LIMITTEXT, kPasswordCapacity - 1, 0);
    const int kind = choice.kind >= kCryptoNone && choice.kind <= kCryptoKeyFile ? choice.kind : kCryptoNone;
    ChooseKind(dialog, kind);
}

// The key file field after a refused path: the choice stays the key file
// (going back to "no key" would only lead to the same question again, or
// to a different attempt than the user made), and the field gets the
// keyboard focus with its text selected.
static void FocusKeyFileField(HWND dialog) {
    HWND field = GetDlgItem(dialog, IDC_STUB_KEY_FILE_EDIT);
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
    SendMessageA(field, EM_SETSEL, 0, -1);
}

// OK: true when the dialog may close. A key file that is not usable is
// reported and the dialog stays open on it.
static bool Accept(HWND dialog, StubKeyChoice* choice) {
    const int kind = ChosenKind(dialog);
    if (kind == kCryptoKeyFile) {
        const std::string path = ReadItemText(dialog, IDC_STUB_KEY_FILE_EDIT, kKeyFilePathCapacity);
        if (!IsAcceptableKeyFile(path)) {
            if (path.empty()) {
                ShowNotice(dialog, L"キーファイルが入力されていません。");
            } else {
                ShowNotice(dialog, L"指定されたキーファイルは(" + WideFromText(path, CP_ACP) + L")は存在しません。");
            }
            FocusKeyFileField(dialog);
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
    if (!path.empty()) ShowKeyFilePath(dialog, path);  // a cancelled picker keeps what was there
}

namespace {

class PasswordDialog : public ModalDialog {
public:
    explicit PasswordDialog(StubKeyChoice* choice) : choice_(choice) {}

private:
    void OnInit() override { Initialise(Window(), *choice_); }
    void OnOk() override {
        if (Accept(Window(), choice_)) End(IDOK);
    }
    bool OnCommand(int id) override {
        switch (id) {
        case IDC_STUB_KEY_NONE:
        case IDC_STUB_KEY_PASSWORD:
        case IDC_STUB_KEY_FILE:
            ApplyEnabling(Window());
            return true;
        case IDC_STUB_KEY_FILE_BROWSE:
            BrowseKeyFile(Window());
            return true;
        default:
            return false;
        }
    }
    StubKeyChoice* choice_;
};

}  // namespace

bool RunPasswordDialog(HINSTANCE instance, HWND owner, StubKeyChoice* choice) {
    PasswordDialog dialog(choice);
    return dialog.Run(instance, IDD_STUB_PASSWORD, owner) == IDOK;
}
