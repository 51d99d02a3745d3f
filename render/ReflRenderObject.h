#pragma once
// The interface of objects that the water draws again in its reflection.
class CReflRenderObject {
 public:
  virtual ~CReflRenderObject() noexcept(false) = default;
  // Draws the object for the reflection pass.
  virtual void RenderReflection() = 0;
};
