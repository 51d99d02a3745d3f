#include "render/MeshObject2DRes.h"

#include "render/Texture.h"

CMeshObject2DRes::CMeshObject2DRes() { CreateQuad(); }

CMeshObject2DRes::CMeshObject2DRes(const std::string& effect) {
  CreateQuad();
  LoadEffect(effect, false);
}

CMeshObject2DRes::~CMeshObject2DRes() noexcept(false) = default;

void CMeshObject2DRes::Render() {
  if (!m_bVisible) return;
  SetWorldTransform();
  m_pQuad->Draw(m_pEffect, m_pTexture);
}

void CMeshObject2DRes::SetTexture(CTexture* texture) {
  CRenderObject2DRes::SetTexture(texture);
  UpdateTextureSize();
}

CTexture* CMeshObject2DRes::LoadTexture(const std::string& name, int flags) {
  CTexture* texture = CRenderObject2DRes::LoadTexture(name, flags);
  UpdateTextureSize();
  return texture;
}

// The base operations mark the size dirty and keep the 800 x 600 size of the axes they change.
void CMeshObject2DRes::SetSize(float w, float h) {
  const D3DXVECTOR2 size = m_pQuad->ResolveSize(w, h);
  CRenderObject2DRes::SetSize(size.x, size.y);
}

void CMeshObject2DRes::SetSizeV(const D3DXVECTOR2& s) { CRenderObject2DRes::SetSizeV(m_pQuad->ResolveSize(s.x, s.y)); }

void CMeshObject2DRes::SetWidth(float w) { CRenderObject2DRes::SetWidth(m_pQuad->ResolveWidth(w)); }

void CMeshObject2DRes::SetHeight(float h) { CRenderObject2DRes::SetHeight(m_pQuad->ResolveHeight(h)); }
