#pragma once
// A textured picture on the virtual 800 x 600 screen: the unit quad placed and sized by the
// 2D transform, showing the object's texture through its effect. A size of 0 stands for the
// texture's own size.
#include <memory>
#include <string>

#include "render/RenderObject2D.h"
#include "render/UnitQuad.h"

class CMeshObject2D : public CRenderObject2D {
 public:
  CMeshObject2D();
  // Also loads the shared effect of the name.
  explicit CMeshObject2D(const std::string& effect);
  ~CMeshObject2D() noexcept(false) override;

  void Render() override;
  // The base operations, then the texture size of the new texture.
  void SetTexture(CTexture* texture) override;
  CTexture* LoadTexture(const std::string& name, int flags) override;

  // w = 0: the texture's size; SetSizeV looks at x alone.
  void SetSize(float w, float h) override;
  void SetSizeV(const D3DXVECTOR2& s) override;
  // 0: the texture's width / height.
  void SetWidth(float w) override;
  void SetHeight(float h) override;

  void UpdateTextureSize() { m_pQuad->UpdateTextureSize(m_pTexture); }
  float GetTextureWidth() const { return m_pQuad->m_fTextureWidth; }
  float GetTextureHeight() const { return m_pQuad->m_fTextureHeight; }

  std::unique_ptr<CUnitQuad> m_pQuad;

 private:
  void CreateQuad() { m_pQuad = std::make_unique<CUnitQuad>("MeshObject2D", 41, 46); }
};
