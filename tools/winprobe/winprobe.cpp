// winprobe: the Windows side of the window test harness (tests/gui/harness.py).
// Runs in the same Wine prefix and display as the program under test and acts
// on its windows the way a user would see them.
//
//   winprobe serve          reads one request per line on stdin, answers one
//                           line per request on stdout
//   winprobe <request...>   runs one request given as arguments
//
// A request is a command and its arguments separated by tabs (in serve mode)
// or given as separate arguments. Texts are UTF-8; in serve mode "\\", "\t",
// "\n" and "\r" are escaped with a backslash, both ways. The answer is
// "ok" followed by tab-separated fields, or "err" and a reason. Window
// handles are decimal numbers.
//
// Commands (hwnd: a top-level window; id: a control id inside it, or -1 for
// the window itself):
//   find CLASS TITLE TIMEOUT_MS   first visible top-level window whose class
//                                 and title match ("" or "*" matches any;
//                                 a title ending in "*" matches a prefix)
//   windows                       every visible top-level window: hwnd, class,
//                                 title, owner, enabled (five fields each)
//   gone HWND TIMEOUT_MS          waits until the window no longer exists
//   text HWND ID                  the window's or control's text
//   settext HWND ID TEXT          sets it (WM_SETTEXT)
//   click HWND ID                 presses a button (posted BM_CLICK)
//   check HWND ID                 0, 1 or 2 (BM_GETCHECK)
//   setcheck HWND ID STATE        BM_SETCHECK without a notification
//   enabled HWND ID               1 or 0
//   exists HWND ID                1 when the control exists
//   pos HWND ID                   a trackbar's position (TBM_GETPOS)
//   setpos HWND ID POS            moves it (TBM_SETPOS)
//   command HWND ID               posts WM_COMMAND ID, as a menu item does
//   post HWND MSG WPARAM LPARAM   posts any message (numbers)
//   close HWND                    posts WM_CLOSE
//   children HWND                 id, class, text (three fields each)
//   message HWND                  the text of a message box
//   rect HWND ID                  left, top, right, bottom on the screen
//   settle HWND                   waits until the window's thread has drawn
//                                 everything (before a screenshot)
//   selected HWND                 the text of the selected item of the folder
//                                 tree in a folder picker ("" when none)
//   browse HWND PATH              asks a folder picker to select the folder
//                                 PATH (BFFM_SETSELECTIONW), as the program
//                                 that opened it may do
//   keys HWND KEYS                brings the window to the front and types
//                                 KEYS as keyboard input: space-separated
//                                 keys, "alt+" before one holds Alt ("esc",
//                                 "enter", "down", a letter or digit)
//   icon HWND                     which standard icon a message box shows:
//                                 "error", "question", "warning",
//                                 "information", "none" or "unknown" (an
//                                 icon of its own), asked of its icon
//                                 control in the box's own process through
//                                 winprobe_hook.dll, never read from the
//                                 screen
//   editview HWND ID              of a one-line edit: the index of its first
//                                 visible character, 1 when its last
//                                 character is in view (else 0), its length
//   quit                          ends serve mode
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <fcntl.h>
#include <io.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/winprobe/icon_question.h"

namespace {

typedef std::vector<std::string> Fields;

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], length, nullptr,
                        nullptr);
    return utf8;
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

struct Reply {
    bool ok = true;
    Fields fields;
};

Reply Fail(const std::string& reason) {
    Reply reply;
    reply.ok = false;
    reply.fields.push_back(reason);
    return reply;
}

Reply Ok(const Fields& fields = Fields()) {
    Reply reply;
    reply.fields = fields;
    return reply;
}

std::string Number(long long value) { return std::to_string(value); }

HWND ParseWindow(const std::string& text) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(text.c_str(), nullptr, 10)));
}

std::string WindowNumber(HWND window) {
    return Number(static_cast<long long>(reinterpret_cast<uintptr_t>(window)));
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {0};
    GetClassNameW(window, name, 255);
    return name;
}

// The text through WM_GETTEXT, which reaches controls of other processes.
std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
        return std::wstring();
    }
    std::vector<wchar_t> buffer(length + 2, 0);
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                        SMTO_ABORTIFHUNG, 5000, &copied);
    return std::wstring(buffer.data());
}

bool Matches(const std::wstring& actual, const std::wstring& pattern) {
    if (pattern.empty() || pattern == L"*") return true;
    if (pattern.back() == L'*') {
        std::wstring prefix = pattern.substr(0, pattern.size() - 1);
        return actual.compare(0, prefix.size(), prefix) == 0;
    }
    return actual == pattern;
}

struct Search {
    std::wstring className;
    std::wstring title;
    HWND found = nullptr;
};

BOOL CALLBACK FindCallback(HWND window, LPARAM parameter) {
    Search* search = reinterpret_cast<Search*>(parameter);
    if (!IsWindowVisible(window)) return TRUE;
    if (!Matches(ClassOf(window), search->className) || !Matches(TextOf(window), search->title)) return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK ListCallback(HWND window, LPARAM parameter) {
    Fields* fields = reinterpret_cast<Fields*>(parameter);
    if (!IsWindowVisible(window)) return TRUE;
    fields->push_back(WindowNumber(window));
    fields->push_back(Utf8(ClassOf(window)));
    fields->push_back(Utf8(TextOf(window)));
    fields->push_back(WindowNumber(GetWindow(window, GW_OWNER)));
    fields->push_back(IsWindowEnabled(window) ? "1" : "0");
    return TRUE;
}

BOOL CALLBACK ChildCallback(HWND window, LPARAM parameter) {
    Fields* fields = reinterpret_cast<Fields*>(parameter);
    fields->push_back(Number(GetDlgCtrlID(window)));
    fields->push_back(Utf8(ClassOf(window)));
    fields->push_back(Utf8(TextOf(window)));
    return TRUE;
}

struct MessageSearch {
    std::wstring text;
};

BOOL CALLBACK MessageTextCallback(HWND window, LPARAM parameter) {
    MessageSearch* search = reinterpret_cast<MessageSearch*>(parameter);
    // The message text is the static control with id 0xFFFF; the icon is a
    // static without text.
    if (_wcsicmp(ClassOf(window).c_str(), L"Static") == 0) {
        std::wstring text = TextOf(window);
        if (text.size() > search->text.size()) search->text = text;
    }
    return TRUE;
}

// Memory in another process, for messages whose argument points at a
// structure or text (common controls do not carry them across processes).
// VirtualAllocEx and VirtualFreeEx are looked up at run time: Windows 95 has
// neither, and this tool imports only what it has.
class RemoteBuffer {
public:
    RemoteBuffer(HWND window, SIZE_T size) {
        HMODULE kernel = GetModuleHandleA("kernel32.dll");
        allocate_ = reinterpret_cast<Allocate>(reinterpret_cast<void*>(GetProcAddress(kernel, "VirtualAllocEx")));
        release_ = reinterpret_cast<Release>(reinterpret_cast<void*>(GetProcAddress(kernel, "VirtualFreeEx")));
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
        if (allocate_ && release_ && process_) {
            address_ = static_cast<char*>(allocate_(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
        }
    }
    ~RemoteBuffer() {
        if (address_) release_(process_, address_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    char* Address() const { return address_; }
    bool Write(SIZE_T offset, const void* data, SIZE_T size) const {
        return address_ && WriteProcessMemory(process_, address_ + offset, data, size, nullptr);
    }
    bool Read(SIZE_T offset, void* data, SIZE_T size) const {
        return address_ && ReadProcessMemory(process_, address_ + offset, data, size, nullptr);
    }

private:
    typedef LPVOID(WINAPI* Allocate)(HANDLE, LPVOID, SIZE_T, DWORD, DWORD);
    typedef BOOL(WINAPI* Release)(HANDLE, LPVOID, SIZE_T, DWORD);
    Allocate allocate_ = nullptr;
    Release release_ = nullptr;
    HANDLE process_ = nullptr;
    char* address_ = nullptr;
};

BOOL CALLBACK FolderTreeCallback(HWND window, LPARAM parameter) {
    if (_wcsicmp(ClassOf(window).c_str(), L"SysTreeView32") != 0) return TRUE;
    *reinterpret_cast<HWND*>(parameter) = window;
    return FALSE;
}

HWND FolderTree(HWND picker) {
    HWND tree = nullptr;
    EnumChildWindows(picker, FolderTreeCallback, reinterpret_cast<LPARAM>(&tree));
    return tree;
}

// The text of the tree's selected item, read through a buffer in the
// picker's own process.
Reply SelectedFolder(HWND picker) {
    HWND tree = FolderTree(picker);
    if (tree == nullptr) return Fail("no folder tree");
    DWORD_PTR item = 0;
    SendMessageTimeoutW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0, SMTO_ABORTIFHUNG, 5000, &item);
    if (item == 0) return Ok({""});
    const SIZE_T capacity = 260;
    RemoteBuffer remote(tree, sizeof(TVITEMW) + (capacity + 1) * sizeof(wchar_t));
    TVITEMW request;
    ZeroMemory(&request, sizeof(request));
    request.mask = TVIF_TEXT;
    request.hItem = reinterpret_cast<HTREEITEM>(item);
    request.pszText = reinterpret_cast<LPWSTR>(remote.Address() + sizeof(TVITEMW));
    request.cchTextMax = capacity;
    wchar_t text[capacity + 1] = {0};
    DWORD_PTR result = 0;
    if (!remote.Write(0, &request, sizeof(request)) ||
        !SendMessageTimeoutW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.Address()), SMTO_ABORTIFHUNG,
                             5000, &result) ||
        !result || !remote.Read(sizeof(TVITEMW), text, capacity * sizeof(wchar_t))) {
        return Fail("the selected item cannot be read");
    }
    return Ok({Utf8(text)});
}

Reply BrowseTo(HWND picker, const std::wstring& path) {
    const SIZE_T size = (path.size() + 1) * sizeof(wchar_t);
    RemoteBuffer remote(picker, size);
    DWORD_PTR result = 0;
    if (!remote.Write(0, path.c_str(), size)) return Fail("no memory in the picker's process");
    if (!SendMessageTimeoutW(picker, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(remote.Address()),
                             SMTO_ABORTIFHUNG, 10000, &result)) {
        return Fail("the picker did not answer");
    }
    return Ok();
}

// Keyboard input ------------------------------------------------------------

bool KeyCode(const std::string& name, BYTE* code) {
    static const struct {
        const char* name;
        BYTE code;
    } kNamed[] = {{"esc", VK_ESCAPE}, {"enter", VK_RETURN}, {"down", VK_DOWN}, {"up", VK_UP},
                  {"left", VK_LEFT}, {"right", VK_RIGHT}, {"tab", VK_TAB}, {"space", VK_SPACE}};
    for (const auto& named : kNamed) {
        if (name == named.name) {
            *code = named.code;
            return true;
        }
    }
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        *code = static_cast<BYTE>(std::toupper(static_cast<unsigned char>(name[0])));
        return true;
    }
    return false;
}

void Press(BYTE code, bool down) {
    keybd_event(code, static_cast<BYTE>(MapVirtualKeyA(code, 0)), down ? 0 : KEYEVENTF_KEYUP, 0);
    Sleep(30);
}

// What GetGUIThreadInfo reports (looked up at run time: Windows 95 lacks it).
struct ThreadFocus {
    DWORD size;
    DWORD flags;
    HWND active;
    HWND focus;
    HWND capture;
    HWND menuOwner;
    HWND moveSize;
    HWND caret;
    RECT caretRect;
};

// The window is in front and its thread has given it the keyboard focus:
// keys typed now reach it.
bool HasKeyboardFocus(HWND window) {
    typedef BOOL(WINAPI * GetInfo)(DWORD, ThreadFocus*);
    static GetInfo getInfo = reinterpret_cast<GetInfo>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetGUIThreadInfo")));
    if (GetForegroundWindow() != window) return false;
    if (getInfo == nullptr) return true;
    ThreadFocus info;
    ZeroMemory(&info, sizeof(info));
    info.size = sizeof(info);
    if (!getInfo(GetWindowThreadProcessId(window, nullptr), &info)) return false;
    return info.focus == window;
}

// The control id of the window that has the keyboard focus in the thread of
// `window` (-1 when that thread has none, or it is not a control).
Reply FocusedControl(HWND window) {
    typedef BOOL(WINAPI * GetInfo)(DWORD, ThreadFocus*);
    static GetInfo getInfo = reinterpret_cast<GetInfo>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetGUIThreadInfo")));
    if (getInfo == nullptr) return Fail("no GetGUIThreadInfo");
    ThreadFocus info;
    ZeroMemory(&info, sizeof(info));
    info.size = sizeof(info);
    if (!getInfo(GetWindowThreadProcessId(window, nullptr), &info)) return Fail("no thread information");
    if (info.focus == nullptr || (GetWindowLongW(info.focus, GWL_STYLE) & WS_CHILD) == 0) return Ok({"-1"});
    return Ok({Number(GetDlgCtrlID(info.focus))});
}

Reply TypeKeys(HWND window, const std::string& keys) {
    if (window != nullptr) {
        DWORD start = GetTickCount();
        while (!HasKeyboardFocus(window)) {
            if (GetForegroundWindow() != window) SetForegroundWindow(window);
            if (GetTickCount() - start >= 20000) return Fail("the window does not take the keyboard");
            DWORD_PTR result = 0;
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
            Sleep(50);
        }
    }
    size_t at = 0;
    while (at < keys.size()) {
        size_t end = keys.find(' ', at);
        std::string key = keys.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? keys.size() : end + 1;
        if (key.empty()) continue;
        const bool alt = key.compare(0, 4, "alt+") == 0;
        BYTE code = 0;
        if (!KeyCode(alt ? key.substr(4) : key, &code)) return Fail("unknown key " + key);
        if (alt) Press(VK_MENU, true);
        Press(code, true);
        Press(code, false);
        if (alt) Press(VK_MENU, false);
    }
    return Ok();
}

// Message box icons -----------------------------------------------------------

BOOL CALLBACK IconControlCallback(HWND window, LPARAM parameter) {
    if (_wcsicmp(ClassOf(window).c_str(), L"Static") != 0) return TRUE;
    if ((GetWindowLongW(window, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return TRUE;
    *reinterpret_cast<HWND*>(parameter) = window;
    return FALSE;
}

// winprobe_hook.dll from winprobe.exe's own folder, loaded once.
HMODULE HookLibrary() {
    static HMODULE library = [] {
        wchar_t path[MAX_PATH + 1] = {0};
        DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring folder(path, length);
        folder.erase(folder.find_last_of(L"\\/") + 1);
        return LoadLibraryW((folder + Wide(winprobe::kHookLibrary)).c_str());
    }();
    return library;
}

// Which standard icon the box's icon control holds, asked in the box's own
// process (see icon_question.h): read from the window's state, so it holds
// whether or not the box has been drawn on the screen yet.
Reply IconOfMessageBox(HWND box) {
    HWND control = nullptr;
    EnumChildWindows(box, IconControlCallback, reinterpret_cast<LPARAM>(&control));
    if (control == nullptr) return Ok({"none"});
    HMODULE library = HookLibrary();
    HOOKPROC procedure = library == nullptr ? nullptr
                                            : reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(
                                                  GetProcAddress(library, winprobe::kIconHookProcedure)));
    if (procedure == nullptr) return Fail(std::string(winprobe::kHookLibrary) + " cannot be loaded");
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, procedure, library, GetWindowThreadProcessId(control, nullptr));
    if (hook == nullptr) return Fail("the message box's thread cannot be hooked");
    RemovePropA(control, winprobe::kIconAnswerProperty);
    DWORD_PTR result = 0;
    const bool delivered = SendMessageTimeoutA(control, RegisterWindowMessageA(winprobe::kIconQuestionMessage), 0,
                                               0, SMTO_ABORTIFHUNG, 30000, &result) != 0;
    const INT_PTR answer = reinterpret_cast<INT_PTR>(GetPropA(control, winprobe::kIconAnswerProperty));
    RemovePropA(control, winprobe::kIconAnswerProperty);
    UnhookWindowsHookEx(hook);
    if (!delivered) return Fail("the message box does not answer");
    switch (answer) {
        case winprobe::kNoIcon: return Ok({"none"});
        case winprobe::kErrorIcon: return Ok({"error"});
        case winprobe::kQuestionIcon: return Ok({"question"});
        case winprobe::kWarningIcon: return Ok({"warning"});
        case winprobe::kInformationIcon: return Ok({"information"});
        case winprobe::kOtherIcon: return Ok({"unknown"});
        default: return Fail("the hook in the message box's process did not answer");
    }
}

Reply EditView(HWND edit) {
    DWORD_PTR first = 0, length = 0, position = 0;
    SendMessageTimeoutW(edit, EM_GETFIRSTVISIBLELINE, 0, 0, SMTO_ABORTIFHUNG, 5000, &first);
    SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
    bool lastInView = length == 0;
    if (length > 0) {
        SendMessageTimeoutW(edit, EM_POSFROMCHAR, length - 1, 0, SMTO_ABORTIFHUNG, 5000, &position);
        RECT area;
        GetClientRect(edit, &area);
        const int x = static_cast<short>(LOWORD(position));
        lastInView = position != static_cast<DWORD_PTR>(-1) && x >= 0 && x < area.right;
    }
    return Ok({Number(static_cast<long long>(first)), lastInView ? "1" : "0",
               Number(static_cast<long long>(length))});
}

// The window itself for id -1, else its control.
HWND Target(const Fields& request, size_t at) {
    HWND window = ParseWindow(request[at]);
    int id = std::atoi(request[at + 1].c_str());
    if (id == -1) return window;
    return GetDlgItem(window, id);
}

Reply Find(const Fields& request) {
    Search search;
    search.className = Wide(request[1]);
    search.title = Wide(request[2]);
    DWORD timeout = static_cast<DWORD>(std::atoi(request[3].c_str()));
    DWORD start = GetTickCount();
    for (;;) {
        search.found = nullptr;
        EnumWindows(FindCallback, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) return Ok({WindowNumber(search.found)});
        if (GetTickCount() - start >= timeout) return Fail("no such window");
        Sleep(50);
    }
}

Reply Gone(const Fields& request) {
    HWND window = ParseWindow(request[1]);
    DWORD timeout = static_cast<DWORD>(std::atoi(request[2].c_str()));
    DWORD start = GetTickCount();
    while (IsWindow(window)) {
        if (GetTickCount() - start >= timeout) return Fail("window still there");
        Sleep(50);
    }
    return Ok();
}

// Argument counts, the command included.
struct CommandShape {
    const char* name;
    size_t fields;
};

const CommandShape kShapes[] = {
    {"find", 4},    {"windows", 1}, {"gone", 3},     {"text", 3},     {"settext", 4},
    {"click", 3},   {"check", 3},   {"setcheck", 4}, {"enabled", 3},  {"exists", 3},
    {"pos", 3},     {"setpos", 4},  {"command", 3},  {"post", 5},     {"close", 2},
    {"children", 2}, {"message", 2}, {"rect", 3},    {"settle", 2},   {"selected", 2},
    {"browse", 3},  {"keys", 3},    {"icon", 2},     {"editview", 3}, {"focus", 2}, {"foreground", 1},
};

Reply Run(const Fields& request) {
    if (request.empty()) return Fail("empty request");
    const std::string& name = request[0];
    bool known = false;
    for (const CommandShape& shape : kShapes) {
        if (name == shape.name) {
            if (request.size() != shape.fields) return Fail("wrong number of arguments");
            known = true;
        }
    }
    if (!known) return Fail("unknown command " + name);

    if (name == "find") return Find(request);
    if (name == "gone") return Gone(request);
    if (name == "windows") {
        Fields fields;
        EnumWindows(ListCallback, reinterpret_cast<LPARAM>(&fields));
        return Ok(fields);
    }
    if (name == "close") {
        PostMessageW(ParseWindow(request[1]), WM_CLOSE, 0, 0);
        return Ok();
    }
    if (name == "children") {
        Fields fields;
        EnumChildWindows(ParseWindow(request[1]), ChildCallback, reinterpret_cast<LPARAM>(&fields));
        return Ok(fields);
    }
    if (name == "message") {
        MessageSearch search;
        EnumChildWindows(ParseWindow(request[1]), MessageTextCallback, reinterpret_cast<LPARAM>(&search));
        return Ok({Utf8(search.text)});
    }
    if (name == "post") {
        PostMessageW(ParseWindow(request[1]), static_cast<UINT>(std::strtoul(request[2].c_str(), nullptr, 0)),
                     static_cast<WPARAM>(std::strtoul(request[3].c_str(), nullptr, 0)),
                     static_cast<LPARAM>(std::strtol(request[4].c_str(), nullptr, 0)));
        return Ok();
    }
    if (name == "settle") {
        HWND window = ParseWindow(request[1]);
        DWORD_PTR result = 0;
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
        Sleep(300);
        return Ok();
    }
    if (name == "selected") return SelectedFolder(ParseWindow(request[1]));
    if (name == "browse") return BrowseTo(ParseWindow(request[1]), Wide(request[2]));
    if (name == "keys") return TypeKeys(ParseWindow(request[1]), request[2]);
    if (name == "icon") return IconOfMessageBox(ParseWindow(request[1]));
    if (name == "focus") return FocusedControl(ParseWindow(request[1]));
    if (name == "foreground") return Ok({WindowNumber(GetForegroundWindow())});
    if (name == "command") {
        PostMessageW(ParseWindow(request[1]), WM_COMMAND, static_cast<WPARAM>(std::atoi(request[2].c_str())), 0);
        return Ok();
    }

    HWND target = Target(request, 1);
    if (name == "exists") return Ok({target != nullptr ? "1" : "0"});
    if (target == nullptr || !IsWindow(target)) return Fail("no such window or control");
    DWORD_PTR result = 0;
    if (name == "text") return Ok({Utf8(TextOf(target))});
    if (name == "settext") {
        std::wstring text = Wide(request[3]);
        SendMessageTimeoutW(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                            5000, &result);
        return Ok();
    }
    if (name == "click") {
        PostMessageW(target, BM_CLICK, 0, 0);
        return Ok();
    }
    if (name == "check") {
        SendMessageTimeoutW(target, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
        return Ok({Number(static_cast<long long>(result))});
    }
    if (name == "setcheck") {
        SendMessageTimeoutW(target, BM_SETCHECK, static_cast<WPARAM>(std::atoi(request[3].c_str())), 0,
                            SMTO_ABORTIFHUNG, 5000, &result);
        return Ok();
    }
    if (name == "enabled") return Ok({IsWindowEnabled(target) ? "1" : "0"});
    if (name == "editview") return EditView(target);
    if (name == "pos") {
        SendMessageTimeoutW(target, TBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
        return Ok({Number(static_cast<long long>(result))});
    }
    if (name == "setpos") {
        SendMessageTimeoutW(target, TBM_SETPOS, TRUE, std::atoi(request[3].c_str()), SMTO_ABORTIFHUNG, 5000,
                            &result);
        return Ok();
    }
    if (name == "rect") {
        RECT rect;
        GetWindowRect(target, &rect);
        return Ok({Number(rect.left), Number(rect.top), Number(rect.right), Number(rect.bottom)});
    }
    return Fail("unhandled command " + name);
}

void Answer(const Reply& reply) {
    std::string line = reply.ok ? "ok" : "err";
    for (const std::string& field : reply.fields) line += "\t" + Escape(field);
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

Fields SplitLine(const std::string& line) {
    Fields fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(Unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

int Serve() {
    std::string line;
    for (;;) {
        int c = std::fgetc(stdin);
        if (c == EOF) return 0;
        if (c == '\r') continue;
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        Fields request = SplitLine(line);
        line.clear();
        if (!request.empty() && request[0] == "quit") {
            Answer(Ok());
            return 0;
        }
        Answer(Run(request));
    }
}

// Arguments in UTF-8, whatever the code page.
Fields WideArguments() {
    Fields fields;
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; i < count; ++i) fields.push_back(Utf8(arguments[i]));
    LocalFree(arguments);
    return fields;
}

}  // namespace

int main() {
    // Answers end in "\n" alone, whatever the C runtime's text mode would add.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    Fields arguments = WideArguments();
    if (arguments.size() == 1 && arguments[0] == "serve") return Serve();
    Reply reply = Run(arguments);
    Answer(reply);
    return reply.ok ? 0 : 1;
}
