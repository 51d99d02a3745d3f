#pragma once
// The orbit camera and its flight controller as the collision manager sees them: the
// camera is pulled closer to its target until its collide object is clear of obstacles,
// and the zoom flight that brings it back out afterwards. The render layer implements it
// and hands it to the manager (CollisionManager::SetCamera).
#include "platform/D3DX9Math.h"

class iCollisionCamera {
 public:
  virtual ~iCollisionCamera() = default;

  virtual D3DXVECTOR3 GetEye() = 0;
  virtual D3DXVECTOR3 GetTarget() = 0;
  virtual D3DXVECTOR3 GetRotation() = 0;
  virtual float GetDistance() = 0;
  virtual float GetZoomDistance() = 0;
  // Target, rotation and distance of the orbit; each marks the orbit changed.
  virtual void SetTarget(const D3DXVECTOR3& target) = 0;
  virtual void SetRotation(const D3DXVECTOR3& rotation) = 0;
  virtual void SetDistance(float distance) = 0;
  // Rebuilds the view (and the eye) from the orbit at once.
  virtual void Recalculate() = 0;

  // The flight controller's collide zoom.
  virtual bool IsCollideRunning() = 0;
  virtual void StopCollide() = 0;
  virtual void CollideZoom(float distance, float from, float steps) = 0;
  virtual float GetLastCollideStep() = 0;
};
