#pragma once
// The battle's banners: an update-and-render list that owns them and, before every update,
// orders them by squared distance from the camera's eye, farthest first, so that they are
// drawn from the farthest to the nearest.
#include "platform/D3DX9Math.h"
#include "render/UpdateRenderList.h"

class StandardList : public UpdateRenderList {
 public:
  StandardList() = default;

  // The far-to-near order, then the objects' updates.
  void Update(float elapsedMs) override;
  // The far-to-near order by squared distance from the eye (objects that are not 3D render
  // objects count as at the eye and go last; equal distances keep their order).
  void SortFarToNear(const D3DXVECTOR3& eye);
};
