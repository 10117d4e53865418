/*
 * Builds a link object through COM, fills in its fields, then asks the same object for its file
 * interface and saves it under the link path. Both interface pointers are released by hand on each
 * path that obtained them, while com still exists.
 */
#include "platform/win32/shortcut.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlguid.h>
#include <shlobj.h>

#include "platform/win32/com_session.h"
#include "platform/win32/text_conversion.h"

int CreateShortcut(const std::string& linkPath, const std::string& targetPath,
                   const std::string& arguments, const std::string& workingFolder,
                   int showCommand) {
    ComSession com;
    IShellLinkA* link = nullptr;
    if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                         reinterpret_cast<void**>(&link)) != S_OK ||
        link == nullptr) {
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
        return 0;
    }
    // The file interface takes a wide path although the link setters take ANSI text; an empty
    // conversion skips the save and leaves E_FAIL, so the result is 0.
    const std::wstring widePath = WideFromText(linkPath, CP_ACP);
    HRESULT saved = E_FAIL;
    if (!widePath.empty()) saved = file->Save(widePath.c_str(), TRUE);
    file->Release();
    link->Release();
    return saved == S_OK ? 1 : 0;
}
