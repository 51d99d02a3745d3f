// The fixed steps of a particle system: emission, the particles' motion and their
// direction changes, and the start.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/GameException.h"
#include "mesh/Origin.h"
#include "mesh/ParticleRandom.h"
#include "mesh/ParticleSystem.h"
#include "render/Camera.h"

namespace NParticleSystem {

void CParticleSystem::Start(unsigned delayTicks, float preRunMs) {
  m_nStartDelay = delayTicks;
  m_nStepCounter = 0;
  // The living particles go back to the pool: a system started again reuses them.
  m_Dead.splice(m_Dead.end(), m_Alive);
  m_IsEmitting.m_Value = true;
  m_WasStarted.m_Value = true;
  m_CurrentOriginPos.m_Value = m_OriginPos.m_Value;
  m_fSystemTime = 0.0f;
  m_fPreviousTime = 0.0f;
  m_fLastRateDraw = 0.0f;
  m_fCarry = 0.0f;
  // The object's own Update: the fixed steps that many milliseconds hold run now.
  if (preRunMs != 0.0f) Update(preRunMs);
}

void CParticleSystem::SetUpdateDistanceSq(float squaredDistance) {
  m_fUpdateDistanceSq = squaredDistance;
  if (IsBound(m_EditorTable)) m_EditorTable.SetNumber(3, std::sqrt(squaredDistance));
}

float CParticleSystem::CameraGroundDistanceSq() const {
  if (s_pCamera == nullptr) return 0.0f;
  const float dx = s_pCamera->m_vPosition.x - (m_vPosition.x + m_OriginPos.m_Value.x);
  const float dz = s_pCamera->m_vPosition.z - (m_vPosition.z + m_OriginPos.m_Value.z);
  return dx * dx + dz * dz;
}

void CParticleSystem::Simulate(int flags) {
  if (CameraGroundDistanceSq() >= m_fUpdateDistanceSq) return;
  if (m_nStepCounter++ < m_nStartDelay) return;
  m_fSystemTime = m_fPreviousTime + m_fStep / 1000.0f;
  if ((flags & SF_EMIT) != 0) Emit();
  if ((flags & SF_MOVE) != 0) UpdateParticles();
  m_fPreviousTime = m_fSystemTime;
  if (m_IsEmitting.m_Value && m_TimeToEmit.Get() != 0.0f && m_fSystemTime > m_TimeToEmit.Get())
    m_IsEmitting.m_Value = false;
}

void CParticleSystem::Emit() {
  if (!m_IsEmitting.m_Value) return;
  if (m_fSystemTime - m_fLastRateDraw >= m_QuantityChangeTime.Get()) {
    m_fRate = RandBetween(static_cast<float>(static_cast<unsigned>(m_MinQuantity.Get())),
                            static_cast<float>(static_cast<unsigned>(m_MaxQuantity.Get())));
    m_fLastRateDraw = m_fSystemTime;
  }
  const float batch = (m_fSystemTime - m_fPreviousTime) * m_fRate + m_fCarry;
  const float whole = std::floor(batch);
  // A step a script made negative or absurdly long (or a NaN) must not become a count.
  if (!(whole >= 0.0f && whole < 2147483648.0f))
    THROW_GAME_EXCEPTION("Particle system " + m_FileName.m_Value + ": one step would emit " + std::to_string(whole) +
                         " particles");
  m_fCarry = batch - whole;
  const auto n = static_cast<std::size_t>(whole);
  if (n == 0) return;

  // Every k-th particle of the batch changes direction once later (k = 1 / factor).
  const float factor = m_RandomDisperseFactor.Get();
  const int k = factor != 0.0f ? static_cast<int>(static_cast<float>(n) / (factor * static_cast<float>(n))) : 0;

  for (const std::size_t pool = PoolWanted(n); m_Dead.size() < pool;) m_Dead.emplace_back();
  m_CurrentOriginPos.m_Value = m_OriginPos.m_Value;
  auto it = m_Dead.begin();
  int i = 1;
  for (std::size_t j = 0; j < n; ++j, ++it) {
    EmitOne(*it);
    if (i == k) {
      it->m_fDisperseTime = RandBetween(m_fSystemTime, m_fSystemTime + it->m_fLifeTime);
      i = 0;
    }
    ++i;
  }
  m_Alive.splice(m_Alive.end(), m_Dead, m_Dead.begin(), it);
}

std::size_t CParticleSystem::PoolWanted(std::size_t n) {
  if (m_Dead.size() >= n) return n;
  // The pool grows to as many particles as can live at once (the highest rate times the
  // longest life, while emission lasts) in one go: later frames then take every particle
  // from the pool instead of allocating one now and then until the system settles.
  const float life = m_MaxPartLifeTime.Get();
  const float emitting = m_TimeToEmit.Get() != 0.0f ? std::min(life, m_TimeToEmit.Get()) : life;
  const float most = static_cast<float>(m_MaxQuantity.Get()) * emitting + (m_TimeToEmit.Get() != 0.0f ? 0.0f : 1.0f);
  // A description asking for absurd numbers (or none) grows by what each step needs.
  if (!(most > 0.0f && most <= static_cast<float>(MAX_POOL_AT_ONCE))) return n;
  const std::size_t living = m_Alive.size() + m_Dead.size();
  const auto wanted = static_cast<std::size_t>(std::ceil(most));
  return std::max(n, wanted > living ? m_Dead.size() + (wanted - living) : n);
}

void CParticleSystem::EmitOne(CParticle& particle) {
  const float spread = m_DisperseAngle.m_Value;
  const float yaw = RandBetween(-spread, spread) / 1000.0f;
  const float pitch = RandBetween(-spread, spread) / 1000.0f;
  const float roll = RandBetween(-spread, spread) / 1000.0f;
  D3DXMATRIX turn;
  D3DXMatrixRotationYawPitchRoll(&turn, yaw, pitch, roll);
  D3DXVECTOR3 direction = m_VelosityDirection.Get();
  D3DXVec3TransformNormal(&direction, &direction, &turn);

  CParticle::ST_BIRTH birth;
  birth.m_vVelocity = direction * RandBetween(m_MinVelosity0.Get(), m_MaxVelosity0.Get());
  birth.m_fLifeTime = RandBetween(m_MinPartLifeTime.Get(), m_MaxPartLifeTime.Get());
  birth.m_fColourFadeOut = RandBetween(m_MinColorFadeOutTime.Get(), m_MaxColorFadeOutTime.Get());
  birth.m_fAlphaFadeOut = RandBetween(m_MinAlphaFadeOutTime.Get(), m_MaxAlphaFadeOutTime.Get());
  birth.m_fColourFadeIn = RandBetween(m_MinColorFadeInTime.Get(), m_MaxColorFadeInTime.Get());
  birth.m_fAlphaFadeIn = RandBetween(m_MinAlphaFadeInTime.Get(), m_MaxAlphaFadeInTime.Get());
  const float coefficient =
      RandBetween(m_MinParticleSizeCoeff.Get() * 1000.0f, m_MaxParticleSizeCoeff.Get() * 1000.0f) / 1000.0f;
  birth.m_fStartSize = m_MinParticleSize.Get() * coefficient;
  birth.m_fEndSize = m_MaxParticleSize.Get() * coefficient;

  // Without a shape (none could be made) the particle starts at the centre.
  birth.m_vPosition = m_CurrentOriginPos.m_Value;
  if (COrigin* origin = m_Origin.m_Value) origin->Emit(this, &birth.m_vPosition, &birth.m_vVelocity);

  birth.m_vAcceleration = m_Acceleration.Get() * m_AccelerationDirection.Get();
  birth.m_BaseColour = m_Color0.Get();
  birth.m_nSubTextures = m_NumSubTextures.Get();
  birth.m_fRotation = RandBetween(0.0f, FULL_TURN_MILLIRADIANS) / 1000.0f;
  particle.Init(birth, m_fSystemTime);
}

void CParticleSystem::UpdateParticles() {
  const float t = m_fSystemTime;
  const float spread = m_RandomDisperseAngle.m_Value;
  for (auto it = m_Alive.begin(); it != m_Alive.end();) {
    CParticle& particle = *it;
    particle.Update(t);
    if (particle.m_bAlive && particle.m_fDisperseTime != 0.0f && particle.m_fDisperseTime < t) {
      const float yaw = RandBetween(-spread, spread) / 1000.0f;
      const float pitch = RandBetween(-spread, spread) / 1000.0f;
      const float roll = RandBetween(-spread, spread) / 1000.0f;
      D3DXMATRIX turn;
      D3DXMatrixRotationYawPitchRoll(&turn, yaw, pitch, roll);
      D3DXVec3TransformNormal(&particle.m_vStartVelocity, &particle.m_vStartVelocity, &turn);
      particle.Rebirth(t);
    }
    auto next = std::next(it);
    if (!particle.m_bAlive) m_Dead.splice(m_Dead.end(), m_Alive, it);
    it = next;
  }
}

void CParticleSystem::TransformParticles(const D3DXMATRIX& m) {
  for (CParticle& particle : m_Alive) D3DXVec3TransformCoord(&particle.m_vViewPosition, &particle.m_vPosition, &m);
}

}  // namespace NParticleSystem
