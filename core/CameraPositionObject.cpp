/*
 * Copies the eye of the collision manager's camera into this object's position, which also saves
 * the old position as the previous one.
 */
#include "core/CameraPositionObject.h"

#include "core/CollisionManager.h"
#include "core/iCollisionCamera.h"

namespace NCollisionDetection {

void CameraPositionObject::Update() {
  CollisionManager* manager = CollisionManager::m_instance;
  if (manager == nullptr || manager->GetCamera() == nullptr) return;
  SetCollidePosition(manager->GetCamera()->GetEye());
}

}  // namespace NCollisionDetection
