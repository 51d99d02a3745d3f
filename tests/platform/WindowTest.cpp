// Window creation and the calls around it, on SDL's offscreen driver.
#include "tests/platform/WindowFixture.h"

namespace {

TEST_F(WindowTest, WindowHasGeometryAndAnSdlWindowAndKeepsTheCursorCount) {
  EXPECT_FALSE(PlatformHasDisplay());  // the tests run on the offscreen driver
  EXPECT_NE(GetSdlWindow(hwnd_), nullptr);
  EXPECT_EQ(GetSdlWindow(nullptr), nullptr);
  EXPECT_NE(GetModuleHandle(), nullptr);
  EXPECT_EQ(GetModuleHandle(), GetModuleHandle());

  RECT rect{};
  ASSERT_TRUE(GetWindowRect(hwnd_, &rect));
  EXPECT_EQ(rect.right - rect.left, 320);
  EXPECT_EQ(rect.bottom - rect.top, 200);
  ASSERT_TRUE(MoveWindow(hwnd_, 50, 60, 400, 300, TRUE));
  ASSERT_TRUE(GetWindowRect(hwnd_, &rect));
  EXPECT_EQ(rect.left, 50);
  EXPECT_EQ(rect.top, 60);
  EXPECT_EQ(rect.right, 450);
  EXPECT_EQ(rect.bottom, 360);
  EXPECT_TRUE(ClipCursor(&rect));
  EXPECT_TRUE(ClipCursor(nullptr));

  EXPECT_TRUE(ShowWindow(hwnd_, SW_HIDE)) << "was visible";
  EXPECT_FALSE(ShowWindow(hwnd_, SW_SHOW)) << "was hidden";
  EXPECT_TRUE(UpdateWindow(hwnd_));
  EXPECT_TRUE(SetActiveWindow(hwnd_));

  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);

  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
}

TEST_F(WindowTest, ClassesMustBeRegisteredOnceBeforeUse) {
  WNDCLASSEX again{0, RecordingProc, 0, 0, "CorvanexTest"};
  EXPECT_FALSE(RegisterClassEx(&again));
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "x", 0, 0, 0, 10, 10), nullptr);
  EXPECT_FALSE(UnregisterClass("NoSuchClass"));

  // The procedure sees WM_DESTROY, then the handle is dead.
  HWND old = hwnd_;
  EXPECT_TRUE(DestroyWindow(old));
  hwnd_ = nullptr;
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].message, WM_DESTROY);
  EXPECT_FALSE(DestroyWindow(old));
  EXPECT_EQ(SendMessage(old, WM_USER, 0, 0), 0);
}

}  // namespace
