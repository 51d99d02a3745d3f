#include "platform/MessageQueue.h"

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/PlatformInternal.h"
#include "platform/QuitSignalClock.h"
#include "platform/TextEncoding.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"

namespace {

// Messages from PostMessage, possibly from other threads.
std::mutex g_postedMutex;
std::deque<MSG> g_posted;
// Messages made from system events, read by the message thread only. One SDL event may
// become several messages (a key and its character, a string of text).
std::deque<MSG> g_translated;
std::atomic<bool> g_quitRequested{false};
std::atomic<int> g_quitCode{0};

// Key state as the messages delivered so far left it (updated when a message leaves the
// queue, whatever put it there): SDL's own state ignores pushed events, and the engine must
// see the same state whether input is real, pushed or posted as messages.
std::array<bool, 256> g_keyDown{};
POINT g_mouse{0, 0};

std::int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
const std::int64_t g_layerStartMs = MonotonicMs();

bool SdlEventsRunning() { return SDL_WasInit(SDL_INIT_EVENTS) != 0; }

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return MSG{hwnd, message, wParam, lParam, platform_detail::LayerMilliseconds(), g_mouse};
}

bool KeyDown(int vk) { return g_keyDown[static_cast<std::size_t>(vk) & 0xFF]; }

void SetKey(int vk, bool down) { g_keyDown[static_cast<std::size_t>(vk) & 0xFF] = down; }

// The generic modifier keys are down while either of their left/right keys is.
void SetModifier(int sideKey, bool down) {
  SetKey(sideKey, down);
  SetKey(VK_SHIFT, KeyDown(VK_LSHIFT) || KeyDown(VK_RSHIFT));
  SetKey(VK_CONTROL, KeyDown(VK_LCONTROL) || KeyDown(VK_RCONTROL));
  SetKey(VK_MENU, KeyDown(VK_LMENU) || KeyDown(VK_RMENU));
}

// Virtual key of a physical key position. Letters and digits follow the keyboard layout
// (the key's symbol) when it gives a Latin letter or digit, as Windows key codes do.
int VirtualKeyFromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
    case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
    case SDL_SCANCODE_LALT: return VK_LMENU;
    case SDL_SCANCODE_RALT: return VK_RMENU;
    default: return 0;
  }
}

int VirtualKeyOf(const SDL_Keysym& key) {
  const SDL_Keycode sym = key.sym;
  if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
  return VirtualKeyFromScancode(key.scancode);
}

// Key messages carry the generic modifier codes; GetKeyState knows both sides as well.
int MessageKeyOf(int vk) {
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return vk;
  }
}

bool IsSideModifier(int vk) { return vk >= VK_LSHIFT && vk <= VK_RMENU; }

// Key flags of a mouse message; a button message already counts its own button's change.
WPARAM MouseKeyFlags(int changedButton = 0, bool down = false) {
  const auto held = [&](int vk) { return vk == changedButton ? down : KeyDown(vk); };
  WPARAM flags = 0;
  if (held(VK_LBUTTON)) flags |= MK_LBUTTON;
  if (held(VK_RBUTTON)) flags |= MK_RBUTTON;
  if (held(VK_MBUTTON)) flags |= MK_MBUTTON;
  if (KeyDown(VK_SHIFT)) flags |= MK_SHIFT;
  if (KeyDown(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

LPARAM MouseLParam() {
  return MAKELPARAM(static_cast<WORD>(g_mouse.x), static_cast<WORD>(g_mouse.y));
}

void TranslateKey(HWND hwnd, const SDL_KeyboardEvent& key) {
  const int vk = VirtualKeyOf(key.keysym);
  if (vk == 0) return;
  const bool down = key.state == SDL_PRESSED;
  const int messageKey = MessageKeyOf(vk);
  // Earlier messages have all been delivered when an event is translated, so the key state
  // tells whether Alt is held; Alt's own messages are system keys both ways.
  const bool system = KeyDown(VK_MENU) || messageKey == VK_MENU;
  const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  DWORD lParam = 1u | ((static_cast<DWORD>(key.keysym.scancode) & 0xFFu) << 16);
  if (key.repeat != 0) lParam |= 1u << 30;
  if (!down) lParam |= 3u << 30;
  g_translated.push_back(MakeMessage(hwnd, message, static_cast<WPARAM>(messageKey), static_cast<LPARAM>(lParam)));

  // Text input reports printable characters only; the control characters that typing
  // produces (Backspace, Tab, Enter, Escape) follow their key as on Windows.
  if (down && message == WM_KEYDOWN && !KeyDown(VK_CONTROL) &&
      (messageKey == VK_BACK || messageKey == VK_TAB || messageKey == VK_RETURN || messageKey == VK_ESCAPE))
    g_translated.push_back(MakeMessage(hwnd, WM_CHAR, static_cast<WPARAM>(messageKey), 1));
}

void TranslateText(HWND hwnd, const char* text) {
  // Characters the code page lacks, and malformed bytes, are not typed.
  for (const char byte : Cp1251FromUtf8(text, '\0'))
    g_translated.push_back(MakeMessage(hwnd, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(byte)), 1));
}

void TranslateMouseButton(HWND hwnd, const SDL_MouseButtonEvent& button) {
  UINT downMsg = 0, upMsg = 0, doubleMsg = 0;
  int vk = 0;
  switch (button.button) {
    case SDL_BUTTON_LEFT: downMsg = WM_LBUTTONDOWN; upMsg = WM_LBUTTONUP; doubleMsg = WM_LBUTTONDBLCLK; vk = VK_LBUTTON; break;
    case SDL_BUTTON_RIGHT: downMsg = WM_RBUTTONDOWN; upMsg = WM_RBUTTONUP; doubleMsg = WM_RBUTTONDBLCLK; vk = VK_RBUTTON; break;
    case SDL_BUTTON_MIDDLE: downMsg = WM_MBUTTONDOWN; upMsg = WM_MBUTTONUP; doubleMsg = WM_MBUTTONDBLCLK; vk = VK_MBUTTON; break;
    default: return;
  }
  const bool down = button.state == SDL_PRESSED;
  g_mouse = POINT{button.x, button.y};
  UINT message = down ? downMsg : upMsg;
  if (down && button.clicks >= 2 && (hwnd->classStyle & CS_DBLCLKS) != 0) message = doubleMsg;
  g_translated.push_back(MakeMessage(hwnd, message, MouseKeyFlags(vk, down), MouseLParam()));
}

void TranslateWindowEvent(HWND hwnd, const SDL_WindowEvent& window) {
  switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      g_translated.push_back(MakeMessage(hwnd, WM_CLOSE, 0, 0));
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      g_translated.push_back(MakeMessage(hwnd, WM_ACTIVATEAPP, 1, 0));
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      g_translated.push_back(MakeMessage(hwnd, WM_ACTIVATEAPP, 0, 0));
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      g_translated.push_back(MakeMessage(hwnd, WM_SIZE, 0,
                                         MAKELPARAM(static_cast<WORD>(window.data1), static_cast<WORD>(window.data2))));
      break;
    default:
      break;
  }
}

// The window a system event belongs to: its own, or the main window for events that name
// none (quit, and events pushed without a window id). Null drops the event.
HWND TargetOf(std::uint32_t windowId) {
  return windowId == 0 ? platform_detail::MainWindow() : platform_detail::WindowFromSdlId(windowId);
}

void Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // The request a quit signal made is taken: the program closes in order from here.
      ForgetQuitSignal();
      if (HWND hwnd = platform_detail::MainWindow()) g_translated.push_back(MakeMessage(hwnd, WM_CLOSE, 0, 0));
      break;
    case SDL_WINDOWEVENT:
      if (HWND hwnd = TargetOf(event.window.windowID)) TranslateWindowEvent(hwnd, event.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (HWND hwnd = TargetOf(event.key.windowID)) TranslateKey(hwnd, event.key);
      break;
    case SDL_TEXTINPUT:
      if (HWND hwnd = TargetOf(event.text.windowID)) TranslateText(hwnd, event.text.text);
      break;
    case SDL_MOUSEMOTION:
      if (HWND hwnd = TargetOf(event.motion.windowID)) {
        g_mouse = POINT{event.motion.x, event.motion.y};
        g_translated.push_back(MakeMessage(hwnd, WM_MOUSEMOVE, MouseKeyFlags(), MouseLParam()));
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (HWND hwnd = TargetOf(event.button.windowID)) TranslateMouseButton(hwnd, event.button);
      break;
    case SDL_MOUSEWHEEL:
      if (HWND hwnd = TargetOf(event.wheel.windowID)) {
        int notches = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches == 0) break;
        const int delta = std::clamp(notches * WHEEL_DELTA, -32768, 32767);
        const WPARAM wParam = MouseKeyFlags() | (static_cast<WPARAM>(static_cast<WORD>(delta)) << 16);
        g_translated.push_back(MakeMessage(hwnd, WM_MOUSEWHEEL, wParam, MouseLParam()));
      }
      break;
    default:
      break;
  }
}

// The side of a generic modifier in a key message: the scan code tells right from left;
// messages without one (posted by the program) count as the left key.
int SideKeyOf(int messageKey, LPARAM lParam) {
  const auto scancode = static_cast<SDL_Scancode>((static_cast<std::uintptr_t>(lParam) >> 16) & 0xFF);
  switch (messageKey) {
    case VK_SHIFT: return scancode == SDL_SCANCODE_RSHIFT ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return scancode == SDL_SCANCODE_RCTRL ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return scancode == SDL_SCANCODE_RALT ? VK_RMENU : VK_LMENU;
    default: return messageKey;
  }
}

// Applies a message that leaves the queue to the key state.
void NoteDelivered(const MSG& msg) {
  switch (msg.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_KEYUP: case WM_SYSKEYUP: {
      const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
      const int vk = SideKeyOf(static_cast<int>(msg.wParam & 0xFF), msg.lParam);
      if (IsSideModifier(vk))
        SetModifier(vk, down);
      else
        SetKey(vk, down);
      break;
    }
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: SetKey(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: SetKey(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: SetKey(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: SetKey(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: SetKey(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: SetKey(VK_MBUTTON, false); break;
    case WM_ACTIVATEAPP:
      // Keys released while another program has the focus never reach this one; forget them
      // so no modifier stays stuck when the player comes back.
      if (msg.wParam == 0) g_keyDown.fill(false);
      break;
    default:
      break;
  }
}

// Finds the next message in delivery order: posted, then system input, then quit.
bool NextMessage(MSG* msg, bool remove, bool block) {
  for (;;) {
    bool found = false;
    {
      std::lock_guard<std::mutex> lock(g_postedMutex);
      if (!g_posted.empty()) {
        found = true;
        *msg = g_posted.front();
        if (remove) g_posted.pop_front();
      }
    }
    if (found) {
      if (remove) NoteDelivered(*msg);
      return true;
    }
    if (!g_translated.empty()) {
      *msg = g_translated.front();
      if (remove) {
        g_translated.pop_front();
        NoteDelivered(*msg);
      }
      return true;
    }
    SDL_Event event;
    if (SdlEventsRunning() && SDL_PollEvent(&event) != 0) {
      Translate(event);
      continue;
    }
    if (g_quitRequested.load()) {
      *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode.load()), 0);
      if (remove) g_quitRequested.store(false);
      return true;
    }
    if (!block) return false;
    // The short timeout lets messages posted by other threads through.
    if (SdlEventsRunning()) {
      if (SDL_WaitEventTimeout(&event, 10) != 0) Translate(event);
    } else {
      const timespec pause{0, 1000000};
      nanosleep(&pause, nullptr);
    }
  }
}

}  // namespace

namespace platform_detail {

DWORD LayerMilliseconds() { return static_cast<DWORD>(MonotonicMs() - g_layerStartMs); }

void DropMessagesFor(HWND hwnd) {
  const auto addressed = [hwnd](const MSG& m) { return m.hwnd == hwnd; };
  {
    std::lock_guard<std::mutex> lock(g_postedMutex);
    g_posted.erase(std::remove_if(g_posted.begin(), g_posted.end(), addressed), g_posted.end());
  }
  g_translated.erase(std::remove_if(g_translated.begin(), g_translated.end(), addressed), g_translated.end());
}

void ResetMessageQueue() {
  ClearMessageQueue();
  g_keyDown.fill(false);
  g_mouse = POINT{0, 0};
}

}  // namespace platform_detail

SHORT GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 0xFF) return 0;
  return KeyDown(virtualKey) ? static_cast<SHORT>(0x8000 - 0x10000) : SHORT{0};
}

BOOL GetMessage(MSG* msg) {
  if (msg == nullptr) return FALSE;
  NextMessage(msg, true, true);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, UINT removeFlag) {
  if (msg == nullptr) return FALSE;
  if (SdlEventsRunning()) SDL_PumpEvents();
  return NextMessage(msg, (removeFlag & PM_REMOVE) != 0, false) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP: return TRUE;
    default: return FALSE;
  }
}

LRESULT DispatchMessage(const MSG* msg) {
  if (msg == nullptr || !platform_detail::IsLiveWindow(msg->hwnd) || msg->hwnd->procedure == nullptr) return 0;
  return msg->hwnd->procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window makes a message for the thread itself, which DispatchMessage ignores.
  std::lock_guard<std::mutex> lock(g_postedMutex);
  g_posted.push_back(MakeMessage(hwnd, message, wParam, lParam));
  return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!platform_detail::IsLiveWindow(hwnd) || hwnd->procedure == nullptr) return 0;
  return hwnd->procedure(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  g_quitCode.store(exitCode);
  g_quitRequested.store(true);
}

bool QuitRequestWaiting() {
  if (g_quitRequested.load()) return true;
  HWND main = platform_detail::MainWindow();
  const auto closesMain = [main](const MSG& m) { return m.message == WM_CLOSE && m.hwnd == main; };
  if (main != nullptr) {
    std::lock_guard<std::mutex> lock(g_postedMutex);
    if (std::any_of(g_posted.begin(), g_posted.end(), closesMain)) return true;
  }
  if (main != nullptr && std::any_of(g_translated.begin(), g_translated.end(), closesMain)) return true;
  if (!SdlEventsRunning()) return false;
  SDL_PumpEvents();
  SDL_Event events[64];
  if (SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return true;
  const int count = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < count; ++i) {
    if (events[i].window.event == SDL_WINDOWEVENT_CLOSE && main != nullptr && TargetOf(events[i].window.windowID) == main)
      return true;
  }
  return false;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (message == WM_CLOSE) DestroyWindow(hwnd);
  return 0;
}

void ClearMessageQueue() {
  {
    std::lock_guard<std::mutex> lock(g_postedMutex);
    g_posted.clear();
  }
  g_translated.clear();
  if (SdlEventsRunning()) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  g_quitRequested.store(false);
}

struct PlatformAccelTable {
  std::vector<ACCEL> entries;
};

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
  if (entries == nullptr || count <= 0) return nullptr;
  return new PlatformAccelTable{std::vector<ACCEL>(entries, entries + count)};
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  if (table == nullptr) return FALSE;
  delete table;
  return TRUE;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg) {
  if (table == nullptr || msg == nullptr) return 0;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
  BYTE held = 0;
  if (KeyDown(VK_CONTROL)) held |= FCONTROL;
  if (KeyDown(VK_MENU)) held |= FALT;
  if (KeyDown(VK_SHIFT)) held |= FSHIFT;
  constexpr BYTE kModifiers = FCONTROL | FALT | FSHIFT;
  for (const ACCEL& entry : table->entries) {
    // Entries without FVIRTKEY name characters, which no table of the program uses.
    if ((entry.fVirt & FVIRTKEY) == 0 || entry.key != msg->wParam) continue;
    if ((entry.fVirt & kModifiers) != held) continue;
    SendMessage(hwnd, WM_COMMAND, static_cast<WPARAM>(entry.cmd) | (WPARAM{1} << 16), 0);
    return 1;
  }
  return 0;
}
