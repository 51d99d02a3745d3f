#pragma once
// The keyboard and the mouse device over the layer's system events. An event watch hands
// every event to the live devices as it enters SDL's queue (whatever thread pushes it), so
// the devices record input without taking events from the message queue. Platform-
// internal: engine code sees IDirectInputDevice8 (platform/DirectInput.h).
#include <array>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/DirectInput.h"

union SDL_Event;

class SdlInputDevice final : public IDirectInputDevice8 {
 public:
  enum class Kind { Keyboard, Mouse };

  explicit SdlInputDevice(Kind kind);
  SdlInputDevice(const SdlInputDevice&) = delete;
  SdlInputDevice& operator=(const SdlInputDevice&) = delete;

  HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT SetProperty(const GUID& property, const DIPROPHEADER* header) override;
  HRESULT Acquire() override;
  HRESULT Unacquire() override;
  HRESULT GetDeviceState(DWORD size, void* data) override;
  HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count, DWORD flags) override;
  ULONG_PTR Release() override;

  // One system event, as it enters the queue.
  void OnSystemEvent(const SDL_Event& event);

 private:
  ~SdlInputDevice() override;

  // The methods below run with m_mutex held.
  void OnWindowEvent(std::uint32_t windowId, int what);
  void OnKey(int scancode, bool down, bool repeat);
  void OnMotion(DWORD offset, std::int64_t amount);
  void OnButton(int button, bool down);
  // The pointer's position from an event of the mouse's window (windowId 0: pushed without one).
  void OnPointer(std::uint32_t windowId, int x, int y);
  // Appends a record stamped with the time of the event being handled; a full buffer drops
  // it and remembers the overflow.
  void Append(DWORD offset, DWORD data);
  void ClearBuffer();
  bool Delivering() const { return m_bAcquired && m_nBufferSize != 0; }

  const Kind m_kind;
  ULONG_PTR m_nRefs = 1;
  std::mutex m_mutex;  // the event watch may run on another thread than the reader
  const DIDATAFORMAT* m_pFormat = nullptr;
  bool m_bForeground = false;
  std::uint32_t m_nWindowId = 0;  // the SDL window of the cooperative level; 0: none
  bool m_bWindowFocused = true;
  bool m_bAcquired = false;
  bool m_bLost = false;  // acquisition taken away by a focus loss
  bool m_bOverflow = false;
  DWORD m_nBufferSize = 0;
  std::deque<DIDEVICEOBJECTDATA> m_Buffer;
  // The pointer's position after each buffered record, in step with m_Buffer.
  std::deque<POINT> m_BufferPointer;
  POINT m_Pointer{0, 0};       // the latest position the events gave
  POINT m_TakenPointer{0, 0};  // the position after the last record taken
  std::array<BYTE, 4> m_MouseButtons{};
  // Records from this index on are motion records that arrived after the last button or
  // key record; new motion is added to them.
  std::size_t m_nMotionRunStart = 0;
  std::array<BYTE, 256> m_KeyState{};
  // When the event being handled happened, in milliseconds of the layer's clock.
  DWORD m_nEventTime = 0;
};
