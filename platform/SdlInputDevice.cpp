#include "platform/SdlInputDevice.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/DIKeyMap.h"
#include "platform/PlatformInternal.h"

namespace {

// Live devices. Lock order: this mutex, then a device's own.
std::mutex g_devicesMutex;
std::vector<SdlInputDevice*> g_devices;
std::atomic<DWORD> g_sequence{0};

int SDLCALL WatchInput(void* /*context*/, SDL_Event* event) {
  const std::lock_guard<std::mutex> lock(g_devicesMutex);
  for (SdlInputDevice* device : g_devices) device->OnSystemEvent(*event);
  return 0;
}

// A restarted SDL forgets its watches, so the watch is put back whenever a device starts
// delivering. Never called with a device lock held: SDL holds its watch lock while it calls
// the watch, which takes the device locks.
void InstallWatch() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_DelEventWatch(WatchInput, nullptr);
  SDL_AddEventWatch(WatchInput, nullptr);
}

constexpr BYTE kPressed = 0x80;

// Events older than this by their own stamp are taken as arriving now: a stamp that far
// back comes from another clock, not from a slow frame.
constexpr Uint32 kMaxEventAgeMs = 60000;

// The time an event happened, on the layer's clock: now less the age its SDL stamp gives.
// The event may wait in the system's queue for a frame before it is handled; its records
// keep the time it happened, so that the game times clicks by the player's hand.
DWORD EventTime(Uint32 timestamp) {
  const DWORD now = platform_detail::LayerMilliseconds();
  const Uint32 age = SDL_GetTicks() - timestamp;  // modulo 2^32, as the stamps wrap
  return age > kMaxEventAgeMs || age > now ? now : now - age;
}

}  // namespace

SdlInputDevice::SdlInputDevice(Kind kind) : m_kind(kind) {
  {
    const std::lock_guard<std::mutex> lock(g_devicesMutex);
    g_devices.push_back(this);
  }
  InstallWatch();
}

SdlInputDevice::~SdlInputDevice() {
  bool last = false;
  {
    const std::lock_guard<std::mutex> lock(g_devicesMutex);
    g_devices.erase(std::remove(g_devices.begin(), g_devices.end(), this), g_devices.end());
    last = g_devices.empty();
  }
  if (last && SDL_WasInit(SDL_INIT_EVENTS) != 0) SDL_DelEventWatch(WatchInput, nullptr);
}

ULONG_PTR SdlInputDevice::Release() {
  if (--m_nRefs != 0) return m_nRefs;
  delete this;
  return 0;
}

HRESULT SdlInputDevice::SetDataFormat(const DIDATAFORMAT* format) {
  const DIDATAFORMAT* expected = m_kind == Kind::Keyboard ? &c_dfDIKeyboard : &c_dfDIMouse;
  if (format == nullptr || format->dwDataSize != expected->dwDataSize) return DIERR_INVALIDPARAM;
  const std::lock_guard<std::mutex> lock(m_mutex);
  if (m_bAcquired) return DIERR_ACQUIRED;
  m_pFormat = expected;
  return DI_OK;
}

HRESULT SdlInputDevice::SetCooperativeLevel(HWND window, DWORD flags) {
  const bool exclusive = (flags & DISCL_EXCLUSIVE) != 0;
  const bool foreground = (flags & DISCL_FOREGROUND) != 0;
  if (exclusive == ((flags & DISCL_NONEXCLUSIVE) != 0) || foreground == ((flags & DISCL_BACKGROUND) != 0))
    return DIERR_INVALIDPARAM;
  if ((flags & ~(DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND)) != 0)
    return DIERR_INVALIDPARAM;
  if (foreground && !platform_detail::IsLiveWindow(window)) return DIERR_INVALIDPARAM;
  const std::lock_guard<std::mutex> lock(m_mutex);
  if (m_bAcquired) return DIERR_ACQUIRED;
  m_bForeground = foreground;
  m_nWindowId = platform_detail::IsLiveWindow(window) ? window->sdlWindowId : 0;
  m_bWindowFocused = true;
  return DI_OK;
}

HRESULT SdlInputDevice::SetProperty(const GUID& property, const DIPROPHEADER* header) {
  if (!(property == DIPROP_BUFFERSIZE) || header == nullptr || header->dwSize != sizeof(DIPROPDWORD) ||
      header->dwHeaderSize != sizeof(DIPROPHEADER) || header->dwObj != 0 || header->dwHow != DIPH_DEVICE)
    return DIERR_INVALIDPARAM;
  const std::lock_guard<std::mutex> lock(m_mutex);
  if (m_bAcquired) return DIERR_ACQUIRED;
  m_nBufferSize = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
  return DI_OK;
}

HRESULT SdlInputDevice::Acquire() {
  InstallWatch();
  const std::lock_guard<std::mutex> lock(m_mutex);
  if (m_pFormat == nullptr) return DIERR_INVALIDPARAM;
  if (m_bForeground && !m_bWindowFocused) return DIERR_OTHERAPPHASPRIO;
  if (m_bAcquired) return DI_OK;
  m_bAcquired = true;
  m_bLost = false;
  ClearBuffer();
  // Where the pointer is now, until an event says otherwise.
  if (m_kind == Kind::Mouse && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    SDL_Window* focus = SDL_GetMouseFocus();
    if (focus == nullptr || m_nWindowId == 0 || SDL_GetWindowID(focus) == m_nWindowId) {
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      m_Pointer = POINT{x, y};
    }
  }
  m_TakenPointer = m_Pointer;
  return DI_OK;
}

HRESULT SdlInputDevice::Unacquire() {
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_bAcquired = false;
  m_bLost = false;
  ClearBuffer();
  return DI_OK;
}

void SdlInputDevice::ClearBuffer() {
  m_Buffer.clear();
  m_BufferPointer.clear();
  m_bOverflow = false;
  m_nMotionRunStart = 0;
}

HRESULT SdlInputDevice::GetDeviceState(DWORD size, void* data) {
  const DWORD expected = m_kind == Kind::Keyboard ? c_dfDIKeyboard.dwDataSize : c_dfDIMouse.dwDataSize;
  if (data == nullptr || size != expected) return DIERR_INVALIDPARAM;
  if (SDL_WasInit(SDL_INIT_EVENTS) != 0) SDL_PumpEvents();
  const std::lock_guard<std::mutex> lock(m_mutex);
  if (m_bLost) return DIERR_INPUTLOST;
  if (!m_bAcquired) return DIERR_NOTACQUIRED;
  if (m_kind == Kind::Keyboard) {
    std::memcpy(data, m_KeyState.data(), m_KeyState.size());
    return DI_OK;
  }
  // With nothing left to take, the reader is up to date with the latest position.
  const POINT pointer = m_Buffer.empty() ? m_Pointer : m_TakenPointer;
  DIMOUSESTATE state{pointer.x, pointer.y, 0, {}};
  std::copy(m_MouseButtons.begin(), m_MouseButtons.end(), state.rgbButtons);
  std::memcpy(data, &state, sizeof(state));
  return DI_OK;
}

HRESULT SdlInputDevice::GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count, DWORD flags) {
  if (recordSize != sizeof(DIDEVICEOBJECTDATA) || records == nullptr || count == nullptr ||
      (flags != 0 && flags != DIGDD_PEEK))
    return DIERR_INVALIDPARAM;
  const DWORD wanted = *count;
  *count = 0;
  // Events the system holds for us but has not queued yet reach the watch here.
  if (SDL_WasInit(SDL_INIT_EVENTS) != 0) SDL_PumpEvents();
  const std::lock_guard<std::mutex> lock(m_mutex);
  if (m_bLost) return DIERR_INPUTLOST;
  if (!m_bAcquired) return DIERR_NOTACQUIRED;
  if (m_nBufferSize == 0) return DIERR_NOTBUFFERED;
  const std::size_t taken = std::min<std::size_t>(wanted, m_Buffer.size());
  std::copy_n(m_Buffer.begin(), taken, records);
  *count = static_cast<DWORD>(taken);
  const bool overflow = m_bOverflow;
  if (flags == DIGDD_PEEK) return overflow ? DI_BUFFEROVERFLOW : DI_OK;
  if (taken != 0) m_TakenPointer = m_BufferPointer[taken - 1];
  m_Buffer.erase(m_Buffer.begin(), m_Buffer.begin() + static_cast<std::ptrdiff_t>(taken));
  m_BufferPointer.erase(m_BufferPointer.begin(), m_BufferPointer.begin() + static_cast<std::ptrdiff_t>(taken));
  m_nMotionRunStart = m_nMotionRunStart > taken ? m_nMotionRunStart - taken : 0;
  m_bOverflow = false;
  return overflow ? DI_BUFFEROVERFLOW : DI_OK;
}

void SdlInputDevice::OnSystemEvent(const SDL_Event& event) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_nEventTime = EventTime(event.common.timestamp);
  switch (event.type) {
    case SDL_WINDOWEVENT:
      OnWindowEvent(event.window.windowID, event.window.event);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (m_kind == Kind::Keyboard)
        OnKey(event.key.keysym.scancode, event.key.state == SDL_PRESSED, event.key.repeat != 0);
      break;
    case SDL_MOUSEMOTION:
      if (m_kind == Kind::Mouse) {
        OnPointer(event.motion.windowID, event.motion.x, event.motion.y);
        OnMotion(DIMOFS_X, event.motion.xrel);
        OnMotion(DIMOFS_Y, event.motion.yrel);
        // The run's records stand for the motion up to here.
        for (std::size_t i = m_nMotionRunStart; i < m_BufferPointer.size(); ++i) m_BufferPointer[i] = m_Pointer;
      }
      break;
    case SDL_MOUSEWHEEL:
      if (m_kind == Kind::Mouse) {
        const std::int64_t notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -std::int64_t{event.wheel.y}
                                                                                      : std::int64_t{event.wheel.y};
        OnMotion(DIMOFS_Z, notches * WHEEL_DELTA);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (m_kind == Kind::Mouse) {
        OnPointer(event.button.windowID, event.button.x, event.button.y);
        OnButton(event.button.button, event.button.state == SDL_PRESSED);
      }
      break;
    default:
      break;
  }
}

void SdlInputDevice::OnWindowEvent(std::uint32_t windowId, int what) {
  // Events pushed without a window belong to the program's main window.
  if (m_nWindowId == 0 || (windowId != m_nWindowId && windowId != 0)) return;
  if (what == SDL_WINDOWEVENT_FOCUS_GAINED) {
    m_bWindowFocused = true;
  } else if (what == SDL_WINDOWEVENT_FOCUS_LOST) {
    m_bWindowFocused = false;
    // Keys released while another program has the focus never arrive.
    m_KeyState.fill(0);
    if (m_bForeground && m_bAcquired) {
      m_bAcquired = false;
      m_bLost = true;
      ClearBuffer();
    }
  }
}

void SdlInputDevice::OnKey(int scancode, bool down, bool repeat) {
  const int key = platform_detail::DikFromScancode(scancode);
  // Keys typed into another program are not ours.
  if (key == 0 || repeat || (m_bForeground && !m_bWindowFocused)) return;
  m_KeyState[static_cast<std::size_t>(key)] = down ? kPressed : 0;
  if (!Delivering()) return;
  Append(static_cast<DWORD>(key), down ? kPressed : 0);
  m_nMotionRunStart = m_Buffer.size();
}

void SdlInputDevice::OnMotion(DWORD offset, std::int64_t amount) {
  if (amount == 0 || !Delivering()) return;
  amount = std::clamp<std::int64_t>(amount, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max());
  for (std::size_t i = m_nMotionRunStart; i < m_Buffer.size(); ++i) {
    if (m_Buffer[i].dwOfs != offset) continue;
    m_Buffer[i].dwData += static_cast<DWORD>(amount);  // modulo 2^32: the sum stays a signed 32-bit value
    return;
  }
  Append(offset, static_cast<DWORD>(amount));
}

void SdlInputDevice::OnButton(int button, bool down) {
  DWORD offset = 0;
  switch (button) {
    case SDL_BUTTON_LEFT: offset = DIMOFS_BUTTON0; break;
    case SDL_BUTTON_RIGHT: offset = DIMOFS_BUTTON1; break;
    case SDL_BUTTON_MIDDLE: offset = DIMOFS_BUTTON2; break;
    case SDL_BUTTON_X1: offset = DIMOFS_BUTTON3; break;
    default: return;
  }
  m_MouseButtons[offset - DIMOFS_BUTTON0] = down ? kPressed : 0;
  if (!Delivering()) return;
  Append(offset, down ? kPressed : 0);
  m_nMotionRunStart = m_Buffer.size();
}

void SdlInputDevice::OnPointer(std::uint32_t windowId, int x, int y) {
  if (m_nWindowId != 0 && windowId != 0 && windowId != m_nWindowId) return;
  m_Pointer = POINT{x, y};
}

void SdlInputDevice::Append(DWORD offset, DWORD data) {
  if (m_Buffer.size() >= m_nBufferSize) {
    m_bOverflow = true;
    return;
  }
  m_Buffer.push_back(DIDEVICEOBJECTDATA{offset, data, m_nEventTime, ++g_sequence});
  m_BufferPointer.push_back(m_Pointer);
}
