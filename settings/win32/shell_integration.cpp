/*
 * Connects the program to the Windows shell: the archive file type, the extension that points to
 * it, and a shortcut in the SendTo folder. RegisterArchiveType writes the type's class keys and
 * reports whether the extension already belongs to it; UpdateArchiveAssociation later changes only
 * the extension key. After such a change NotifyAssociationChanged has to be called, or the shell
 * may go on showing the old association. Failures are not reported; the step concerned is simply
 * skipped.
 */
#include "settings/win32/shell_integration.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/paths.h"
#include "platform/win32/program_path.h"
#include "platform/win32/scoped_close.h"
#include "platform/win32/shell_item_list.h"
#include "platform/win32/registry_key.h"
#include "settings/win32/settings_registry.h"
#include "platform/win32/shortcut.h"

namespace {

const char kArchiveExtensionKey[] = ".zrk";
const char kShortcutName[] = "ZRK.lnk";
const size_t kClassValueLimit = 1024;

// The verb's caption in the system code page, whatever that page is.
std::string OpenVerbCaption() {
    // Converting from wide text at run time gives bytes that fit the current code page. The length
    // -1 includes the terminating zero, and a failed conversion falls back to the plain caption.
    const wchar_t caption[] = L"\u5C55\u958B(ZRK)";
    char text[64] = {0};
    int length = WideCharToMultiByte(CP_ACP, 0, caption, -1, text, sizeof(text) - 1, nullptr,
                                     nullptr);
    return length > 0 ? std::string(text) : std::string("(ZRK)");
}

std::string ClassSubKey(const char* suffix) { return std::string(kProductName) + suffix; }

void SetKeyDefault(const std::string& subKey, const std::string& text) {
    RegistryKey key;
    if (!key.Create(HKEY_CLASSES_ROOT, subKey.c_str())) return;
    ScopedClose<RegistryKey> closer(key);
    // The empty name stands for the key's default value, where the shell looks for type names,
    // captions and commands.
    key.SetString("", text);
}

}  // namespace

std::string OpenCommandLine(const std::string& executable) {
    // The quotes keep paths with spaces in one piece: C:\My Tools\z.exe becomes "C:\My
    // Tools\z.exe" "%1", and the shell puts the clicked file in place of %1.
    return "\"" + executable + "\" \"%1\"";
}

int RegisterArchiveType() {
    SetKeyDefault(kProductName, "Archive file");
    std::string executable = ProgramPath();

    RegistryKey icon;
    if (icon.Create(HKEY_CLASSES_ROOT, ClassSubKey("\\DefaultIcon").c_str())) {
        // An icon chosen by the user or another program stays.
        if (icon.QueryString("", kClassValueLimit).empty()) icon.SetString("", executable + ",0");
        icon.Close();
    }
    SetKeyDefault(ClassSubKey("\\shell"), "open");
    SetKeyDefault(ClassSubKey("\\shell\\open"), OpenVerbCaption());
    SetKeyDefault(ClassSubKey("\\shell\\open\\command"), OpenCommandLine(executable));

    int associate = 0;
    RegistryKey extension;
    if (extension.Create(HKEY_CLASSES_ROOT, kArchiveExtensionKey)) {
        // 1 only if the extension names exactly this type; an empty value or another program's
        // type gives 0.
        associate = extension.QueryString("", kClassValueLimit) == kProductName;
        extension.Close();
    }
    return associate;
}

void UpdateArchiveAssociation(bool associate) {
    if (associate) {
        SetKeyDefault(kArchiveExtensionKey, kProductName);
    } else {
        RegistryKey key;
        if (key.DeleteSubKey(HKEY_CLASSES_ROOT, kArchiveExtensionKey)) return;
        // NT refuses to delete a key that has sub-keys (the shell adds some
        // to extension keys); the association then ends with its value.
        if (key.Create(HKEY_CLASSES_ROOT, kArchiveExtensionKey)) {
            key.DeleteValue("");
            key.Close();
        }
    }
}

void NotifyAssociationChanged() {
    // SHCNF_FLUSH makes the call wait until the notification has been delivered.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST | SHCNF_FLUSH, nullptr, nullptr);
}

std::string SendToFolder() {
    ShellItemList item;
    if (SHGetSpecialFolderLocation(nullptr, CSIDL_SENDTO, item.Receive()) != S_OK || item.Get() == nullptr) {
        return std::string();
    }
    char path[MAX_PATH + 1] = {0};
    return SHGetPathFromIDListA(item.Get(), path) ? std::string(path) : std::string();
}

void UpdateSendToShortcut(bool sendTo) {
    std::string executable = ProgramPath();
    std::string folder = SendToFolder();
    if (folder.empty()) return;
    std::string link = JoinPath(folder, kShortcutName);
    // An existing link goes in either case, so switching on also replaces one with an outdated
    // target, and switching off needs nothing more.
    if (PathExists(link)) DeleteFileA(link.c_str());
    // If the old link could not be deleted, it is left as it is.
    if (sendTo && !PathExists(link)) CreateShortcut(link, executable, "", "", 0);
}
