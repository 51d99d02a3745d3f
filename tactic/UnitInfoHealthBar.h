#pragma once
// The health bar of the unit info panel: a picture cut on its right to the fraction of
// health left. Both the bar's width and the horizontal texture coordinate of its right-hand
// corners are scaled, so the picture is cut rather than squeezed.
#include <string>

#include "render/MeshObject2DRes.h"

namespace NUnitInfoWindow {

class CHealthBar : public CMeshObject2DRes {
 public:
  // The effect and the picture; the full width is the given width (0: the picture's).
  CHealthBar(const std::string& effect, const std::string& texture, float w, float h);
  ~CHealthBar() noexcept(false) override;

  // The fraction is clamped to [0, 1]; NaN shows an empty bar.
  void SetFraction(float fraction);
  // live / full; a full health of 0 (or less) shows an empty bar.
  void SetHealth(int live, int full);

  float GetFraction() const { return m_fFraction; }
  float GetFullWidth() const { return m_fFullWidth; }

 private:
  float m_fFullWidth = 0.0f;
  float m_fFraction = 1.0f;
};

}  // namespace NUnitInfoWindow
