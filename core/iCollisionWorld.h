#pragma once
// The world map's state that gates the collision manager: the editor switches collision
// off, and the camera is only pushed while the world level is the scene on screen, no
// conversation runs and the level is not suspended behind another scene. The world level
// implements it and hands it to the manager (CollisionManager::SetWorld).
class iCollisionWorld {
 public:
  virtual ~iCollisionWorld() = default;

  virtual bool IsEditorEnabled() = 0;
  // The world level is the engine's current scene.
  virtual bool IsWorldCurrent() = 0;
  // The conversation object's talking flag.
  virtual bool IsTalking() = 0;
  // The world level handed the screen to a battle or another scene.
  virtual bool IsSuspended() = 0;
};
