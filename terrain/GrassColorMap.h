#pragma once
// The tint of the node grass: a picture stretched over a width x depth rectangle centred on
// the world origin (top row at z = depth / 2), sampled bilinearly between pixel centres.
#include <string>

#include "core/GameBitmap.h"

class GrassColorMap {
 public:
  struct SColor {
    float r, g, b, a;
  };

  // Width or depth not above 0 raises CGameException ("Width must be positive", "Height
  // must be positive"); a picture that does not load raises as CGameBitmap does.
  void Init(const std::string& name, float width, float depth);
  // The colour at (x, z), clamped to the rectangle; alpha is 1. Raises "GrassColorMap is
  // not initialized" before Init.
  SColor Sample(float x, float z) const;
  bool IsInitialized() const { return m_bInitialized; }

 private:
  float m_fWidth = 0.0f;
  float m_fDepth = 0.0f;
  CGameBitmap _ColorMap;
  bool m_bInitialized = false;
};
