#pragma once
// The base of a selection mark drawn by a particle system. Nothing derives from it yet; a
// mark implements Render.
#include "render/RenderObject.h"

class ParSysSelection : public CRenderObject {
 public:
  void Render() override = 0;
};
