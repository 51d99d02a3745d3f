#pragma once
// What a collide object needs from the object it belongs to (a figure or an obstacle of
// the world map). The render layer's 3D objects implement it; core only sees this.
#include "platform/D3DX9Math.h"

class iCollideOwner {
 public:
  virtual D3DXVECTOR3 GetCollidePosition() = 0;
  // The position the owner had before its last move.
  virtual D3DXVECTOR3 GetCollidePreviousPosition() = 0;
  // Moves the owner: the current position becomes the previous one and the transform is
  // marked to be rebuilt.
  virtual void SetCollidePosition(const D3DXVECTOR3& position) = 0;
  virtual float GetCollideRadius() = 0;
  virtual float GetCollideHeight() = 0;
  // Rebuilds the owner's transform at once after a collision correction.
  virtual void CollideUpdateNow() = 0;

 protected:
  // Owners are never deleted through this interface (the render objects' own destructors
  // may throw, which a virtual destructor here would forbid).
  ~iCollideOwner() = default;
};
