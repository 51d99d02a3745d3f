#pragma once
// D3DX helpers that are neither maths, images nor effects: memory buffers (compiler
// messages) and drawing into a surface (a texture level) with its own depth buffer.
#include "platform/D3D9Device.h"

// "Take it from the source" or "the default" for sizes, levels, filters and formats.
constexpr UINT D3DX_DEFAULT = static_cast<UINT>(-1);
constexpr UINT D3DX_DEFAULT_NONPOW2 = static_cast<UINT>(-2);
constexpr UINT D3DX_FROM_FILE = static_cast<UINT>(-3);
constexpr D3DFORMAT D3DFMT_FROM_FILE = static_cast<D3DFORMAT>(static_cast<DWORD>(-3));

// Image filters (the low bits). D3DX_DEFAULT: a box average when shrinking by whole
// factors, bilinear otherwise.
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;


// A block of bytes (effect compiler messages: text ending with a zero byte).
class ID3DXBuffer {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual void* GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;

 protected:
  virtual ~ID3DXBuffer() = default;
};

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer);

struct D3DXRTS_DESC {
  UINT Width;
  UINT Height;
  D3DFORMAT Format;
  BOOL DepthStencil;
  D3DFORMAT DepthStencilFormat;
};

// Draws a scene into a surface: BeginScene makes the surface (and the object's own depth
// buffer, when it has one) the target with a viewport over the whole surface (or the one
// given), EndScene puts the previous target, depth buffer and viewport back. Holds a
// default-pool depth buffer: call OnLostDevice before the device's Reset, OnResetDevice after.
class ID3DXRenderToSurface {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
  virtual HRESULT GetDesc(D3DXRTS_DESC* desc) = 0;
  virtual HRESULT BeginScene(IDirect3DSurface9* surface, const D3DVIEWPORT9* viewport) = 0;
  virtual HRESULT EndScene(DWORD mipFilter) = 0;
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;

 protected:
  virtual ~ID3DXRenderToSurface() = default;
};

HRESULT D3DXCreateRenderToSurface(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                                  BOOL depthStencil, D3DFORMAT depthStencilFormat,
                                  ID3DXRenderToSurface** renderToSurface);
