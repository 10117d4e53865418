#include "stub/win32/stub_dialogs.h"

#include "stub/win32/password_dialog.h"

static const wchar_t* const kCaption = L"おしらせ";

static const wchar_t* MessageText(StubMessage message) {
    switch (message) {
    case kStubMessageEncrypted: return L"このアーカイブは暗号化されています";
    case kStubMessageCrcError: return L"CRC Error ファイルが壊れています。";
    case kStubMessageWrongKey: return L"暗号が違うか、暗号解除に失敗しました";
    case kStubMessageWriteFailed: return L"ファイルの書き込みに失敗しました。";
    case kStubMessageKeyFileOpenFailed: return L"キーファイルのオープンに失敗しました。";
    case kStubMessageOpenFailed: return L"ファイルのオープンに失敗しました。";
    case kStubMessageExtractFailed: return L"展開処理に失敗しました。";
    }
    return L"";
}

void WindowStubDialogs::ShowMessage(StubMessage message) {
    MessageBoxW(window_.Handle(), MessageText(message), kCaption, MB_OK);
}

bool WindowStubDialogs::AskOverwrite() {
    return MessageBoxW(window_.Handle(), L"出力先にファイルが、既に存在します。\n上書きしますか？",
                       kCaption, MB_YESNO) == IDYES;
}

bool WindowStubDialogs::AskKey(StubKeyChoice* choice) {
    return RunPasswordDialog(instance_, window_.Handle(), choice);
}

void WindowStubDialogs::ShowProgress(uint64_t done, uint64_t total) {
    window_.DrawProgress(done, total);
}
