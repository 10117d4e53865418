// The pickers are driven by a helper thread that waits for the dialog of the
// test thread, notes its title and presses a button, as a user would.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/win32/browse_dialogs.h"
#include "file_contents.h"
#include "scratch_folder.h"
#include "system_files.h"

namespace {

struct DialogSearch {
    DWORD threadId;
    HWND found;
};

BOOL CALLBACK NoteDialog(HWND window, LPARAM data) {
    DialogSearch* search = reinterpret_cast<DialogSearch*>(data);
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    if (std::string(className) == "#32770" && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A bound for the dialogs to open and settle, generous for a loaded machine
// (the window tests run with every core busy).
const int kPatienceSteps = 1200;  // of 50 ms: 60 s
const DWORD kStepMilliseconds = 50;

// Waits for a visible dialog of the given thread.
HWND WaitForDialog(DWORD threadId) {
    for (int i = 0; i < kPatienceSteps; ++i) {
        DialogSearch search = {threadId, nullptr};
        EnumThreadWindows(threadId, NoteDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) return search.found;
        Sleep(kStepMilliseconds);
    }
    return nullptr;
}

BOOL CALLBACK NoteTree(HWND window, LPARAM data) {
    char className[32] = {};
    GetClassNameA(window, className, sizeof(className));
    if (lstrcmpiA(className, "SysTreeView32") != 0) return TRUE;
    *reinterpret_cast<HWND*>(data) = window;
    return FALSE;
}

// The name of the folder a folder picker shows selected; empty while none is.
std::string SelectedFolderName(HWND picker) {
    HWND tree = nullptr;
    EnumChildWindows(picker, NoteTree, reinterpret_cast<LPARAM>(&tree));
    if (tree == nullptr) return std::string();
    HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (item == nullptr) return std::string();
    char text[MAX_PATH] = {};
    TVITEMA request = {};
    request.mask = TVIF_TEXT;
    request.hItem = item;
    request.pszText = text;
    request.cchTextMax = sizeof(text);
    if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&request))) return std::string();
    return text;
}

std::wstring WindowTitle(HWND window) {
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    return title;
}

// Runs on a helper thread: finds the dialog, notes its title, waits until a
// folder picker shows the folder expected selected or puts a file name into
// a file dialog, and presses the button, as a user would.
class DialogDriver {
public:
    struct Actions {
        int button;
        std::string fileName;      // typed into the file name field
        std::string selectedName;  // awaited as the picker's selection
    };

    explicit DialogDriver(const Actions& actions)
        : testThread_(GetCurrentThreadId()), actions_(actions), thread_([this] { Drive(); }) {}
    ~DialogDriver() { Join(); }
    bool Found() {
        Join();
        return found_;
    }
    std::wstring Title() {
        Join();
        return title_;
    }
    std::string Selected() {
        Join();
        return selected_;
    }

private:
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    void Drive() {
        HWND dialog = WaitForDialog(testThread_);
        if (dialog == nullptr) return;
        found_ = true;
        title_ = WindowTitle(dialog);
        if (!actions_.selectedName.empty()) {
            // The picker selects its start folder while it opens; under load
            // it takes a while until the tree shows it.
            for (int i = 0; i < kPatienceSteps; ++i) {
                selected_ = SelectedFolderName(dialog);
                if (lstrcmpiA(selected_.c_str(), actions_.selectedName.c_str()) == 0) break;
                Sleep(kStepMilliseconds);
            }
        }
        if (!actions_.fileName.empty()) {
            // The file name field: edt1 in the classic template, cmb13 in the
            // Explorer-style one.
            SetDlgItemTextA(dialog, 0x480, actions_.fileName.c_str());
            SetDlgItemTextA(dialog, 0x47C, actions_.fileName.c_str());
        }
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(actions_.button, BN_CLICKED), 0);
    }

    DWORD testThread_;
    Actions actions_;
    bool found_ = false;
    std::wstring title_;
    std::string selected_;
    std::thread thread_;
};

// Under Wine the dialogs need an X display (Xvfb will do).
class PickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display != nullptr && *display != 0) return;
        // Run as a window test (cmake/wine-run.sh sets up the display), a
        // missing display is a fault of the run, not a reason to skip.
        if (std::getenv("ZRK_WINE_GUI") != nullptr) FAIL() << "the window tests' display is missing";
        GTEST_SKIP() << "no display for the dialogs";
    }
};
class BrowseForFolderTest : public PickerTest {};
class ChooseFileTest : public PickerTest {};

}  // namespace

TEST_F(BrowseForFolderTest, OkReturnsTheInitialFolderAndTheCaptionIsShown) {
    // A long-standing folder: Wine's picker may not yet know one made moments
    // before it opens.
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, sizeof(windows));
    const std::wstring kCaption = L"\x30D5\x30A9\x30EB\x30C0\x306E\x9078\x629E";  // フォルダの選択
    const char* name = std::strrchr(windows, '\\') + 1;
    DialogDriver driver({IDOK, "", name});
    std::string chosen = BrowseForFolder(nullptr, kCaption, L"", windows);
    ASSERT_TRUE(driver.Found());
    EXPECT_EQ(driver.Title(), kCaption);
    EXPECT_STRCASEEQ(driver.Selected().c_str(), name);
    EXPECT_EQ(chosen, windows);
}

TEST_F(BrowseForFolderTest, CancelReturnsEmpty) {
    ScratchFolder scratch;
    DialogDriver driver({IDCANCEL, "", ""});
    std::string chosen = BrowseForFolder(nullptr, L"", L"prompt", scratch.Path());
    ASSERT_TRUE(driver.Found());
    EXPECT_EQ(chosen, "");
}

TEST_F(ChooseFileTest, OkReturnsTheFullPathOfTheChosenFile) {
    ScratchFolder scratch;
    ASSERT_TRUE(WriteWholeFile(scratch.At("pick.zrk"), "x"));
    DialogDriver driver({IDOK, "pick.zrk", ""});
    std::string chosen = ChooseFile(nullptr, {{L"ZRK\x30D5\x30A1\x30A4\x30EB(*.ZRK)", "*.zrk"}}, scratch.Path());
    ASSERT_TRUE(driver.Found());
    EXPECT_EQ(chosen, scratch.At("pick.zrk"));
}

TEST_F(ChooseFileTest, CancelReturnsEmpty) {
    ScratchFolder scratch;
    DialogDriver driver({IDCANCEL, "", ""});
    std::string chosen = ChooseFile(nullptr, {{L"all", "*.*"}, {L"text", "*.txt"}}, scratch.Path());
    ASSERT_TRUE(driver.Found());
    EXPECT_EQ(chosen, "");
}
