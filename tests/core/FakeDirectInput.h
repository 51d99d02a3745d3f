#pragma once
// A stand-in for the input interface and its two devices: the test queues the records a
// device will hand out and scripts the results of its reads and acquisitions, and the input
// runs on them without any system events.
#include <algorithm>
#include <deque>

#include "platform/DirectInput.h"

class FakeInputDevice : public IDirectInputDevice8 {
 public:
  HRESULT SetDataFormat(const DIDATAFORMAT* /*format*/) override { return DI_OK; }
  HRESULT SetCooperativeLevel(HWND /*window*/, DWORD /*flags*/) override { return DI_OK; }
  HRESULT SetProperty(const GUID& /*property*/, const DIPROPHEADER* /*header*/) override { return DI_OK; }
  HRESULT Acquire() override {
    ++m_nAcquires;
    return Next(m_AcquireResults);
  }
  HRESULT Unacquire() override { return DI_OK; }
  // The keyboard's key bytes; the fake mouse has no pointer to report.
  HRESULT GetDeviceState(DWORD size, void* data) override {
    if (size != sizeof(m_State)) return DIERR_UNSUPPORTED;
    std::copy_n(m_State, size, static_cast<BYTE*>(data));
    return DI_OK;
  }
  HRESULT GetDeviceData(DWORD /*recordSize*/, DIDEVICEOBJECTDATA* records, DWORD* count, DWORD flags) override {
    const HRESULT hr = Next(m_ReadResults);
    if (hr != DI_OK) {
      *count = 0;
      return hr;
    }
    const DWORD taken = std::min<DWORD>(*count, static_cast<DWORD>(m_Pending.size()));
    std::copy_n(m_Pending.begin(), taken, records);
    *count = taken;
    if (flags == DIGDD_PEEK) return DI_OK;
    m_Pending.erase(m_Pending.begin(), m_Pending.begin() + taken);
    *count = taken;
    return DI_OK;
  }
  ULONG_PTR Release() override {
    delete this;
    return 0;
  }

  void Key(int code, bool down) { m_Pending.push_back({static_cast<DWORD>(code), down ? 0x80u : 0u, 0, 0}); }
  // time: when the event happened (ms of the layer's clock).
  void Mouse(DWORD offset, int data, DWORD time = 0) {
    m_Pending.push_back({offset, static_cast<DWORD>(data), time, 0});
  }

  std::deque<DIDEVICEOBJECTDATA> m_Pending;
  std::deque<HRESULT> m_ReadResults;     // DI_OK once they run out
  std::deque<HRESULT> m_AcquireResults;  // DI_OK once they run out
  int m_nAcquires = 0;
  BYTE m_State[256] = {};

 private:
  static HRESULT Next(std::deque<HRESULT>& results) {
    if (results.empty()) return DI_OK;
    const HRESULT hr = results.front();
    results.pop_front();
    return hr;
  }
};

// Hands out its keyboard and mouse once; the input owns them from then on.
class FakeDirectInput : public IDirectInput8 {
 public:
  HRESULT CreateDevice(const GUID& device, IDirectInputDevice8** out, void* /*outer*/) override {
    FakeInputDevice*& source = device == GUID_SysKeyboard ? m_pKeyboard : m_pMouse;
    *out = source;
    source = nullptr;
    return *out != nullptr ? DI_OK : DIERR_DEVICENOTREG;
  }
  ULONG_PTR Release() override {
    delete m_pKeyboard;
    delete m_pMouse;
    delete this;
    return 0;
  }

  FakeInputDevice* m_pKeyboard = new FakeInputDevice;
  FakeInputDevice* m_pMouse = new FakeInputDevice;
};
