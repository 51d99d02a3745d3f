#pragma once
// The device's resources: textures, their surfaces, render-target and depth surfaces, vertex
// and index buffers; and its queries. Every resource is reference counted (AddRef/Release; the last Release
// frees it) and keeps its device alive while it exists. Created by IDirect3DDevice9
// (platform/D3D9Device.h).
#include "platform/D3D9Defs.h"

class IDirect3DDevice9;

class IDirect3DResource9 {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // The device that made the resource, with one more reference.
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
  virtual D3DRESOURCETYPE GetType() = 0;

 protected:
  virtual ~IDirect3DResource9() = default;
};

class IDirect3DBaseTexture9 : public IDirect3DResource9 {
 public:
  virtual DWORD GetLevelCount() = 0;
};

// One image: a level of a texture, the back buffer, a render target or a depth buffer.
// A texture's surface shares the texture's reference count (a held surface keeps its
// texture alive).
class IDirect3DSurface9 : public IDirect3DResource9 {
 public:
  virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
  // Maps the surface's pixels (the whole surface, or the rectangle) into memory. Rows run
  // top to bottom; DXT rectangles are whole 4x4 blocks. Changes reach the image at UnlockRect.
  // The back buffer locks only when created with D3DPRESENTFLAG_LOCKABLE_BACKBUFFER (read-back).
  virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
 public:
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
  // The surface of a level, with one more reference (on the texture).
  virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
  virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect(UINT level) = 0;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
 public:
  // Maps bytes [offset, offset + size) (size 0: to the end) for writing or reading.
  virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

class IDirect3DIndexBuffer9 : public IDirect3DResource9 {
 public:
  virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

// A vertex layout made by CreateVertexDeclaration; SetVertexDeclaration makes the device
// read its streams by it (until the next SetFVF).
class IDirect3DVertexDeclaration9 {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // The elements with the end marker; *count is set to their number (end included).
  virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) = 0;

 protected:
  virtual ~IDirect3DVertexDeclaration9() = default;
};

enum D3DQUERYTYPE { D3DQUERYTYPE_OCCLUSION = 9 };
constexpr DWORD D3DISSUE_END = 1u << 0;
constexpr DWORD D3DISSUE_BEGIN = 1u << 1;
constexpr DWORD D3DGETDATA_FLUSH = 1u << 0;

// A question about the draws made between the query's begin and its end, made by
// CreateQuery. An occlusion query counts the pixels of those draws that passed the depth
// and stencil tests, as a DWORD. Reference counted; keeps its device alive.
class IDirect3DQuery9 {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual D3DQUERYTYPE GetType() = 0;
  // Bytes of the answer.
  virtual DWORD GetDataSize() = 0;
  // D3DISSUE_BEGIN starts counting (a query already counting starts again), D3DISSUE_END
  // stops it. D3DERR_INVALIDCALL for an end without a begin or for other flags.
  virtual HRESULT Issue(DWORD flags) = 0;
  // The answer of the last ended count into data (size: at least GetDataSize()) and D3D_OK;
  // S_FALSE, data untouched, while the counted draws are not done yet (D3DGETDATA_FLUSH also
  // sends the queued commands on, so that asking again eventually finds the answer).
  // D3DERR_INVALIDCALL while counting, before any end, or for a short buffer.
  virtual HRESULT GetData(void* data, DWORD size, DWORD flags) = 0;

 protected:
  virtual ~IDirect3DQuery9() = default;
};

// Programmable shaders are supplied by effects (platform/D3DX9Effect.h); the device only
// accepts "no vertex shader" (null) to return to the fixed-function pipeline.
class IDirect3DVertexShader9;
