#pragma once
// The floating number of the battle: a self-drawn centred text that rises at SpeedUp
// pixels per second and fades from full opacity to none in TimeLife seconds, then deletes
// itself. Its font, size, colours and speeds come from the Lua table "HealthUpper" (Font,
// Size, ColorDeath, ColorNormal, SpeedUp, TimeLife); a missing key keeps the value the number
// starts with (size 28, "fCenturyGothic", "colorYellow.tga"; no rise; gone at once without a
// positive life). Whoever makes one puts it into a collector, which gives it its updates.
#include <string>

#include "render/RenderString.h"

class HealthUpper : public CRenderString {
 public:
  // died: the unit died (its colour is ColorDeath unless the number is a healing).
  HealthUpper(float x, float y, const std::string& text, bool died, bool healing);
  ~HealthUpper() noexcept(false) override;

  void Update(float elapsedMs) override;

  float m_fSpeedUp = 0.0f;
  float m_fTimeLife = 0.0f;
};
