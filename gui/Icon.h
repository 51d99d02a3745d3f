#pragma once
// A screen icon of the world map: an alpha control with the effect "icons" that grows by a
// quarter about its centre while the cursor is over it, and can blink, that is show another
// texture until it is told to stop.
#include <string>

#include "gui/AlphaControl.h"

class CIcon : public CAlphaControl {
 public:
  static constexpr float HOVER_SCALE = 1.25f;

  CIcon(CCallBackObject* owner, const std::string& textureName);

  // Grows, then the enter event. Leave shrinks by the same factor, then the leave event.
  void OnEnter() override;
  void OnLeave() override;
  // Shows that texture; an icon already blinking keeps its blink texture.
  void Blink(const std::string& textureName);
  // Shows the icon's own texture again; nothing when not blinking.
  void Unblink();
  bool IsBlinking() const { return m_bBlinking; }

  std::string m_sTexture;
  bool m_bBlinking = false;
};
