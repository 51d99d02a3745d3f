#include "tactic/ArrowArc.h"

#include <cmath>

ArrowArc::ArrowArc() { D3DXMatrixIdentity(&m_mArc); }

void ArrowArc::Build(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float speed, float heightFactor) {
  m_vStart = start;
  m_vEnd = end;
  m_fSpeed = speed;
  m_fHeightFactor = heightFactor;
  const D3DXVECTOR3 delta = end - start;
  m_fLength = D3DXVec3Length(&delta);
  const float horizontal = std::sqrt(delta.x * delta.x + delta.z * delta.z);

  // The local parabola y = -u^2 f / 50000 over u in [-d/2, d/2] is lifted so that its ends
  // lie on the local x axis, pitched up to the line's slope, turned to its heading and moved
  // so that its first end is the start.
  D3DXMATRIX lift;
  D3DXMATRIX pitch;
  D3DXMATRIX heading;
  D3DXMatrixTranslation(&lift, 0.0f, GetRise(), 0.0f);
  D3DXMatrixRotationZ(&pitch, std::atan2(delta.y, horizontal));
  D3DXMatrixRotationY(&heading, std::atan2(-delta.z, delta.x));
  D3DXMATRIX turn = lift * pitch * heading;
  const D3DXVECTOR3 firstEnd(-m_fLength / 2.0f, -GetRise(), 0.0f);
  D3DXVECTOR3 placed;
  D3DXVec3TransformCoord(&placed, &firstEnd, &turn);
  D3DXMATRIX move;
  D3DXMatrixTranslation(&move, start.x - placed.x, start.y - placed.y, start.z - placed.z);
  m_mArc = turn * move;
}

D3DXVECTOR3 ArrowArc::PointAt(float timeMs) const {
  const float u = m_fSpeed * timeMs - m_fLength / 2.0f;
  const D3DXVECTOR3 local(u, -u * u * m_fHeightFactor / RISE_DIVISOR, 0.0f);
  D3DXVECTOR3 point;
  D3DXVec3TransformCoord(&point, &local, &m_mArc);
  return point;
}

float ArrowArc::GetDuration() const {
  if (m_fSpeed == 0.0f) return 0.0f;
  const float duration = m_fLength / m_fSpeed;
  return std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
}

float ArrowArc::GetRise() const {
  const float half = m_fLength / 2.0f;
  return half * half * m_fHeightFactor / RISE_DIVISOR;
}
