#pragma once
// The interface of objects that the water draws again in its reflection.
class CReflectionKey;

class CReflRenderObject {
 public:
  virtual ~CReflRenderObject() noexcept(false) = default;
  // Draws the object for the reflection pass.
  virtual void RenderReflection() = 0;
  // Adds to the key what the object's mirrored picture depends on beyond the camera, the
  // lights, the fog and the time of day (those the water adds itself); false when the object
  // cannot tell (an animated figure), and the water then draws its reflection every frame.
  virtual bool AddReflectionKey(CReflectionKey& /*key*/) { return false; }
};
