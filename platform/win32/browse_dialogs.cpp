#include "platform/win32/browse_dialogs.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include "platform/win32/com_session.h"
#include "platform/win32/shell_item_list.h"
#include "platform/win32/system_function.h"
#include "platform/win32/text_conversion.h"

// Windows 95 to Me accept only ANSI window texts: fall back to the code page.
// SetWindowTextW is looked up at run time, so that it stays out of the
// import table (Windows 95 has only a failing stub of it).
static void SetWindowCaption(HWND window, const std::wstring& caption) {
    typedef BOOL(WINAPI * SetTextW)(HWND, LPCWSTR);
    SetTextW setText = SystemFunction<SetTextW>("user32.dll", "SetWindowTextW");
    if (!setText || !setText(window, caption.c_str())) {
        SetWindowTextA(window, TextFromWide(caption, CP_ACP).c_str());
    }
}

struct FolderPickerStart {
    const std::wstring* caption;
    const std::string* initialFolder;
};

static int CALLBACK OnFolderPickerEvent(HWND picker, UINT event, LPARAM, LPARAM data) {
    if (event != BFFM_INITIALIZED) return 0;
    const FolderPickerStart* start = reinterpret_cast<const FolderPickerStart*>(data);
    if (!start->caption->empty()) SetWindowCaption(picker, *start->caption);
    if (!start->initialFolder->empty()) {
        SendMessageA(picker, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(start->initialFolder->c_str()));
    }
    return 0;
}

std::string BrowseForFolder(HWND owner, const std::wstring& caption, const std::wstring& prompt,
                            const std::string& initialFolder) {
    // The picker uses COM; the thread may already have it (then this only
    // counts up and down again).
    ComSession com;
    std::string ansiPrompt = TextFromWide(prompt, CP_ACP);
    char displayName[MAX_PATH] = {};
    FolderPickerStart start = {&caption, &initialFolder};
    BROWSEINFOA browse = {};
    browse.hwndOwner = owner;
    browse.pidlRoot = nullptr;
    browse.pszDisplayName = displayName;
    browse.lpszTitle = prompt.empty() ? nullptr : ansiPrompt.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    browse.lpfn = OnFolderPickerEvent;
    browse.lParam = reinterpret_cast<LPARAM>(&start);
    std::string chosen;
    ShellItemList item(SHBrowseForFolderA(&browse));
    if (item.Get() != nullptr) {
        char path[MAX_PATH] = {};
        if (SHGetPathFromIDListA(item.Get(), path)) chosen = path;
    }
    return chosen;
}

// Description and pattern pairs, each ended by a zero byte, and one more zero
// byte after the last pair.
static std::string FilterText(const std::vector<FileFilter>& filters) {
    std::string text;
    for (const FileFilter& filter : filters) {
        text += TextFromWide(filter.description, CP_ACP);
        text += '\0';
        text += filter.pattern;
        text += '\0';
    }
    text += '\0';
    return text;
}

std::string ChooseFile(HWND owner, const std::vector<FileFilter>& filters, const std::string& initialFolder) {
    std::string filter = FilterText(filters);
    char file[261] = {};
    OPENFILENAMEA dialog = {};
#ifdef OPENFILENAME_SIZE_VERSION_400A
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;  // the size Windows 95 and NT 4 know
#else
    dialog.lStructSize = sizeof(dialog);
#endif
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof(file);
    dialog.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
    dialog.Flags = OFN_HIDEREADONLY | OFN_NONETWORKBUTTON | OFN_FILEMUSTEXIST;
    if (!GetOpenFileNameA(&dialog)) return std::string();
    return file;
}
