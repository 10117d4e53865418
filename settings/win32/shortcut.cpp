/*
 * Writes a Windows shell link through COM: fills an IShellLinkA, then saves it through the same
 * object's IPersistFile, returning 1 only when the save gives S_OK.
 */
#include "settings/win32/shortcut.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlguid.h>
#include <shlobj.h>

int CreateShortcut(const std::string& linkPath, const std::string& targetPath,
                   const std::string& arguments, const std::string& workingFolder,
                   int showCommand) {
    HRESULT initialised = CoInitialize(nullptr);
    IShellLinkA* link = nullptr;
    if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                         reinterpret_cast<void**>(&link)) != S_OK ||
        link == nullptr) {
        // Only a successful CoInitialize is balanced, S_FALSE (already initialised) included; a
        // failed one took no reference to give back.
        if (SUCCEEDED(initialised)) CoUninitialize();
        return 0;
    }
    link->SetPath(targetPath.c_str());
    if (!arguments.empty()) link->SetArguments(arguments.c_str());
    if (!workingFolder.empty()) link->SetWorkingDirectory(workingFolder.c_str());
    link->SetShowCmd(showCommand);

    IPersistFile* file = nullptr;
    if (link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)) != S_OK ||
        file == nullptr) {
        link->Release();
        if (SUCCEEDED(initialised)) CoUninitialize();
        return 0;
    }
    WCHAR widePath[MAX_PATH + 1] = {0};
    // IPersistFile takes wide paths only. A path needing more than MAX_PATH characters with its
    // terminator converts to 0, so Save is skipped and E_FAIL gives 0.
    int converted = MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, widePath, MAX_PATH);
    HRESULT saved = E_FAIL;
    if (converted > 0) saved = file->Save(widePath, TRUE);
    file->Release();
    link->Release();
    if (SUCCEEDED(initialised)) CoUninitialize();
    return saved == S_OK ? 1 : 0;
}
