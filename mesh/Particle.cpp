/*
 * Derives a particle's motion, size and frame from its age and start values rather than from the
 * previous step. Init sets those values, and later times passed to Update must come from the same
 * clock.
 */
#include "mesh/Particle.h"

#include <cmath>

namespace NParticleSystem {

namespace {

// Zero maps to zero, so an unused fade window gives no infinite inverse.
float Inverse(float x) { return x != 0.0f ? 1.0f / x : 0.0f; }

}  // namespace

void CParticle::Init(const ST_BIRTH& birth, float t) {
  m_vStartPosition = birth.m_vPosition;
  m_vStartVelocity = birth.m_vVelocity;
  m_vStartAcceleration = birth.m_vAcceleration;
  m_vPosition = birth.m_vPosition;
  m_vVelocity = birth.m_vVelocity;
  m_vAcceleration = birth.m_vAcceleration;
  m_BaseColour = birth.m_BaseColour;
  m_fLifeTime = birth.m_fLifeTime;
  m_fInvLifeTime = Inverse(m_fLifeTime);
  m_fColourFadeOut = birth.m_fColourFadeOut;
  m_fAlphaFadeOut = birth.m_fAlphaFadeOut;
  m_fColourFadeIn = birth.m_fColourFadeIn;
  m_fAlphaFadeIn = birth.m_fAlphaFadeIn;
  m_fInvColourFadeOut = Inverse(m_fColourFadeOut);
  m_fInvAlphaFadeOut = Inverse(m_fAlphaFadeOut);
  m_fInvColourFadeIn = Inverse(m_fColourFadeIn);
  m_fInvAlphaFadeIn = Inverse(m_fAlphaFadeIn);
  // The loader refuses a count of 0; one frame stands in for it here.
  m_fFrameDuration = m_fLifeTime / static_cast<float>(birth.m_nSubTextures != 0 ? birth.m_nSubTextures : 1);
  m_fInvFrameDuration = Inverse(m_fFrameDuration);
  m_fStartSize = birth.m_fStartSize;
  m_fEndSize = birth.m_fEndSize;
  m_fSize = m_fStartSize;
  m_fRotation = birth.m_fRotation;
  m_fBirthTime = t;
  m_bAlive = true;
  m_fDisperseTime = 0.0f;
  m_nFrame = 0;
  // A fade-in window of 0 never enters its branch in Update, so these factors must start at full
  // strength.
  m_fColourFadeInFactor = 1.0f;
  m_fAlphaFadeInFactor = 1.0f;
  // Fills in colour, size and frame for age 0; a lifetime of 0 already kills the particle here.
  Update(t);
}

void CParticle::Update(float t) {
  if (!m_bAlive) return;
  const float age = t - m_fBirthTime;
  if (age >= m_fLifeTime) {
    m_bAlive = false;
    return;
  }
  // Start velocity (2, 0, 0) and acceleration (0, -10, 0) at age 1 give an offset of (2, -5, 0).
  m_vPosition = m_vStartPosition + age * (m_vStartVelocity + age * m_vStartAcceleration / 2.0f);
  m_vVelocity = m_vStartVelocity + age * m_vStartAcceleration;

  // remaining > 0 here, so a fade window of 0 never takes the divided branch.
  const float remaining = m_fLifeTime - age;
  // With lifetime 5 and a window of 2, age 4 leaves 1 second and a factor of 0.5.
  const float f = m_fColourFadeOut >= remaining ? remaining / m_fColourFadeOut : 1.0f;
  const float g = remaining <= m_fAlphaFadeOut ? remaining / m_fAlphaFadeOut : 1.0f;
  // Fade-in advances only until fade-out begins; after that its factor holds its last value and
  // the fade-out scales it down from there.
  if (age < m_fColourFadeIn && f == 1.0f) m_fColourFadeInFactor = age / m_fColourFadeIn;
  if (age < m_fAlphaFadeIn && g == 1.0f) m_fAlphaFadeInFactor = age / m_fAlphaFadeIn;

  const float colour = m_fColourFadeInFactor * f;
  m_Colour.r = m_BaseColour.r * colour;
  m_Colour.g = m_BaseColour.g * colour;
  m_Colour.b = m_BaseColour.b * colour;
  m_Colour.a = m_BaseColour.a * m_fAlphaFadeInFactor * g;

  // Lifetime 2 with 4 sub-textures gives 0.5 seconds per frame, so age 1.2 shows frame 2.
  m_nFrame = m_fFrameDuration > 0.0f ? static_cast<unsigned short>(std::floor(age / m_fFrameDuration)) : 0;
  m_fSize = m_fStartSize + age * (m_fEndSize - m_fStartSize) / m_fLifeTime;
}

// Start velocity and acceleration are kept, so a new direction must be written to the start
// velocity by the caller. It does not revive a dead particle.
void CParticle::Rebirth(float t) {
  m_vStartPosition = m_vPosition;
  m_fBirthTime = t;
  m_fDisperseTime = 0.0f;
}

}  // namespace NParticleSystem
