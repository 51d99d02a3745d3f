#pragma once
// Culling by an own copy of the view volume, taken from the device's view and projection
// transforms and made a little larger: 30 units beyond the left side, 10 below the bottom
// and 10 beyond the far plane, which is not tested at all (terrain is never cut at the far
// plane).
#include "render/Culling.h"
#include "render/Frustum.h"

class CFrustumCulling : public CCulling {
 public:
  // The box rule on the right, left, bottom, top and near planes.
  bool IsVisible(const D3DXVECTOR3 corners[8], unsigned short boxIndex) const override;
  // Rebuilds the planes from the device; the eye is not needed.
  void Update(const D3DXVECTOR3& eye) override;
  // There is no file to read.
  bool Load(std::string name) override;

  // M = view * projection from the device, the planes of CFrustum, then widened. Without a
  // device the planes stay as they were.
  void BuildFromDevice();
  // Strictly inside all six planes.
  bool IsPointVisible(float x, float y, float z) const;

  const D3DXPLANE& GetPlane(int i) const { return m_Planes[i]; }

 private:
  D3DXPLANE m_Planes[CFrustum::FP_COUNT] = {};
};
