/*
 * Frees a collide object after looking its address up in the list of live ones.
 */
#include "world/ReleaseCollideObject.h"

#include <algorithm>
#include <list>

#include "core/CollideObject.h"
#include "core/CollisionManager.h"

void ReleaseCollideObject(NCollisionDetection::CollideObject*& object, NCollisionDetection::CollisionManager* manager) {
  const std::list<NCollisionDetection::CollideObject*>& alive = NCollisionDetection::CollideObject::AllObjects();
  // The search compares addresses only, so a pointer whose object the manager already deleted is
  // not dereferenced.
  if (object != nullptr && std::find(alive.begin(), alive.end(), object) != alive.end()) {
    if (NCollisionDetection::CollisionManager::m_instance == manager && manager != nullptr) manager->RemoveObject(object);
    delete object;
  }
  object = nullptr;
}
