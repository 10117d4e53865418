#include "settings/win32/shell_integration.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/paths.h"
#include "settings/win32/registry_key.h"
#include "settings/win32/settings_registry.h"
#include "settings/win32/shortcut.h"

namespace {

const char kArchiveExtensionKey[] = ".zrk";
const char kShortcutName[] = "ZRK.lnk";
const size_t kClassValueLimit = 1024;

// The verb's caption in the system code page, whatever that page is.
std::string OpenVerbCaption() {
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
    key.SetString("", text);
    key.Close();
}

}  // namespace

std::string ExecutablePath() {
    char path[261];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    if (length >= sizeof(path)) length = sizeof(path) - 1;
    path[length] = 0;
    return path;
}

std::string OpenCommandLine(const std::string& executable) {
    return "\"" + executable + "\" \"%1\"";
}

int RegisterArchiveType() {
    SetKeyDefault(kProductName, "Archive file");
    std::string executable = ExecutablePath();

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
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST | SHCNF_FLUSH, nullptr, nullptr);
}

std::string SendToFolder() {
    LPITEMIDLIST item = nullptr;
    if (SHGetSpecialFolderLocation(nullptr, CSIDL_SENDTO, &item) != S_OK || item == nullptr) {
        return std::string();
    }
    char path[MAX_PATH + 1] = {0};
    BOOL found = SHGetPathFromIDListA(item, path);
    IMalloc* allocator = nullptr;
    if (SHGetMalloc(&allocator) == S_OK && allocator != nullptr) {
        allocator->Free(item);
        allocator->Release();
    }
    return found ? std::string(path) : std::string();
}

void UpdateSendToShortcut(bool sendTo) {
    std::string executable = ExecutablePath();
    std::string folder = SendToFolder();
    if (folder.empty()) return;
    std::string link = JoinPath(folder, kShortcutName);
    if (PathExists(link)) DeleteFileA(link.c_str());
    if (sendTo && !PathExists(link)) CreateShortcut(link, executable, "", "", 0);
}
