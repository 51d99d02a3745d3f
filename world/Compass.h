#pragma once
// The compass of the heads-up display: a dial that turns with the camera's yaw and a needle
// that trembles. Both are pictures of the effect "icons" described by the world level's
// icon list (WorldLevel.Icons entries 6 and 7: {texture, x, y, width, height} in 800 x 600
// units).
#include <memory>

#include "render/MeshObject2D.h"
#include "render/RenderObject.h"

class CCompass : public CRenderObject {
 public:
  static constexpr int DIAL_ENTRY = 6;
  static constexpr int NEEDLE_ENTRY = 7;
  // The needle's tremble: a new angle in [-1.5, 1.5] degrees every fixed step.
  static constexpr float TREMBLE_DEGREES = 1.5f;
  static constexpr float TREMBLE_SCALE = 100.0f;

  CCompass();
  ~CCompass() noexcept(false) override;

  void Update(float elapsedMs) override;
  void FixedUpdate() override;
  void Render() override;

  CMeshObject2D* GetDial() const { return m_pDial.get(); }
  CMeshObject2D* GetNeedle() const { return m_pNeedle.get(); }

 private:
  static std::unique_ptr<CMeshObject2D> MakePicture(int entry);

  std::unique_ptr<CMeshObject2D> m_pDial;
  std::unique_ptr<CMeshObject2D> m_pNeedle;
};
