#pragma once
// The checkered backdrop: a screen-sized picture drawn with the effect "Checkers", which
// repeats the effect's small texture over the whole screen. Shown on its own while nothing
// else can be drawn, and over scenes drawn again after a device reset.
#include "render/MeshObject2DRes.h"

class CCheckers : public CMeshObject2DRes {
 public:
  // The screen's size in pixels, the transform built at once.
  CCheckers();
  ~CCheckers() noexcept(false) override;

  // "mScale" := scaling (screen width / 4, screen height / 4, 1), then the quad.
  void Render() override;
  // The backdrop as a scene of its own: BeginScene, Render, EndScene.
  void RenderFrame();
};
