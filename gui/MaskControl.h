#pragma once
// A control of a mask screen: CMaskControlsManager sends it its events while the cursor is
// over the mask pixels that hold its number.
#include "gui/Controls.h"

class CTexture;

class CMaskControl : public CControls {
 public:
  explicit CMaskControl(CCallBackObject* owner = nullptr) : CControls(owner) {}

 protected:
  // Starts the texture's frames again at the first one (nothing without a texture).
  static void RestartAnimation(CTexture* texture);
};
