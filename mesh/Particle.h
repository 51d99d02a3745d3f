#pragma once
// One particle: its trajectory since its last (re)birth, its fades, size and sub-texture
// frame, all advanced from the system time by Update. A particle lives out its lifetime and
// then waits, dead, in its system's list for reuse.
#include "platform/D3DX9Math.h"

namespace NParticleSystem {

class CParticle {
 public:
  // What a newborn particle starts with.
  struct ST_BIRTH {
    D3DXVECTOR3 m_vPosition{0, 0, 0};
    D3DXVECTOR3 m_vVelocity{0, 0, 0};
    D3DXVECTOR3 m_vAcceleration{0, 0, 0};
    D3DXCOLOR m_BaseColour{1, 1, 1, 1};
    float m_fLifeTime = 0.0f;
    float m_fColourFadeOut = 0.0f;
    float m_fAlphaFadeOut = 0.0f;
    float m_fColourFadeIn = 0.0f;
    float m_fAlphaFadeIn = 0.0f;
    float m_fStartSize = 0.0f;
    float m_fEndSize = 0.0f;
    float m_fRotation = 0.0f;
    unsigned short m_nSubTextures = 1;
  };

  CParticle() = default;
  virtual ~CParticle() = default;

  // A new life at the system time t, then one Update at age 0.
  void Init(const ST_BIRTH& birth, float t);
  // The state at system time t; a particle whose age reaches its lifetime dies and keeps
  // the rest of its state.
  void Update(float t);
  // A new life from where the particle is, in the direction its start velocity now has.
  void Rebirth(float t);

  D3DXVECTOR3 m_vPosition{0, 0, 0};
  D3DXVECTOR3 m_vVelocity{0, 0, 0};
  D3DXVECTOR3 m_vAcceleration{0, 0, 0};
  D3DXCOLOR m_Colour{0, 0, 0, 0};
  bool m_bAlive = false;
  float m_fLifeTime = 0.0f;
  float m_fInvLifeTime = 0.0f;
  float m_fDisperseTime = 0.0f;  // seconds of system time; 0 = none pending
  float m_fColourFadeOut = 0.0f;
  float m_fAlphaFadeOut = 0.0f;
  float m_fColourFadeIn = 0.0f;
  float m_fAlphaFadeIn = 0.0f;
  float m_fInvColourFadeOut = 0.0f;
  float m_fInvAlphaFadeOut = 0.0f;
  float m_fInvColourFadeIn = 0.0f;
  float m_fInvAlphaFadeIn = 0.0f;
  unsigned short m_nFrame = 0;
  float m_fStartSize = 0.0f;
  float m_fEndSize = 0.0f;
  float m_fSize = 0.0f;
  float m_fRotation = 0.0f;  // radians
  D3DXVECTOR3 m_vViewPosition{0, 0, 0};
  float m_fColourFadeInFactor = 1.0f;
  float m_fAlphaFadeInFactor = 1.0f;
  float m_fFrameDuration = 0.0f;
  float m_fInvFrameDuration = 0.0f;
  D3DXVECTOR3 m_vStartPosition{0, 0, 0};
  D3DXVECTOR3 m_vStartVelocity{0, 0, 0};
  D3DXVECTOR3 m_vStartAcceleration{0, 0, 0};
  float m_fBirthTime = 0.0f;
  D3DXCOLOR m_BaseColour{1, 1, 1, 1};
};

}  // namespace NParticleSystem
