#include "settings/win32/option_sections.h"

#include <string>
#include <vector>

#include "crypto/key_file.h"
#include "platform/win32/browse_dialogs.h"
#include "platform/file_info.h"
#include "platform/base_directory.h"
#include "platform/file_attributes.h"
#include "platform/win32/text_conversion.h"
#include "resources/dialog_ids.h"
#include "settings/win32/dialog_support.h"

namespace {

// Both limits count bytes of text; GetItemText adds the room for the terminating zero.
const size_t kPathFieldLength = 260;
const size_t kPasswordFieldLength = 4095;

// Each radio is compared on its own, so a flag other than 0 or 1 leaves both unchecked.
void CheckOutputChoice(HWND dialog, int outputPathFlag) {
    SetItemChecked(dialog, IDC_OUTPUT_SOURCE_FOLDER, outputPathFlag == 0);
    SetItemChecked(dialog, IDC_OUTPUT_CHOSEN_FOLDER, outputPathFlag == 1);
}

void CheckProtectionChoice(HWND dialog, int cryptoType) {
    SetItemChecked(dialog, IDC_CRYPTO_NONE, cryptoType == kCryptoNone);
    SetItemChecked(dialog, IDC_CRYPTO_PASSWORD, cryptoType == kCryptoPassword);
    SetItemChecked(dialog, IDC_CRYPTO_KEY_FILE, cryptoType == kCryptoKeyFile);
}

bool IsFolder(const std::string& path) {
    uint32_t attributes = 0;
    return GetPathAttributes(path, &attributes) && IsFolderAttributes(attributes);
}

// After a refused field the user's choice stays as it was: the keyboard
// focus goes to the field, its text selected, so that it can be corrected
// at once. (Falling back to another choice would let the next OK run a
// job the user never chose: an archive without its key, files written
// beside the originals.)
void FocusField(HWND dialog, int id) {
    HWND field = GetDlgItem(dialog, id);
    if (field == nullptr) return;
    // Moving the focus by this message rather than SetFocus lets the dialog manager keep its
    // default button in step. TRUE says that the first parameter is a window handle, not a
    // direction.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
    SendMessageA(field, EM_SETSEL, 0, -1);
}

// A path field that OK checks while its choice is made: the path must be one
// that `acceptable` takes. The notice of a refused path names it between
// refusalOpening and the closing text.
struct CheckedPathField {
    int choice;
    int field;
    bool (*acceptable)(const std::string& path);
    const wchar_t* emptyNotice;
    const wchar_t* refusalOpening;
};

const CheckedPathField kOutputFolderField = {IDC_OUTPUT_CHOSEN_FOLDER, IDC_OUTPUT_PATH, IsFolder,
                                             L"出力先が入力されていません。", L"指定された出力先("};
const CheckedPathField kKeyFileField = {IDC_CRYPTO_KEY_FILE, IDC_KEY_FILE, IsAcceptableKeyFile,
                                        L"キーファイルが入力されていません。", L"指定されたキーファイルは("};

// True when the field's choice is not made, or when its path is taken (and
// stored); otherwise the notice is shown and the field gets the focus.
bool AcceptPathField(HWND dialog, const CheckedPathField& check, std::string& stored) {
    if (!IsItemChecked(dialog, check.choice)) return true;
    std::string path = GetItemText(dialog, check.field, kPathFieldLength);
    if (!path.empty() && check.acceptable(path)) {
        stored = path;
        return true;
    }
    if (path.empty()) {
        ShowNotice(dialog, check.emptyNotice);
    } else {
        ShowNotice(dialog, check.refusalOpening + WideFromText(path, CP_ACP) + L")は存在しません。");
    }
    FocusField(dialog, check.field);
    return false;
}

}  // namespace

// The enabling comes last because it reads the radios set here.
void InitProtectionSection(HWND dialog, const JobRequest& record) {
    CheckProtectionChoice(dialog, record.cryptoType);
    SetItemText(dialog, IDC_PASSWORD, record.password);
    SetItemText(dialog, IDC_KEY_FILE, record.keyFilePath);
    ApplyProtectionEnabling(dialog);
}

void InitOutputSection(HWND dialog, const JobRequest& record) {
    CheckOutputChoice(dialog, record.outputPathFlag);
    SetItemText(dialog, IDC_OUTPUT_PATH, record.outputPath);
    ApplyOutputEnabling(dialog);
}

// Works from what the radios show, not from a record, so it serves both the first filling and
// later clicks.
void ApplyProtectionEnabling(HWND dialog) {
    EnableItem(dialog, IDC_PASSWORD, IsItemChecked(dialog, IDC_CRYPTO_PASSWORD));
    bool keyFile = IsItemChecked(dialog, IDC_CRYPTO_KEY_FILE);
    EnableItem(dialog, IDC_KEY_FILE, keyFile);
    EnableItem(dialog, IDC_KEY_FILE_BROWSE, keyFile);
}

void ApplyOutputEnabling(HWND dialog) {
    // Asks whether the source folder is not chosen: with an outputPathFlag of 2 neither radio is
    // checked, and the field and its button are enabled.
    bool chosen = !IsItemChecked(dialog, IDC_OUTPUT_SOURCE_FOLDER);
    EnableItem(dialog, IDC_OUTPUT_PATH, chosen);
    EnableItem(dialog, IDC_OUTPUT_BROWSE, chosen);
}

bool AcceptOutputFolder(HWND dialog, JobRequest& record) {
    return AcceptPathField(dialog, kOutputFolderField, record.outputPath);
}

bool AcceptKeyFile(HWND dialog, JobRequest& record) {
    return AcceptPathField(dialog, kKeyFileField, record.keyFilePath);
}

// If no radio is checked, cryptoType keeps the value it had.
void StoreProtectionChoice(HWND dialog, JobRequest& record) {
    if (IsItemChecked(dialog, IDC_CRYPTO_NONE)) record.cryptoType = kCryptoNone;
    if (IsItemChecked(dialog, IDC_CRYPTO_PASSWORD)) record.cryptoType = kCryptoPassword;
    if (IsItemChecked(dialog, IDC_CRYPTO_KEY_FILE)) record.cryptoType = kCryptoKeyFile;
    // A password kept from before stays when another choice is made.
    if (IsItemChecked(dialog, IDC_CRYPTO_PASSWORD)) {
        record.password = GetItemText(dialog, IDC_PASSWORD, kPasswordFieldLength);
    }
}

int OptionsDialog::Edit(HWND owner, int templateId, JobRequest& caller) {
    record = caller;
    accepted_ = false;
    RunModalDialog(*this, templateId, owner);
    if (accepted_) {
        caller = record;
    } else {
        caller.action = kActionNone;
    }
    return caller.action;
}

int SelectedOutputFlag(HWND dialog) {
    return IsItemChecked(dialog, IDC_OUTPUT_CHOSEN_FOLDER) ? 1 : 0;
}

bool HandleSectionCommand(HWND dialog, int id) {
    switch (id) {
        case IDC_OUTPUT_SOURCE_FOLDER:
        case IDC_OUTPUT_CHOSEN_FOLDER:
            ApplyOutputEnabling(dialog);
            return true;
        case IDC_CRYPTO_NONE:
        case IDC_CRYPTO_PASSWORD:
        case IDC_CRYPTO_KEY_FILE:
            ApplyProtectionEnabling(dialog);
            return true;
        case IDC_OUTPUT_BROWSE:
            // The picker's result goes into the field unchecked; AcceptOutputFolder judges it on
            // OK, just like typed text.
            SetItemText(dialog, IDC_OUTPUT_PATH,
                        BrowseForFolder(dialog, L"出力先の選択", L"", GetBaseDirectory()));
            return true;
        case IDC_KEY_FILE_BROWSE: {
            std::vector<FileFilter> filters = {{L"すべてのファイル(*.*)", "*.*"}};
            SetItemText(dialog, IDC_KEY_FILE, ChooseFile(dialog, filters, GetBaseDirectory()));
            return true;
        }
        default:
            return false;
    }
}
