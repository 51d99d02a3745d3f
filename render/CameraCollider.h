#pragma once
// The orbit camera as the collision manager pulls it in: the eye, the orbit (target,
// rotation, distance) and the collide zoom of the flight controller that takes the camera
// back out once the way to the hero is free. The camera owns it and hands it to the
// manager when the world level asks for the camera's collider.
#include "core/iCollisionCamera.h"

class CCamera;
class CameraInterpolator;

class CCameraCollider : public iCollisionCamera {
 public:
  explicit CCameraCollider(CCamera* camera) : m_pCamera(camera) {}

  D3DXVECTOR3 GetEye() override;
  D3DXVECTOR3 GetTarget() override;
  D3DXVECTOR3 GetRotation() override;
  float GetDistance() override;
  float GetZoomDistance() override;
  void SetTarget(const D3DXVECTOR3& target) override;
  void SetRotation(const D3DXVECTOR3& rotation) override;
  void SetDistance(float distance) override;
  void Recalculate() override;

  // Without a flight controller nothing zooms: no zoom runs and none starts.
  bool IsCollideRunning() override;
  void StopCollide() override;
  void CollideZoom(float distance, float from, float steps) override;
  float GetLastCollideStep() override;

 private:
  static CameraInterpolator* Flights();

  CCamera* m_pCamera;
};
