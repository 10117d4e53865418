// The pickers are driven by a helper thread that waits for the dialog of the
// test thread, notes its title and presses a button, as a user would.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/browse_dialogs.h"
#include "scratch_folder.h"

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

// Waits up to 20 s for a visible dialog of the given thread.
HWND WaitForDialog(DWORD threadId) {
    for (int i = 0; i < 400; ++i) {
        DialogSearch search = {threadId, nullptr};
        EnumThreadWindows(threadId, NoteDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) return search.found;
        Sleep(50);
    }
    return nullptr;
}

std::wstring WindowTitle(HWND window) {
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    return title;
}

// Runs on a helper thread: finds the dialog, notes its title, optionally puts
// a file name into it, and presses the button.
class DialogDriver {
public:
    DialogDriver(int button, const std::string& fileName = std::string())
        : testThread_(GetCurrentThreadId()), button_(button), fileName_(fileName),
          thread_([this] { Drive(); }) {}
    ~DialogDriver() {
        if (thread_.joinable()) thread_.join();
    }
    bool Found() {
        Join();
        return found_;
    }
    std::wstring Title() {
        Join();
        return title_;
    }

private:
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    void Drive() {
        HWND dialog = WaitForDialog(testThread_);
        if (dialog == nullptr) return;
        found_ = true;
        Sleep(1000);  // let the dialog finish its start-up (selection, title)
        title_ = WindowTitle(dialog);
        if (!fileName_.empty()) {
            // The file name field: edt1 in the classic template, cmb13 in the
            // Explorer-style one.
            SetDlgItemTextA(dialog, 0x480, fileName_.c_str());
            SetDlgItemTextA(dialog, 0x47C, fileName_.c_str());
        }
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED), 0);
    }

    DWORD testThread_;
    int button_;
    std::string fileName_;
    bool found_ = false;
    std::wstring title_;
    std::thread thread_;
};

// Under Wine the dialogs need an X display (Xvfb will do).
class PickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == 0) GTEST_SKIP() << "no display for the dialogs";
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
    DialogDriver driver(IDOK);
    std::string chosen = BrowseForFolder(nullptr, kCaption, L"", windows);
    ASSERT_TRUE(driver.Found());
    EXPECT_EQ(driver.Title(), kCaption);
    EXPECT_EQ(chosen, windows);
}

TEST_F(BrowseForFolderTest, CancelReturnsEmpty) {
    ScratchFolder scratch;
    DialogDriver driver(IDCANCEL);
    std::string chosen = BrowseForFolder(nullptr, L"", L"prompt", scratch.Path());
    ASSERT_TRUE(driver.Found());
    EXPECT_EQ(chosen, "");
}

TEST_F(ChooseFileTest, OkReturnsTheFullPathOfTheChosenFile) {
    ScratchFolder scratch;
    ASSERT_TRUE(WriteWholeFile(scratch.At("pick.zrk"), "x"));
    DialogDriver driver(IDOK, "pick.zrk");
    std::string chosen = ChooseFile(nullptr, {{L"ZRK\x30D5\x30A1\x30A4\x30EB(*.ZRK)", "*.zrk"}}, scratch.Path());
    ASSERT_TRUE(driver.Found());
    EXPECT_EQ(chosen, scratch.At("pick.zrk"));
}

TEST_F(ChooseFileTest, CancelReturnsEmpty) {
    ScratchFolder scratch;
    DialogDriver driver(IDCANCEL);
    std::string chosen = ChooseFile(nullptr, {{L"all", "*.*"}, {L"text", "*.txt"}}, scratch.Path());
    ASSERT_TRUE(driver.Found());
    EXPECT_EQ(chosen, "");
}
