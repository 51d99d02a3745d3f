/*
 * Turns calls into SDL events and queues them: each function fills a zeroed SDL_Event (InjectText
 * one for each piece of text) and passes it to Push, which reports whether it was queued. All but
 * the quit event carry the main window's id, or 0 when there is no such window. Only the queue is
 * touched: SDL's own record of held keys, mouse position and window size does not change.
 */
#include "platform/EventInjection.h"

#include <SDL.h>

#include <cstring>

#include "platform/PlatformInternal.h"

namespace {

std::uint32_t TargetWindowId() {
  HWND hwnd = platform_detail::MainWindow();
  return hwnd != nullptr ? hwnd->sdlWindowId : 0;
}

BOOL Push(SDL_Event* event) {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return FALSE;
  // SDL_PushEvent returns 1 when the event is queued, 0 when an event filter dropped it and a
  // negative number on an error, so a filtered event also counts as FALSE.
  return SDL_PushEvent(event) == 1 ? TRUE : FALSE;
}

}  // namespace

BOOL InjectKey(const char* keyName, bool down, bool repeat) {
  if (keyName == nullptr) return FALSE;
  const SDL_Scancode scancode = SDL_GetScancodeFromName(keyName);
  const SDL_Keycode keycode = SDL_GetKeyFromName(keyName);
  // A name known to only one of the two lookups still goes through, with the other code left at
  // its unknown value.
  if (scancode == SDL_SCANCODE_UNKNOWN && keycode == SDLK_UNKNOWN) return FALSE;
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = TargetWindowId();
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = keycode;
  return Push(&event);
}

BOOL InjectText(const char* utf8) {
  if (utf8 == nullptr) return FALSE;
  const std::size_t length = std::strlen(utf8);
  std::size_t start = 0;
  while (start < length) {
    // Each event holds up to 31 bytes; cut only between characters.
    std::size_t end = start + SDL_TEXTINPUTEVENT_TEXT_SIZE - 1;
    // With 30 ASCII bytes and then a two-byte character, end starts at 31, on the continuation
    // byte (10xxxxxx), and steps back to 30; the character goes whole into the next event.
    if (end >= length) {
      end = length;
    } else {
      while (end > start && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    }
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = TargetWindowId();
    // At most 31 of the 32 bytes are filled, so the zeroed event supplies the terminator.
    std::memcpy(event.text.text, utf8 + start, end - start);
    if (!Push(&event)) return FALSE;
    start = end;
  }
  return TRUE;
}

BOOL InjectMouseMove(int x, int y, int dx, int dy) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.windowID = TargetWindowId();
  event.motion.x = x;
  event.motion.y = y;
  event.motion.xrel = dx;
  event.motion.yrel = dy;
  return Push(&event);
}

BOOL InjectMouseButton(InjectedButton button, bool down, int x, int y, int clicks) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.windowID = TargetWindowId();
  event.button.button = button == InjectedButton::Left     ? SDL_BUTTON_LEFT
                        : button == InjectedButton::Middle ? SDL_BUTTON_MIDDLE
                                                           : SDL_BUTTON_RIGHT;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = static_cast<Uint8>(clicks);
  event.button.x = x;
  event.button.y = y;
  return Push(&event);
}

BOOL InjectMouseWheel(int notches) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.windowID = TargetWindowId();
  event.wheel.y = notches;
  event.wheel.preciseY = static_cast<float>(notches);
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return Push(&event);
}

BOOL InjectWindowEvent(InjectedWindowEvent kind) {
  SDL_Event event{};
  // Quit is an event type of its own and names no window, so it leaves before the window fields
  // are set.
  if (kind == InjectedWindowEvent::Quit) {
    event.type = SDL_QUIT;
    return Push(&event);
  }
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = TargetWindowId();
  event.window.event = kind == InjectedWindowEvent::FocusGained ? SDL_WINDOWEVENT_FOCUS_GAINED
                       : kind == InjectedWindowEvent::FocusLost ? SDL_WINDOWEVENT_FOCUS_LOST
                                                                : SDL_WINDOWEVENT_CLOSE;
  return Push(&event);
}

BOOL InjectResize(int width, int height) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = TargetWindowId();
  event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  event.window.data1 = width;
  event.window.data2 = height;
  return Push(&event);
}
