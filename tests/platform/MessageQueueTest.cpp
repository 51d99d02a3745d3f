// System events become window messages, in the order and with the state the engine expects.
#include <iconv.h>

#include <string>

#include "platform/EventInjection.h"
#include "platform/VirtualKeys.h"
#include "tests/platform/WindowFixture.h"

namespace {

// The high bit of GetKeyState's result means the key is down. The low bit holds the toggle state
// and is masked out.
bool IsDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// The name goes to InjectKey, and virtualKey is what the resulting message and the key state must
// show.
struct KeyCaseInMessageQueue {
  const char* name;
  int virtualKey;
};

// Each key is pressed, auto-repeated and released, and its state is read after each batch has been
// taken from the queue. Left Shift and Right Ctrl are expected as the generic VK_SHIFT and
// VK_CONTROL, not as their sided codes.
TEST_F(WindowTest, KeysBecomeKeyMessagesWithVirtualKeysAndKeyState) {
  // Letters and digits have their ASCII codes as virtual keys. Function keys and keypad digits run
  // consecutively, so VK_F1 + 11 is F12 and VK_NUMPAD0 + 5 is keypad 5.
  const KeyCaseInMessageQueue keys[] = {
      {"Q", 'Q'},          {"7", '7'},          {"0", '0'},          {"Return", VK_RETURN},
      {"Escape", VK_ESCAPE}, {"Space", VK_SPACE}, {"F1", VK_F1},      {"F12", VK_F1 + 11},
      {"Left", VK_LEFT},   {"PageDown", VK_NEXT}, {"Keypad 5", VK_NUMPAD0 + 5}, {"Keypad +", VK_ADD},
      {"-", VK_OEM_MINUS}, {"`", VK_OEM_3},      {"Left Shift", VK_SHIFT}, {"Right Ctrl", VK_CONTROL},
  };
  for (const KeyCaseInMessageQueue& key : keys) {
    SCOPED_TRACE(key.name);
    ASSERT_TRUE(InjectKey(key.name, true));
    ASSERT_TRUE(InjectKey(key.name, true, /*repeat=*/true));
    std::vector<MSG> down = TakeAll();
    EXPECT_TRUE(IsDown(key.virtualKey));
    ASSERT_TRUE(InjectKey(key.name, false));
    std::vector<MSG> up = TakeAll();
    EXPECT_FALSE(IsDown(key.virtualKey));

    // Enter and Escape also type a control character; only the key messages matter here.
    std::erase_if(down, [](const MSG& m) { return m.message == WM_CHAR; });
    // One message for the press and one for the repeat. The asserts on both sizes must come before
    // the indexing below.
    ASSERT_EQ(down.size(), 2u);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(down[0].message, WM_KEYDOWN);
    EXPECT_EQ(down[0].hwnd, hwnd_);
    EXPECT_EQ(down[0].wParam, static_cast<WPARAM>(key.virtualKey));
    EXPECT_EQ(down[0].lParam & 0xFFFF, 1);           // repeat count
    EXPECT_NE((down[0].lParam >> 16) & 0xFF, 0);     // scan code
    // Shifting by 30 leaves two flags: bit 30, the key was down before, and bit 31, the key is
    // being released. A first press gives 0, a repeat 1, and a release 3, since a released key was
    // down before.
    EXPECT_EQ((down[0].lParam >> 30) & 3, 0);        // first press
    EXPECT_EQ((down[1].lParam >> 30) & 3, 1);        // auto-repeat: was down before
    EXPECT_EQ(up[0].message, WM_KEYUP);
    EXPECT_EQ(up[0].wParam, static_cast<WPARAM>(key.virtualKey));
    EXPECT_EQ((up[0].lParam >> 30) & 3, 3);          // released
  }
}

// The generic VK_CONTROL is the union of both sides, so releasing one Ctrl while the other is held
// must not clear it. The second half checks that Alt turns key messages into their WM_SYSKEY forms
// for as long as it is held.
TEST_F(WindowTest, SideModifiersDriveGenericKeyStateAndAltMakesSystemKeys) {
  InjectKey("Left Ctrl", true);
  InjectKey("Right Ctrl", true);
  InjectKey("Left Ctrl", false);
  TakeAll();
  EXPECT_TRUE(IsDown(VK_CONTROL)) << "right Ctrl still held";
  EXPECT_FALSE(IsDown(VK_LCONTROL));
  EXPECT_TRUE(IsDown(VK_RCONTROL));
  InjectKey("Right Ctrl", false);
  TakeAll();
  EXPECT_FALSE(IsDown(VK_CONTROL));

  // F4 is pressed once under Alt and once after Alt is released. The same key must therefore
  // arrive first as WM_SYSKEYDOWN and later as WM_KEYDOWN. Alt's own press and release are system
  // messages too.
  InjectKey("Left Alt", true);
  InjectKey("F4", true);
  InjectKey("F4", false);
  InjectKey("Left Alt", false);
  InjectKey("F4", true);
  const std::vector<MSG> got = TakeAll();
  // The loop indexes expected by got's size, so a longer result has to stop the test here.
  ASSERT_EQ(got.size(), 5u);
  const std::pair<UINT, WPARAM> expected[] = {{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, VK_F1 + 3},
                                              {WM_SYSKEYUP, VK_F1 + 3}, {WM_SYSKEYUP, VK_MENU},
                                              {WM_KEYDOWN, VK_F1 + 3}};
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].message, expected[i].first) << i;
    EXPECT_EQ(got[i].wParam, expected[i].second) << i;
  }
  EXPECT_TRUE(TranslateMessage(&got[0]));
}

// One step of a key script that can be played in two ways, which is why it names its key twice.
struct Stroke {
  const char* name;  // SDL key name, for input from the keyboard
  int virtualKey;    // for input the program posts as messages (replayed input)
  bool down;
};

TEST_F(WindowTest, AcceleratorsFireOnlyWithExactModifiersFromEventsAndPostedKeys) {
  // FVIRTKEY makes the second field a virtual key rather than a character. FCONTROL and FALT name
  // the modifiers that must be down, and any modifier not named must be up, as the Ctrl+Shift+Q
  // strokes below check.
  const ACCEL entries[] = {{FVIRTKEY | FNOINVERT | FCONTROL, 'Q', 40002},
                           {FVIRTKEY | FNOINVERT | FALT, VK_RETURN, 40004}};
  HACCEL table = CreateAcceleratorTable(entries, 2);
  ASSERT_NE(table, nullptr);
  const std::vector<Stroke> ctrlQ{{"Left Ctrl", VK_CONTROL, true}, {"Q", 'Q', true}, {"Q", 'Q', false},
                                  {"Left Ctrl", VK_CONTROL, false}};
  const std::vector<Stroke> altReturn{{"Right Alt", VK_MENU, true}, {"Return", VK_RETURN, true},
                                      {"Return", VK_RETURN, false}, {"Right Alt", VK_MENU, false}};
  // Plain Q, Ctrl+Shift+Q and Ctrl+Return match nothing.
  const std::vector<Stroke> others{{"Q", 'Q', true},          {"Q", 'Q', false},
                                   {"Left Ctrl", VK_CONTROL, true}, {"Left Shift", VK_SHIFT, true},
                                   {"Q", 'Q', true},          {"Q", 'Q', false},
                                   {"Left Shift", VK_SHIFT, false}, {"Return", VK_RETURN, true},
                                   {"Return", VK_RETURN, false},    {"Left Ctrl", VK_CONTROL, false}};
  // An accelerator's WM_COMMAND carries the command id in the low word and 1 in the high word, so
  // Ctrl+Q gives 40002 + 65536 = 105538. One entry per list also means that the key's release does
  // not fire the command again.
  const std::pair<const std::vector<Stroke>*, std::vector<WPARAM>> cases[] = {
      {&ctrlQ, {40002 | (1u << 16)}}, {&altReturn, {40004 | (1u << 16)}}, {&others, {}}};

  // The posted pass sends nothing but WM_KEYDOWN and WM_KEYUP, even for Alt, with a zero lParam.
  // The modifiers are then known from the posted messages alone, so these must update the key
  // state just as real events do.
  for (const bool posted : {false, true}) {
    for (const auto& [strokes, expected] : cases) {
      SCOPED_TRACE(posted ? "posted" : "events");
      for (const Stroke& s : *strokes) {
        if (posted)
          PostMessage(hwnd_, s.down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(s.virtualKey), 0);
        else
          InjectKey(s.name, s.down);
      }
      // What the game's loop does with each message.
      MSG msg{};
      while (PeekMessage(&msg, PM_REMOVE)) {
        // A message that matched has become a command. Translating and dispatching it as well
        // would deliver the same stroke a second time as a plain key.
        if (TranslateAccelerator(hwnd_, table, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      std::vector<WPARAM> commands;
      for (const Received& r : Log())
        if (r.message == WM_COMMAND) commands.push_back(r.wParam);
      // The log is shared by all the cases, so commands left in it would count towards the next
      // one.
      Log().clear();
      EXPECT_EQ(commands, expected);
      // Each script releases what it presses. A modifier left down here would change what the next
      // script matches.
      EXPECT_FALSE(IsDown(VK_CONTROL) || IsDown(VK_MENU) || IsDown(VK_SHIFT));
    }
  }
  EXPECT_TRUE(DestroyAcceleratorTable(table));
}

// UTF-8 text of the bytes, as iconv decodes code page 1251.
std::string Cp1251ToUtf8(const std::string& bytes) {
  // iconv_open takes the target encoding first and the source second.
  iconv_t cd = iconv_open("UTF-8", "CP1251");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  // UTF-8 needs at most four bytes for a character, and each code page byte is one character, so
  // the output cannot run out of room.
  std::string in = bytes, out(bytes.size() * 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  std::size_t srcLeft = in.size(), dstLeft = out.size();
  // iconv moves the pointers and lowers the counters as it goes, so what remains in dstLeft tells
  // how much of the output was written.
  const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  // A byte that the code page leaves undefined makes iconv fail. The empty result lets the caller
  // tell such bytes from real characters.
  if (rc == static_cast<std::size_t>(-1)) return std::string();
  out.resize(out.size() - dstLeft);
  return out;
}

TEST_F(WindowTest, TextBecomesCodePage1251CharactersAndUnmappableTextIsDropped) {
  std::string bytes = "Az 9!";
  // The counter is an int because an unsigned char would wrap from 0xFF to 0 and never end the
  // loop.
  for (int b = 0x80; b <= 0xFF; ++b)
    if (!Cp1251ToUtf8(std::string(1, static_cast<char>(b))).empty()) bytes.push_back(static_cast<char>(b));
  // Five ASCII characters plus nearly all of the upper 128 codes must be present. If the
  // conversion failed for every byte, the comparison below would prove very little.
  ASSERT_GT(bytes.size(), 120u);
  // Characters the page lacks (ä, 中, an emoji) vanish; their neighbours stay.
  const std::string text = Cp1251ToUtf8(bytes) + "\xC3\xA4" "\xE4\xB8\xAD" "\xF0\x9F\x98\x80" "Z";
  ASSERT_TRUE(InjectText(text.c_str()));
  std::string typed;
  for (const MSG& m : TakeAll()) {
    ASSERT_EQ(m.message, WM_CHAR);
    // The character is a code page byte, not a Unicode value: the Cyrillic capital A arrives as
    // 0xC0, not as 0x410.
    ASSERT_LT(m.wParam, 256u);
    typed.push_back(static_cast<char>(m.wParam));
  }
  // Equality covers the order as well. The final Z shows that input goes on after the three
  // dropped characters.
  EXPECT_EQ(typed, bytes + "Z");

  // Editing keys type their control characters after the key message.
  InjectKey("Backspace", true);
  const std::vector<MSG> back = TakeAll();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].message, WM_KEYDOWN);
  EXPECT_EQ(back[1].message, WM_CHAR);
  // VK_BACK and the backspace control character are both 8, so one constant serves for key and
  // character.
  EXPECT_EQ(back[1].wParam, static_cast<WPARAM>(VK_BACK));
}

// Shift is held throughout so that each mouse message has a modifier to report. The right button's
// flag must appear from its press onwards and be gone in the message for its release.
TEST_F(WindowTest, MouseMessagesCarryPositionButtonsAndWheelDelta) {
  InjectKey("Left Shift", true);
  InjectMouseMove(30, 40);
  InjectMouseButton(InjectedButton::Right, true, 31, 41);
  InjectMouseMove(35, 45);
  InjectMouseWheel(2);
  InjectMouseWheel(-1);
  InjectMouseButton(InjectedButton::Right, false, 36, 46);
  std::vector<MSG> got = TakeAll();
  ASSERT_FALSE(got.empty());
  // With the key message removed, the indices of got line up with the rows of expected.
  got.erase(got.begin());  // the Shift key
  struct Expected {
    UINT message;
    WPARAM keys;
    int x, y;
  };
  // A wheel turn is injected without a position, so both wheel rows repeat 35, 45 from the move
  // before them.
  const Expected expected[] = {
      {WM_MOUSEMOVE, MK_SHIFT, 30, 40},
      {WM_RBUTTONDOWN, MK_SHIFT | MK_RBUTTON, 31, 41},
      {WM_MOUSEMOVE, MK_SHIFT | MK_RBUTTON, 35, 45},
      {WM_MOUSEWHEEL, MK_SHIFT | MK_RBUTTON, 35, 45},
      {WM_MOUSEWHEEL, MK_SHIFT | MK_RBUTTON, 35, 45},
      {WM_RBUTTONUP, MK_SHIFT, 36, 46},
  };
  ASSERT_EQ(got.size(), std::size(expected));
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].message, expected[i].message);
    // Just the low word holds the button and modifier flags. In wheel messages the high word holds
    // the delta, which is checked separately below.
    EXPECT_EQ(LOWORD(got[i].wParam), expected[i].keys);
    EXPECT_EQ(GET_X_LPARAM(got[i].lParam), expected[i].x);
    EXPECT_EQ(GET_Y_LPARAM(got[i].lParam), expected[i].y);
    EXPECT_EQ(got[i].pt.x, expected[i].x);
    EXPECT_EQ(got[i].pt.y, expected[i].y);
  }
  // Indices 3 and 4 are the two wheel rows. Two notches give 240 and one notch back gives -120, so
  // the sign must survive being packed into a 16-bit word.
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[3].wParam), 2 * WHEEL_DELTA);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[4].wParam), -WHEEL_DELTA);
  EXPECT_FALSE(IsDown(VK_RBUTTON));
}

// Whether a second click counts as double depends on the class style, so the window is opened anew
// for each style and gets the same clicks.
TEST_F(WindowTest, SecondClickIsADoubleClickOnlyForClassesThatAskForIt) {
  for (const UINT style : {UINT{CS_DBLCLKS}, UINT{0}}) {
    SCOPED_TRACE(style);
    Open(style);
    for (const InjectedButton button : {InjectedButton::Left, InjectedButton::Middle}) {
      // The last argument is the click count: 1 for the first press and release, 2 for the second.
      InjectMouseButton(button, true, 5, 5, 1);
      InjectMouseButton(button, false, 5, 5, 1);
      InjectMouseButton(button, true, 5, 5, 2);
      InjectMouseButton(button, false, 5, 5, 2);
    }
    std::vector<UINT> got;
    for (const MSG& m : TakeAll()) got.push_back(m.message);
    // Without CS_DBLCLKS the second press is an ordinary button-down message. The releases are the
    // same for both styles.
    const UINT leftSecond = style != 0 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    const UINT middleSecond = style != 0 ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
    EXPECT_EQ(got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, leftSecond, WM_LBUTTONUP, WM_MBUTTONDOWN,
                                      WM_MBUTTONUP, middleSecond, WM_MBUTTONUP}));
  }
}

// Alt goes down before the focus is lost and no release is ever injected, so its state can be
// cleared by nothing but the handling of the focus change.
TEST_F(WindowTest, FocusChangesAndResizesReachTheWindow) {
  InjectKey("Left Alt", true);
  InjectWindowEvent(InjectedWindowEvent::FocusLost);
  InjectWindowEvent(InjectedWindowEvent::FocusGained);
  InjectResize(640, 480);
  std::vector<MSG> got = TakeAll();
  // The first message is Alt's press. The count of exactly four also shows that Alt is let go
  // without a key-up message of its own.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1].message, WM_ACTIVATEAPP);
  EXPECT_EQ(got[1].wParam, 0u);
  EXPECT_EQ(got[2].message, WM_ACTIVATEAPP);
  EXPECT_EQ(got[2].wParam, 1u);
  EXPECT_EQ(got[3].message, WM_SIZE);
  // WM_SIZE packs the width into the low word and the height into the high word.
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(got[3].lParam)), 640);
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(got[3].lParam)), 480);
  // The Alt release happened elsewhere; it must not stay stuck.
  EXPECT_FALSE(IsDown(VK_MENU));
}

// The calls are made in an order unlike the expected one: the key comes before the posts and the
// quit between them. Posted messages must still overtake the key, and the quit must wait until
// both kinds are used up.
TEST_F(WindowTest, PostedMessagesComeFirstAndQuitComesLast) {
  InjectKey("Q", true);
  PostMessage(hwnd_, WM_USER, 1, 2);
  PostQuitMessage(3);
  PostMessage(hwnd_, WM_USER + 1, 0, 0);

  MSG peeked{};
  // PM_NOREMOVE leaves the message in the queue, so WM_USER must turn up again as the first entry
  // of order.
  ASSERT_TRUE(PeekMessage(&peeked, PM_NOREMOVE));
  EXPECT_EQ(peeked.message, WM_USER);
  MSG msg{};
  std::vector<UINT> order;
  while (GetMessage(&msg)) order.push_back(msg.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_KEYDOWN}));
  // GetMessage returns false for WM_QUIT but still fills in the message, so the exit code can be
  // read after the loop.
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(PeekMessage(&msg, PM_REMOVE)) << "quit is delivered once";

  // Clearing drops posted messages, unread events and a pending quit alike.
  PostMessage(hwnd_, WM_USER, 0, 0);
  InjectKey("Q", false);
  PostQuitMessage(0);
  ClearMessageQueue();
  EXPECT_FALSE(PeekMessage(&msg, PM_REMOVE));
}

// Both events must arrive as WM_CLOSE. Its default handling destroys the window, which sends
// WM_DESTROY, and the quit posted by the procedure then ends the GetMessage loop.
TEST_F(WindowTest, CloseAndQuitEventsDestroyTheWindowThroughDefaultHandling) {
  for (const InjectedWindowEvent kind : {InjectedWindowEvent::Close, InjectedWindowEvent::Quit}) {
    Open(0);
    ASSERT_TRUE(InjectWindowEvent(kind));
    MSG msg{};
    while (GetMessage(&msg)) DispatchMessage(&msg);
    EXPECT_EQ(msg.wParam, 7u);  // from the procedure's PostQuitMessage
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].message, WM_CLOSE);
    EXPECT_EQ(Log()[1].message, WM_DESTROY);
    EXPECT_EQ(GetSdlWindow(hwnd_), nullptr);
    hwnd_ = nullptr;  // already destroyed
  }
}

// This test does without the window fixture and shuts the platform down first. Posting, quitting
// and dispatching must work with a null window and no display.
TEST(MessageQueueWithoutVideo, PostedMessagesAndQuitWork) {
  PlatformShutdown();
  ASSERT_FALSE(PlatformHasDisplay());
  PostMessage(nullptr, WM_USER + 5, 9, 10);
  PostQuitMessage(4);
  MSG msg{};
  ASSERT_TRUE(GetMessage(&msg));
  EXPECT_EQ(msg.message, WM_USER + 5);
  EXPECT_EQ(msg.lParam, 10);
  EXPECT_EQ(DispatchMessage(&msg), 0);  // no window to call
  EXPECT_FALSE(GetMessage(&msg));
  EXPECT_EQ(msg.wParam, 4u);
}

}  // namespace
