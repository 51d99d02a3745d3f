#pragma once
// A textured picture on the screen in pixels (its size also kept in 800 x 600 units): the
// unit quad placed and sized by the 2D transform, showing the object's texture through its
// effect, drawn only while visible. A size of 0 stands for the texture's own size. The
// common base of the interface's pictures, buttons and the cursor.
#include <memory>
#include <string>

#include "render/RenderObject2DRes.h"
#include "render/UnitQuad.h"

class CMeshObject2DRes : public CRenderObject2DRes {
 public:
  CMeshObject2DRes();
  // Also loads the shared effect of the name.
  explicit CMeshObject2DRes(const std::string& effect);
  ~CMeshObject2DRes() noexcept(false) override;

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
  void CreateQuad() { m_pQuad = std::make_unique<CUnitQuad>("MeshObject2DRes", 46, 51); }
};
