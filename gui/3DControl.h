#pragma once
// An object of the 3D world that reacts to the mouse: the 3D controls manager picks, each
// frame, the nearest active control hit by the ray through the cursor and sends it enter,
// leave and click (CControls). Implementers give the world position and a ray test, and
// usually chain their event handlers to these.
#include "gui/Controls.h"
#include "platform/D3DX9Math.h"

class C3DControl : public CControls {
 public:
  explicit C3DControl(CCallBackObject* owner = nullptr) : CControls(owner) {}

  // The control's world position: the picking order is its distance from the camera's eye.
  virtual D3DXVECTOR3 GetPosition() = 0;
  // Whether the control takes part in picking now.
  virtual bool IsActive() { return true; }
  // Whether the ray (world origin and direction, not normalised) hits the control.
  virtual bool HitTest(const D3DXVECTOR3& /*origin*/, const D3DXVECTOR3& /*direction*/) { return false; }
};
