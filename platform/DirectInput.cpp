#include "platform/DirectInput.h"

#include "platform/SdlInputDevice.h"

// The keyboard's state is one byte per key code; the mouse's three 32-bit axes and four
// button bytes.
const DIDATAFORMAT c_dfDIKeyboard{256};
const DIDATAFORMAT c_dfDIMouse{16};

namespace {

class SdlDirectInput final : public IDirectInput8 {
 public:
  HRESULT CreateDevice(const GUID& device, IDirectInputDevice8** out, void* outer) override {
    if (out == nullptr) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (outer != nullptr) return DIERR_INVALIDPARAM;
    if (device == GUID_SysKeyboard) {
      *out = new SdlInputDevice(SdlInputDevice::Kind::Keyboard);
    } else if (device == GUID_SysMouse) {
      *out = new SdlInputDevice(SdlInputDevice::Kind::Mouse);
    } else {
      return DIERR_DEVICENOTREG;
    }
    return DI_OK;
  }

  ULONG_PTR Release() override {
    if (--m_nRefs != 0) return m_nRefs;
    delete this;
    return 0;
  }

 private:
  ~SdlDirectInput() override = default;
  ULONG_PTR m_nRefs = 1;
};

}  // namespace

HRESULT DirectInput8Create(HINSTANCE /*instance*/, DWORD version, const GUID& iid, IDirectInput8** out,
                           void* outer) {
  if (out == nullptr) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (version != DIRECTINPUT_VERSION || !(iid == IID_IDirectInput8A) || outer != nullptr) return DIERR_INVALIDPARAM;
  *out = new SdlDirectInput;
  return DI_OK;
}
