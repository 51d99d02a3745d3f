#pragma once
// The unit square of the 2D pictures: four vertices (position, one texture coordinate pair)
// in a small managed vertex buffer, drawn as a two-triangle strip through an effect. The
// picture's placement and size go through the world matrix alone, so the buffer is written
// once. Also remembers the size of the texture shown, which a size of 0 stands for.
#include "platform/D3D9Device.h"
#include "platform/D3DX9Math.h"

class CEffect;
class CTexture;

class CUnitQuad {
 public:
  static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_TEX1;  // 258
  static constexpr UINT STRIDE = 20;

  // Creates and fills the buffer. The source name and the two lines tell the device check
  // and the exception (CGameException "Ошибка при создании VertexBuffer") which picture
  // class failed; without a device the creation fails the same way.
  CUnitQuad(const char* source, int checkLine, int throwLine);
  ~CUnitQuad();
  CUnitQuad(const CUnitQuad&) = delete;
  CUnitQuad& operator=(const CUnitQuad&) = delete;

  // The size of the texture's current frame; no texture (or no frame) is 0 x 0.
  void UpdateTextureSize(CTexture* texture);
  // A width of 0 stands for the texture's size (both sides), likewise for one side.
  D3DXVECTOR2 ResolveSize(float w, float h) const;
  float ResolveWidth(float w) const { return w == 0.0f ? m_fTextureWidth : w; }
  float ResolveHeight(float h) const { return h == 0.0f ? m_fTextureHeight : h; }

  // With the world transform already on the device: the vertex format and the quad on
  // stream 0, the texture (when there is one) on stage 0, then one strip per effect pass.
  // Without an effect nothing is drawn.
  void Draw(CEffect* effect, CTexture* texture);

  DWORD m_dwFVF = FVF;
  IDirect3DVertexBuffer9* m_pVertexBuffer = nullptr;
  float m_fTextureWidth = 0.0f;
  float m_fTextureHeight = 0.0f;
};
