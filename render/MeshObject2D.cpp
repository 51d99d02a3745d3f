#include "render/MeshObject2D.h"

#include "render/Texture.h"

CMeshObject2D::CMeshObject2D() : CRenderObject2D(std::string(), nullptr) { CreateQuad(); }

CMeshObject2D::CMeshObject2D(const std::string& effect) : CRenderObject2D(std::string(), nullptr) {
  CreateQuad();
  LoadEffect(effect, false);
}

CMeshObject2D::~CMeshObject2D() noexcept(false) = default;

void CMeshObject2D::Render() {
  SetWorldTransform();
  m_pQuad->Draw(m_pEffect, m_pTexture);
}

void CMeshObject2D::SetTexture(CTexture* texture) {
  CRenderObject2D::SetTexture(texture);
  UpdateTextureSize();
}

CTexture* CMeshObject2D::LoadTexture(const std::string& name, int flags) {
  CTexture* texture = CRenderObject2D::LoadTexture(name, flags);
  UpdateTextureSize();
  return texture;
}

void CMeshObject2D::SetSize(float w, float h) {
  const D3DXVECTOR2 size = m_pQuad->ResolveSize(w, h);
  CRenderObject2D::SetSize(size.x, size.y);
}

void CMeshObject2D::SetSizeV(const D3DXVECTOR2& s) { CRenderObject2D::SetSizeV(m_pQuad->ResolveSize(s.x, s.y)); }

void CMeshObject2D::SetWidth(float w) { CRenderObject2D::SetWidth(m_pQuad->ResolveWidth(w)); }

void CMeshObject2D::SetHeight(float h) { CRenderObject2D::SetHeight(m_pQuad->ResolveHeight(h)); }
