/*
 * Drives a window object with real Win32 messages and checks handler order, placement, detaching
 * and the message pump. Handlers push their own number onto g_calls, so a test reads from the
 * vector both who ran and in what order. The fixture empties it and picks a fresh class name
 * before a test, and destroys a window that is still attached afterwards. SendMessageA returns
 * only after dispatch is done, while a posted message waits until the queue is pumped.
 */
#include "platform/win32/app_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records which handlers ran, in order, for the message the test sends.
static std::vector<int> g_calls;
// Lies in the range Windows leaves to applications, so the system does not send it on its own and
// DefWindowProc answers it with 0.
const UINT kTestMessage = WM_APP + 7;

static int FirstPasses(HWND, UINT, WPARAM, LPARAM) { g_calls.push_back(1); return 1; }
static int SecondPasses(HWND, UINT, WPARAM, LPARAM) { g_calls.push_back(2); return 1; }
// Returning 0 ends dispatch for the message: later handlers and DefaultHandler are both skipped,
// which gives {1, 3} below.
static int StopsHere(HWND, UINT, WPARAM, LPARAM) { g_calls.push_back(3); return 0; }
static int NeverReached(HWND, UINT, WPARAM, LPARAM) { g_calls.push_back(4); return 1; }

class CountingWindow : public AppWindow {
public:
    // Records only the test message, since creating a window already sends several others that
    // would add stray 9s.
    int DefaultHandler(HWND, UINT message, WPARAM, LPARAM) override {
        if (message == kTestMessage) g_calls.push_back(9);
        return 1;
    }
};

class AppWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        // Static, because GoogleTest builds a new fixture object for each test; the names run
        // ZrkFrameworkTest1, ZrkFrameworkTest2 and so on.
        static int serial = 0;
        className = "ZrkFrameworkTest" + std::to_string(++serial);
    }
    void TearDown() override {
        if (windowObject.Handle() != nullptr) {
            // The handle is copied first because Destroy clears Handle() while the system window
            // lives on.
            HWND handle = windowObject.Handle();
            windowObject.Destroy();
            DestroyWindow(handle);
        }
    }
    HWND CreateTestWindow(int width, int height) {
        return windowObject.Create(GetModuleHandleA(nullptr), className.c_str(), width, height, SW_HIDE);
    }
    std::string className;
    CountingWindow windowObject;
};

TEST_F(AppWindowTest, HandlersRunInOrderAddedThenDefaultHandler) {
    windowObject.AddHandler(kTestMessage, FirstPasses);
    windowObject.AddHandler(kTestMessage, SecondPasses);
    ASSERT_NE(CreateTestWindow(100, 50), nullptr);
    LRESULT result = SendMessageA(windowObject.Handle(), kTestMessage, 0, 0);
    EXPECT_EQ(result, 0);  // DefWindowProc's answer for an application message
    EXPECT_EQ(g_calls, (std::vector<int>{1, 2, 9}));
}

TEST_F(AppWindowTest, HandlerReturningZeroStopsDispatch) {
    windowObject.AddHandler(kTestMessage, FirstPasses);
    windowObject.AddHandler(kTestMessage, StopsHere);
    windowObject.AddHandler(kTestMessage, NeverReached);
    ASSERT_NE(CreateTestWindow(100, 50), nullptr);
    EXPECT_EQ(SendMessageA(windowObject.Handle(), kTestMessage, 0, 0), 0);
    EXPECT_EQ(g_calls, (std::vector<int>{1, 3}));
}

TEST_F(AppWindowTest, HandlersOfOtherMessagesAreNotCalled) {
    windowObject.AddHandler(kTestMessage + 1, NeverReached);
    ASSERT_NE(CreateTestWindow(100, 50), nullptr);
    SendMessageA(windowObject.Handle(), kTestMessage, 0, 0);
    EXPECT_EQ(g_calls, (std::vector<int>{9}));
}

TEST_F(AppWindowTest, EmptyTitleShowsClassName) {
    ASSERT_NE(CreateTestWindow(100, 50), nullptr);
    char caption[128] = {};
    GetWindowTextA(windowObject.Handle(), caption, sizeof(caption));
    EXPECT_EQ(std::string(caption), className);
}

TEST_F(AppWindowTest, ClientAreaHasRequestedSizeAndIsCentred) {
    windowObject.style = WS_SYSMENU | WS_MINIMIZEBOX | WS_CAPTION;
    ASSERT_NE(CreateTestWindow(320, 32), nullptr);
    RECT client, outer;
    GetClientRect(windowObject.Handle(), &client);
    GetWindowRect(windowObject.Handle(), &outer);
    EXPECT_EQ(client.right - client.left, 320);
    EXPECT_EQ(client.bottom - client.top, 32);
    // Centres the whole frame, not the client area: a 326 wide frame on a 1920 wide area starts at
    // (1920 - 326) / 2 = 797. A frame larger than the area gives a negative value, for which 0 is
    // expected.
    int expectedX = (GetSystemMetrics(SM_CXFULLSCREEN) - (outer.right - outer.left)) / 2;
    int expectedY = (GetSystemMetrics(SM_CYFULLSCREEN) - (outer.bottom - outer.top)) / 2;
    EXPECT_EQ(outer.left, expectedX < 0 ? 0 : expectedX);
    EXPECT_EQ(outer.top, expectedY < 0 ? 0 : expectedY);
}

TEST_F(AppWindowTest, DestroyedObjectNoLongerReceivesMessages) {
    windowObject.AddHandler(kTestMessage, FirstPasses);
    HWND handle = CreateTestWindow(100, 50);
    ASSERT_NE(handle, nullptr);
    windowObject.Destroy();
    EXPECT_EQ(windowObject.Handle(), nullptr);
    SendMessageA(handle, kTestMessage, 0, 0);
    EXPECT_TRUE(g_calls.empty());
    // TearDown finds a null handle after the detach, so the window has to be destroyed here.
    DestroyWindow(handle);
}

TEST_F(AppWindowTest, PumpPendingReportsQuit) {
    ASSERT_NE(CreateTestWindow(100, 50), nullptr);
    windowObject.AddHandler(kTestMessage, FirstPasses);
    PostMessageA(windowObject.Handle(), kTestMessage, 0, 0);
    EXPECT_EQ(windowObject.PumpPending(), 1);
    EXPECT_EQ(g_calls, (std::vector<int>{1, 9}));
    PostQuitMessage(5);
    // Taking WM_QUIT out of the queue yields 0; left there, it would reach the next test's pump on
    // this thread.
    EXPECT_EQ(windowObject.PumpPending(), 0);
    EXPECT_EQ(AppWindow::LastMessage().message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(AppWindow::LastMessage().wParam, 5u);
}

TEST_F(AppWindowTest, RunMessageLoopEndsWithQuitCode) {
    ASSERT_NE(CreateTestWindow(100, 50), nullptr);
    // Posted before the loop starts, so the loop ends instead of waiting. The exit code 3 is read
    // from LastMessage, as the loop itself returns 0.
    PostQuitMessage(3);
    EXPECT_EQ(windowObject.RunMessageLoop(), 0);
    EXPECT_EQ(AppWindow::LastMessage().wParam, 3u);
}
