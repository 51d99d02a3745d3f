#pragma once
// A control that is a textured rectangle on the virtual 800 x 600 screen, hit by its bounds
// (both edges included) while it is visible. CAlphaControlManager sends its events.
#include <string>

#include "gui/Controls.h"
#include "render/MeshObject2D.h"

class CAlphaControl : public CControls, public CMeshObject2D {
 public:
  // Loads the texture (kept at full size) and the effect.
  CAlphaControl(CCallBackObject* owner, const std::string& textureName, const std::string& effectName);

  // The point (800 x 600 units) lies within the rectangle, edges included; never while hidden.
  bool HitTest(float x, float y);
};
