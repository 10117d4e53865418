// Test tool: prints the text of the selected item of the tree in a folder
// picker window (the window handle in decimal is the only argument), as
// UTF-8, so that a test can wait until the picker has selected its initial
// folder. Prints nothing when nothing is selected; exit code 1 when the
// window has no tree.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

typedef LPVOID(WINAPI* VirtualAllocExFunction)(HANDLE, LPVOID, SIZE_T, DWORD, DWORD);
typedef BOOL(WINAPI* VirtualFreeExFunction)(HANDLE, LPVOID, SIZE_T, DWORD);

static BOOL CALLBACK FindTree(HWND window, LPARAM result) {
    char name[64] = {0};
    GetClassNameA(window, name, sizeof(name));
    if (lstrcmpiA(name, "SysTreeView32") != 0) return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
}

// The item's text, read through a buffer in the picker's own process.
static std::wstring SelectedText(HWND tree) {
    const LRESULT item = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    if (item == 0) return std::wstring();
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    // Looked up at run time: Windows 95 has neither.
    auto allocate = reinterpret_cast<VirtualAllocExFunction>(GetProcAddress(kernel, "VirtualAllocEx"));
    auto release = reinterpret_cast<VirtualFreeExFunction>(GetProcAddress(kernel, "VirtualFreeEx"));
    DWORD processId = 0;
    GetWindowThreadProcessId(tree, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!allocate || !release || !process) return std::wstring();
    const SIZE_T textCapacity = 260;
    char* remote = static_cast<char*>(
        allocate(process, nullptr, sizeof(TVITEMW) + textCapacity * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
    std::wstring text;
    if (remote) {
        TVITEMW request;
        ZeroMemory(&request, sizeof(request));
        request.mask = TVIF_TEXT;
        request.hItem = reinterpret_cast<HTREEITEM>(item);
        request.pszText = reinterpret_cast<LPWSTR>(remote + sizeof(TVITEMW));
        request.cchTextMax = textCapacity;
        wchar_t buffer[textCapacity + 1] = {0};
        if (WriteProcessMemory(process, remote, &request, sizeof(request), nullptr) &&
            SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote)) &&
            ReadProcessMemory(process, remote + sizeof(TVITEMW), buffer, textCapacity * sizeof(wchar_t), nullptr)) {
            text = buffer;
        }
        release(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return text;
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    HWND picker = reinterpret_cast<HWND>(static_cast<INT_PTR>(std::strtoll(argv[1], nullptr, 10)));
    HWND tree = nullptr;
    EnumChildWindows(picker, FindTree, reinterpret_cast<LPARAM>(&tree));
    if (!tree) return 1;
    const std::wstring text = SelectedText(tree);
    char utf8[1024] = {0};
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8, sizeof(utf8) - 1, nullptr, nullptr);
    std::fputs(utf8, stdout);
    return 0;
}
