#pragma once
// The owner of the camera's collide object: a point that follows the camera's eye, with
// the previous position kept on every move like any figure of the world map.
#include "core/iCollideOwner.h"

namespace NCollisionDetection {

class CameraPositionObject : public iCollideOwner {
 public:
  // Moves to the camera's eye (the manager's camera); stays put without a camera.
  void Update();

  D3DXVECTOR3 GetCollidePosition() override { return m_vPosition; }
  D3DXVECTOR3 GetCollidePreviousPosition() override { return m_vPrevious; }
  void SetCollidePosition(const D3DXVECTOR3& position) override {
    m_vPrevious = m_vPosition;
    m_vPosition = position;
    m_bTransformDirty = true;
  }
  float GetCollideRadius() override { return 0.0f; }
  float GetCollideHeight() override { return 0.0f; }
  void CollideUpdateNow() override { m_bTransformDirty = false; }

  bool IsTransformDirty() const { return m_bTransformDirty; }

 private:
  D3DXVECTOR3 m_vPosition{0, 0, 0};
  D3DXVECTOR3 m_vPrevious{0, 0, 0};
  bool m_bTransformDirty = false;
};

}  // namespace NCollisionDetection
