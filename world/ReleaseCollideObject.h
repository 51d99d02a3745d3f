#pragma once
// Frees a world figure's collide object. The collision manager owns every collide object:
// once it has cleared (or gone), the figure's object no longer exists and is not the
// figure's to delete. A live one leaves its manager (when that is still the current one)
// and is deleted. The pointer is null afterwards.
namespace NCollisionDetection {
class CollideObject;
class CollisionManager;
}  // namespace NCollisionDetection

void ReleaseCollideObject(NCollisionDetection::CollideObject*& object, NCollisionDetection::CollisionManager* manager);
