#pragma once
// The present parameters of the tests' and benchmarks' devices: a windowed back buffer
// that can be read back, with depth, no vertical sync. A size of 0 takes the window's.
#include "platform/D3D9Device.h"

inline D3DPRESENT_PARAMETERS WindowedTestParameters(HWND hwnd, UINT width = 0, UINT height = 0) {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = width;
  p.BackBufferHeight = height;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = hwnd;
  p.Windowed = TRUE;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D24S8;
  p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return p;
}
