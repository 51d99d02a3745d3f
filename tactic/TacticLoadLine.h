#pragma once
// The progress strip of the battle's loading picture (effect "TacticalLoadLine"): its
// texture holds 16 horizontal bands and the strip shows band number "progress". The
// effect's parameters "fX", "fY", "fWidth", "fHeight" place the strip and "fXB", "fYB",
// "fWidthB", "fHeightB" its background, in screen units; pass 1 draws the background,
// pass 0 the strip.
#include "render/MeshObject2D.h"

class CTacticLoadLine : public CMeshObject2D {
 public:
  static constexpr int BANDS = 16;

  CTacticLoadLine();
  ~CTacticLoadLine() noexcept(false) override;

  void Render() override;
  void Advance(int n) { m_nProgress += n; }
  // The texture transform that shows band number "progress" of the strip.
  D3DXMATRIX ShiftMatrix() const;

  int m_nBands = BANDS;
  int m_nProgress = 0;
  float m_fX = 0.0f;
  float m_fY = 0.0f;
  float m_fWidth = 0.0f;
  float m_fHeight = 0.0f;
  float m_fXB = 0.0f;
  float m_fYB = 0.0f;
  float m_fWidthB = 0.0f;
  float m_fHeightB = 0.0f;
};
