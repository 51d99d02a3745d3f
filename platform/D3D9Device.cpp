// Device creation from the adapter object, and the layer's device-loss switch.
#include "platform/D3D9Device.h"

#include <SDL.h>

#include "platform/GLDevice.h"
#include "platform/PlatformInternal.h"

// Turns calls on the adapter and device interfaces into work for GLDevice and SDL. Creation checks
// its arguments, picks a window and leaves the rest to GLDevice::Create, whose result code is
// passed back unchanged. The switches at the end reach the GL device through a dynamic_cast, so a
// null device or one of another class is left untouched.
HRESULT IDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD /*behaviorFlags*/,
                                 D3DPRESENT_PARAMETERS* presentParameters, IDirect3DDevice9** device) {
  // Checked on its own because the pointer is cleared next; later refusals then leave the caller
  // with null.
  if (device == nullptr) return D3DERR_INVALIDCALL;
  *device = nullptr;
  if (adapter != D3DADAPTER_DEFAULT || presentParameters == nullptr) return D3DERR_INVALIDCALL;
  // Only the hardware device exists; the reference rasteriser is not offered.
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  HWND window = presentParameters->hDeviceWindow != nullptr ? presentParameters->hDeviceWindow : focusWindow;
  if (window == nullptr) return D3DERR_INVALIDCALL;
  HRESULT result = D3D_OK;
  *device = GLDevice::Create(window, presentParameters, &result);
  return result;
}

HRESULT IDirect3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
  if (adapter != D3DADAPTER_DEFAULT || mode == nullptr) return D3DERR_INVALIDCALL;
  SDL_DisplayMode desktop{};
  // The tests short-circuit, so SDL is asked only once video is up. A failure or a zero width
  // reports 1024x768 at 60 Hz rather than an error.
  if (!platform_detail::EnsureSdlVideo() || SDL_GetDesktopDisplayMode(0, &desktop) != 0 || desktop.w <= 0) {
    desktop.w = 1024;
    desktop.h = 768;
    desktop.refresh_rate = 60;
  }
  *mode = D3DDISPLAYMODE{static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h),
                         static_cast<UINT>(desktop.refresh_rate > 0 ? desktop.refresh_rate : 0), D3DFMT_X8R8G8B8};
  return D3D_OK;
}

void PlatformSimulateDeviceLoss(IDirect3DDevice9* device) {
  if (auto* gl = dynamic_cast<GLDevice*>(device)) gl->MarkLost();
}

void PlatformSetDrawBatching(IDirect3DDevice9* device, bool enabled) {
  if (auto* gl = dynamic_cast<GLDevice*>(device)) gl->SetBatching(enabled);
}

void PlatformSetStateSkipping(IDirect3DDevice9* device, bool enabled) {
  if (auto* gl = dynamic_cast<GLDevice*>(device)) gl->SetStateSkipping(enabled);
}
