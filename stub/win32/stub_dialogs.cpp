#include "stub/win32/stub_dialogs.h"

#include <string>

#include "platform/win32/text_conversion.h"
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
    case kStubMessageEntryNotWritten: return L"ファイルを作成できませんでした。";
    case kStubMessageUnsafeName: return L"安全でない名前のため、展開しませんでした。";
    }
    return L"";
}

// As the archiver's own boxes: owned by the stub's window, brought to the
// front so that the keyboard works on them at once, the question icon on a
// question and the information icon on the rest (all are "おしらせ").
static int ShowBox(HWND owner, const std::wstring& text, UINT buttons, UINT icon) {
    return MessageBoxW(owner, text.c_str(), kCaption, buttons | icon | MB_SETFOREGROUND);
}

void WindowStubDialogs::ShowMessage(StubMessage message, const std::string& file) {
    std::wstring text = MessageText(message);
    if (!file.empty()) text += L"\n" + WideFromText(file, CP_ACP);
    ShowBox(window_.Handle(), text, MB_OK, MB_ICONINFORMATION);
}

bool WindowStubDialogs::AskOverwrite() {
    return ShowBox(window_.Handle(), L"出力先にファイルが、既に存在します。\n上書きしますか？", MB_YESNO,
                   MB_ICONQUESTION) == IDYES;
}

bool WindowStubDialogs::AskKey(StubKeyChoice* choice) {
    return RunPasswordDialog(instance_, window_.Handle(), choice);
}

void WindowStubDialogs::ShowProgress(uint64_t done, uint64_t total) {
    window_.DrawProgress(done, total);
}
