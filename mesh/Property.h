#pragma once
// One tunable value of a particle system with its own accessors. Reading goes through the
// getter and writing through the setter, so the setter's rule (absolute value, clamping,
// unit change, normalisation) is part of what a value means; the loader and the editor use
// the same functions. The accessor kinds every particle system binds are below.
#include <algorithm>
#include <cmath>

#include "platform/D3DX9Math.h"

namespace NParticleSystem {

class CParticleSystem;

template <class T>
class CProperty {
 public:
  // The getter may refresh the value before answering (the live counts do).
  using Getter = T (*)(CParticleSystem* owner, T& value);
  using Setter = void (*)(CParticleSystem* owner, T& destination, const T& source);

  void Bind(CParticleSystem* owner, Getter getter, Setter setter, const T& value) {
    m_pOwner = owner;
    m_pfnGet = getter;
    m_pfnSet = setter;
    m_Value = value;
  }
  T Get() { return m_pfnGet != nullptr ? m_pfnGet(m_pOwner, m_Value) : m_Value; }
  void Set(const T& value) {
    if (m_pfnSet != nullptr)
      m_pfnSet(m_pOwner, m_Value, value);
    else
      m_Value = value;
  }

  T m_Value{};
  Getter m_pfnGet = nullptr;
  Setter m_pfnSet = nullptr;
  CParticleSystem* m_pOwner = nullptr;
};

// Plain: the value as it is, the source copied.
template <class T>
T GetPlain(CParticleSystem* /*owner*/, T& value) {
  return value;
}
template <class T>
void SetPlain(CParticleSystem* /*owner*/, T& destination, const T& source) {
  destination = source;
}
// Read-only: the setter does nothing.
template <class T>
void SetReadOnly(CParticleSystem* /*owner*/, T& /*destination*/, const T& /*source*/) {}

// Absolute: the absolute value of the source.
inline void SetAbsolute(CParticleSystem* /*owner*/, float& destination, const float& source) {
  destination = std::fabs(source);
}
// Unit fraction: the absolute value, at most 1.
inline void SetUnitFraction(CParticleSystem* /*owner*/, float& destination, const float& source) {
  destination = std::min(std::fabs(source), 1.0f);
}
// Angle: kept in thousandths of a radian, read and written in degrees.
inline float GetAngle(CParticleSystem* /*owner*/, float& value) { return value * 57.295776f / 1000.0f; }
inline void SetAngle(CParticleSystem* /*owner*/, float& destination, const float& source) {
  destination = std::fabs(source) * 0.017453292f * 1000.0f;
}
// Direction: the vector copied, then normalised.
inline void SetDirection(CParticleSystem* /*owner*/, D3DXVECTOR3& destination, const D3DXVECTOR3& source) {
  destination = source;
  D3DXVec3Normalize(&destination, &destination);
}

}  // namespace NParticleSystem
