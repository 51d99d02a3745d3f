#pragma once
// The box a scripted map object casts its shadow with: a square of half side h around
// (x, z) whose bottom and top follow the terrain under it. It has no owner: its world
// corners are its own corners.
#include "render/DrawableBBox.h"

class ObjectShadowBox : public DrawableBBox {
 public:
  // y is not used: the heights come from the terrain.
  ObjectShadowBox(float x, float y, float z, float h);
  ~ObjectShadowBox() noexcept(false) override = default;

  // Placeholders while a sample lies outside the map.
  static constexpr float NO_BOTTOM = 100000.0f;
};
