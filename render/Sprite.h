#pragma once
// A rectangle given in screen pixels (pre-transformed vertices), drawn with the shared
// effect "Movie" and one texture: the video player shows its frames through it. Bind puts
// its buffer and texture on the device; Draw draws only while bound.
#include "platform/D3D9Device.h"

class CEffect;

class CSprite {
 public:
  static constexpr DWORD FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 324
  static constexpr UINT STRIDE = 28;

  // The buffer (white vertices, the rectangle 0, 0, 100, 100) and the effect. Throws
  // CGameException when the buffer cannot be made.
  explicit CSprite(IDirect3DDevice9* device);
  // Release.
  ~CSprite();
  CSprite(const CSprite&) = delete;
  CSprite& operator=(const CSprite&) = delete;

  // Two triangles over (x, y) to (x + w, y + h), the texture stretched over them.
  void SetRect(float x, float y, float w, float h);
  // Kept; put on stage 0 at once when bound.
  void SetTexture(IDirect3DBaseTexture9* texture);
  void Bind();
  void Unbind() { m_bBound = false; }
  // One list of two triangles per pass of the effect, while bound.
  void Draw();
  // Gives back the buffer and the effect (a second call does nothing).
  void Release();

  bool IsBound() const { return m_bBound; }

  DWORD m_dwFVF = FVF;
  IDirect3DDevice9* m_pDevice = nullptr;
  IDirect3DVertexBuffer9* m_pVertexBuffer = nullptr;
  IDirect3DBaseTexture9* m_pTexture = nullptr;
  bool m_bBound = false;
  CEffect* m_pEffect = nullptr;
};
