#pragma once
// A banner standing on a castle border: the looping model "StandardBorder" with the shared
// effect "Objects", its shadow, and a level of detail from the camera distance (none drawn
// beyond 800).
#include <memory>

#include "render/RenderObject3D.h"
#include "render/ShadowObject.h"

class CSimpleAnimation;
class CUnitShadow;

class CStandardBorder : public CRenderObject3D, public CShadowObject {
 public:
  CStandardBorder();
  ~CStandardBorder() noexcept(false) override;

  // The animation's step (it loops), the frustum test and the level of detail.
  void Update(float elapsedMs) override;
  void Render() override;
  // The base composition, then the world box.
  void ComposeWorld() override;
  void RenderShadow() override;

  bool IsVisible() const { return m_bVisible; }
  int GetLod() const { return m_nLod; }
  CSimpleAnimation* GetAnimation() const { return m_pAnimation.get(); }

 private:
  std::unique_ptr<CSimpleAnimation> m_pAnimation;
  std::unique_ptr<CUnitShadow> m_pShadow;
  bool m_bVisible = false;
  int m_nLod = 0;
  D3DXVECTOR3 m_vWorldBox[8]{};
  D3DXVECTOR3 m_vLocalBox[8]{};
};
