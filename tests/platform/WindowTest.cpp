// Window creation and the calls around it, on SDL's offscreen driver.
#include "tests/platform/WindowFixture.h"

#include "platform/EventInjection.h"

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
  // MoveWindow takes a width and height while RECT holds edges, so 50 + 400 gives right 450 and 60
  // + 300 gives bottom 360.
  ASSERT_TRUE(MoveWindow(hwnd_, 50, 60, 400, 300, TRUE));
  ASSERT_TRUE(GetWindowRect(hwnd_, &rect));
  EXPECT_EQ(rect.left, 50);
  EXPECT_EQ(rect.top, 60);
  EXPECT_EQ(rect.right, 450);
  EXPECT_EQ(rect.bottom, 360);
  EXPECT_TRUE(ClipCursor(&rect));
  EXPECT_TRUE(ClipCursor(nullptr));

  // ShowWindow returns whether the window was visible before the call, not success; the fixture
  // creates it with WS_VISIBLE, so the hide reports true and the show after it false.
  EXPECT_TRUE(ShowWindow(hwnd_, SW_HIDE)) << "was visible";
  EXPECT_FALSE(ShowWindow(hwnd_, SW_SHOW)) << "was hidden";
  EXPECT_TRUE(UpdateWindow(hwnd_));
  EXPECT_TRUE(SetActiveWindow(hwnd_));

  // Each call returns the count after its step. Two hides and two shows balance, so the count ends
  // at 0, where it began.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);

  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
}

TEST_F(WindowTest, CursorShowsWhileOneIsSetAndTheCountIsNotNegative) {
  ASSERT_TRUE(IsCursorShowing());
  // SetCursor hands back the cursor it replaces; the handle is kept to set it again below and to
  // recognise it after the focus loss.
  const HCURSOR arrow = SetCursor(nullptr);
  ASSERT_NE(arrow, nullptr) << "the system's cursor at start";
  EXPECT_FALSE(IsCursorShowing());
  // Clearing the cursor again and again is not counted.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SetCursor(nullptr), nullptr);
  EXPECT_EQ(ShowCursor(TRUE), 1);
  EXPECT_FALSE(IsCursorShowing()) << "a positive count shows no cursor when none is set";
  EXPECT_EQ(ShowCursor(FALSE), 0);
  EXPECT_EQ(SetCursor(arrow), nullptr);
  EXPECT_TRUE(IsCursorShowing());

  // The count hides a cursor that is set, and one show step brings it back.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_FALSE(IsCursorShowing());
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_TRUE(IsCursorShowing());

  // Losing the focus gives the system's cursor back; the hidden count still rules.
  SetCursor(nullptr);
  ASSERT_TRUE(InjectWindowEvent(InjectedWindowEvent::FocusLost));
  EXPECT_TRUE(IsCursorShowing());
  // The returned handle shows that the focus loss restored the same arrow, and the call clears it
  // again for the second round, which runs with the count at -1.
  EXPECT_EQ(SetCursor(nullptr), arrow);
  ShowCursor(FALSE);
  ASSERT_TRUE(InjectWindowEvent(InjectedWindowEvent::FocusLost));
  EXPECT_FALSE(IsCursorShowing());
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_TRUE(IsCursorShowing());
  TakeAll();
}

TEST_F(WindowTest, ClassesMustBeRegisteredOnceBeforeUse) {
  // The fixture has already registered this name in SetUp; the different style does not make it
  // another class.
  WNDCLASSEX again{0, RecordingProc, 0, 0, "CorvanexTest"};
  EXPECT_FALSE(RegisterClassEx(&again));
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "x", 0, 0, 0, 10, 10), nullptr);
  EXPECT_FALSE(UnregisterClass("NoSuchClass"));

  // The procedure sees WM_DESTROY, then the handle is dead.
  HWND old = hwnd_;
  EXPECT_TRUE(DestroyWindow(old));
  // Without this, Close in TearDown would destroy the dead handle a second time.
  hwnd_ = nullptr;
  // Open emptied the log, and DestroyWindow calls the procedure directly, so the single entry is
  // there without any message being pumped.
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].message, WM_DESTROY);
  EXPECT_FALSE(DestroyWindow(old));
  EXPECT_EQ(SendMessage(old, WM_USER, 0, 0), 0);
}

TEST_F(WindowTest, AClassNamingARegisteredIconGivesItToItsWindows) {
  EXPECT_FALSE(HasWindowIcon(hwnd_));  // the fixture's class names no icon
  const std::vector<DWORD> picture(16 * 16, 0xFF336699);
  // Hostile registrations change nothing.
  EXPECT_FALSE(RegisterIconResource(41, 0, picture.data()));
  // The picture holds only 16 * 16 pixels, so a size of 257 has to be refused before any pixels
  // are read.
  EXPECT_FALSE(RegisterIconResource(41, 257, picture.data()));
  EXPECT_FALSE(RegisterIconResource(41, 16, nullptr));
  EXPECT_FALSE(RegisterIconResource(0, 16, picture.data()));
  ASSERT_TRUE(RegisterIconResource(42, 16, picture.data()));

  // Icon 41 was only ever refused above, so a class naming it still registers and creates windows,
  // but they carry no icon.
  for (const auto& [icon, expected] : {std::pair{42, true}, std::pair{41, false}}) {
    WNDCLASSEX wc{0, RecordingProc, 0, icon, "CorvanexIconTest"};
    ASSERT_TRUE(RegisterClassEx(&wc));
    HWND window = CreateWindowEx(0, "CorvanexIconTest", "icon", WS_POPUP, 0, 0, 64, 64);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(HasWindowIcon(window) != FALSE, expected) << icon;
    DestroyWindow(window);
    EXPECT_FALSE(HasWindowIcon(window));
    // Frees the name, since the next round registers the same class with the other icon.
    UnregisterClass("CorvanexIconTest");
  }
}

}  // namespace
