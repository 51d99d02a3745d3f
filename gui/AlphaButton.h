#pragma once
// The button of the screens built from interface data: an alpha control whose picture is
// the 2D quad with its texture, drawn by itself.
#include "gui/AlphaControl.h"

class CAlphaButton : public CAlphaControl {
 public:
  CAlphaButton(CCallBackObject* owner, const std::string& textureName, const std::string& effectName)
      : CAlphaControl(owner, textureName, effectName) {}
};
