#pragma once
// The flight path of an arrow: a flat parabola from a start to an end point in the vertical
// plane through both, flown at a constant speed along the straight line between them. Its
// middle lies (d/2)^2 x heightFactor / 50000 above that line (d the distance), so a short
// shot flies almost straight and a long one arcs.
#include "platform/D3DX9Math.h"

class ArrowArc {
 public:
  // The divisor of the rise: rise = (d/2)^2 x height factor / RISE_DIVISOR.
  static constexpr float RISE_DIVISOR = 50000.0f;

  // A zero arc: start = end = origin, speed 0, height factor 1.
  ArrowArc();

  // From start to end at speed units per millisecond.
  void Build(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float speed, float heightFactor);

  // The point t ms after the start; t = GetDuration() gives the end.
  D3DXVECTOR3 PointAt(float timeMs) const;
  // Length / speed in ms; 0 for a zero speed or a non-finite result.
  float GetDuration() const;
  // How far the middle of the arc lies off the straight line.
  float GetRise() const;

  float GetHeightFactor() const { return m_fHeightFactor; }
  const D3DXVECTOR3& GetStart() const { return m_vStart; }
  const D3DXVECTOR3& GetEnd() const { return m_vEnd; }
  float GetSpeed() const { return m_fSpeed; }
  float GetLength() const { return m_fLength; }
  const D3DXMATRIX& GetMatrix() const { return m_mArc; }

 private:
  float m_fHeightFactor = 1.0f;
  D3DXVECTOR3 m_vStart{0, 0, 0};
  D3DXVECTOR3 m_vEnd{0, 0, 0};
  float m_fSpeed = 0.0f;
  float m_fLength = 0.0f;
  D3DXMATRIX m_mArc;
};
