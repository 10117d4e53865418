// Drops files on a window as the shell would: builds the drop block
// (DROPFILES and the zero-separated ANSI paths) inside the window's own
// process and posts WM_DROPFILES with it. A fixed block is its own global
// memory handle, so the program's DragQueryFile reads it as a shell drop.
//   drop_files.exe WINDOW-CLASS PATH...
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: drop_files CLASS PATH...\n");
        return 2;
    }
    HWND window = FindWindowA(argv[1], nullptr);
    if (window == nullptr) return 3;
    std::vector<char> block(sizeof(DROPFILES), 0);
    DROPFILES header = {};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = FALSE;
    std::memcpy(block.data(), &header, sizeof(header));
    for (int i = 2; i < argc; ++i) {
        block.insert(block.end(), argv[i], argv[i] + std::strlen(argv[i]) + 1);
    }
    block.push_back(0);

    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
    if (process == nullptr) return 4;
    void* remote = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT, PAGE_READWRITE);
    if (remote == nullptr) return 5;
    SIZE_T written = 0;
    if (!WriteProcessMemory(process, remote, block.data(), block.size(), &written)) return 6;
    CloseHandle(process);
    return PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0) ? 0 : 7;
}
