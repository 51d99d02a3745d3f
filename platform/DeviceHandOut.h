#pragma once
// Hands out a counted reference to the device that owns an object: the body of every
// GetDevice of the layer's resources, effects and buffers. Platform-internal.
#include "platform/D3D9Device.h"

inline HRESULT HandOutDevice(IDirect3DDevice9* owner, IDirect3DDevice9** device) {
  if (device == nullptr) return D3DERR_INVALIDCALL;
  owner->AddRef();
  *device = owner;
  return D3D_OK;
}
