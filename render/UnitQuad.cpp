/*
 * Builds one static quad on the device and draws it with the effect and texture the caller passes.
 * The constructor either ends with a created buffer or throws. UpdateTextureSize stores the size
 * that the Resolve methods put in for 0, so it has to run before them.
 */
#include "render/UnitQuad.h"

#include <cstring>

#include "core/GameErrors.h"
#include "core/GameException.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureNode.h"

namespace {

struct ST_QUAD_VERTEX {
  float x, y, z, u, v;
};
// Draw gives the device STRIDE, so padding or a new field would misplace each vertex after the
// first.
static_assert(sizeof(ST_QUAD_VERTEX) == CUnitQuad::STRIDE);

// Strip order: bottom-left, top-left, bottom-right, top-right; v = 0 is the texture's top.
constexpr ST_QUAD_VERTEX QUAD[4] = {{0, 1, 0, 0, 1}, {0, 0, 0, 0, 0}, {1, 1, 0, 1, 1}, {1, 0, 0, 1, 0}};

}  // namespace

CUnitQuad::CUnitQuad(const char* source, int checkLine, int throwLine) {
  // Starts as a failure, so that a missing device reaches the throw below.
  HRESULT hr = D3DERR_INVALIDCALL;
  if (g_pD3DDevice != nullptr) {
    // Direct3D restores managed buffers after a device reset, so the quad needs no refill.
    hr = g_pD3DDevice->CreateVertexBuffer(sizeof(QUAD), D3DUSAGE_WRITEONLY, FVF, D3DPOOL_MANAGED, &m_pVertexBuffer,
                                          nullptr);
    CheckD3DResult(hr, source, checkLine);
  }
  if (FAILED(hr) || m_pVertexBuffer == nullptr) throw CGameException("Ошибка при создании VertexBuffer", source, throwLine);
  void* data = nullptr;
  if (SUCCEEDED(m_pVertexBuffer->Lock(0, 0, &data, 0)) && data != nullptr) {
    std::memcpy(data, QUAD, sizeof(QUAD));
    m_pVertexBuffer->Unlock();
  }
}

CUnitQuad::~CUnitQuad() {
  if (m_pVertexBuffer != nullptr) m_pVertexBuffer->Release();
}

void CUnitQuad::UpdateTextureSize(CTexture* texture) {
  CTextureNode* node = texture != nullptr ? texture->GetNode(static_cast<unsigned>(texture->GetCurrentFrame())) : nullptr;
  m_fTextureWidth = node != nullptr ? static_cast<float>(node->GetWidth()) : 0.0f;
  m_fTextureHeight = node != nullptr ? static_cast<float>(node->GetHeight()) : 0.0f;
}

D3DXVECTOR2 CUnitQuad::ResolveSize(float w, float h) const {
  // Only w is tested: (0, 50) gives the texture's size, while (50, 0) keeps a height of 0.
  return w == 0.0f ? D3DXVECTOR2(m_fTextureWidth, m_fTextureHeight) : D3DXVECTOR2(w, h);
}

void CUnitQuad::Draw(CEffect* effect, CTexture* texture) {
  if (effect == nullptr || g_pD3DDevice == nullptr) return;
  // Set here for every quad: whoever drew before may have left another format.
  g_pD3DDevice->SetFVF(m_dwFVF);
  g_pD3DDevice->SetStreamSource(0, m_pVertexBuffer, 0, STRIDE);
  // Without a texture, stage 0 is left as it was.
  if (texture != nullptr) g_pD3DDevice->SetTexture(0, texture->GetD3DBaseTexture());
  UINT passes = 0;
  effect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    effect->BeginPass(pass);
    g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    effect->EndPass();
  }
  effect->End();
}
