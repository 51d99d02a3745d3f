#pragma once
// A box around a 3D object, held by the object as its counted companion: eight corners in
// the object's own space, corner 0 at the minimum and corner 7 at the maximum of every
// axis. The editor's drawable box implements it; distance transparency measures from it.
#include "platform/D3DX9Math.h"

class iObjectBox {
 public:
  static constexpr int CORNER_COUNT = 8;

  virtual ~iObjectBox() noexcept(false) = default;  // as the render objects that implement it
  // CORNER_COUNT corners in the owner's local space.
  virtual const D3DXVECTOR3* GetLocalCorners() const = 0;
};
