#include "tactic/Blood.h"

#include <cmath>

#include "mesh/ParticleSystem.h"

namespace {

constexpr float BLOOD_DEGREES_TO_RADIANS = 3.14159265f / 180.0f;

}  // namespace

CBlood::CBlood(const D3DXVECTOR3& hitPoint, const D3DXVECTOR3& attackerPoint,
               const std::vector<ST_BLOOD_ENTRY>& entries, CCollector* collector)
    : CUpdateObject("Blood", collector) {
  try {
    for (const ST_BLOOD_ENTRY& entry : entries) {
      auto* system = new NParticleSystem::CParticleSystem("BloodPS", collector, false);
      m_Systems.push_back(system);
      system->LoadFromFile(entry.m_sFile);
      system->m_OriginPos.Set(SprayStart(hitPoint, entry));
      system->m_VelosityDirection.Set(SprayDirection(hitPoint, attackerPoint, entry));
      // A negative delay from a unit table starts at once rather than after 2^32 steps.
      system->Start(entry.m_nDelay > 0 ? static_cast<unsigned>(entry.m_nDelay) : 0u, 0.0f);
    }
  } catch (...) {
    // A definition that cannot be read: the systems made so far leave the collector with us.
    for (NParticleSystem::CParticleSystem* system : m_Systems) delete system;
    throw;
  }
}

CBlood::~CBlood() noexcept(false) {
  while (!m_Systems.empty()) {
    NParticleSystem::CParticleSystem* system = m_Systems.front();
    m_Systems.pop_front();
    delete system;
  }
}

void CBlood::Update(float elapsedMs) {
  CUpdateObject::Update(elapsedMs);
  if (m_Systems.empty()) delete this;
}

void CBlood::FixedUpdate() {
  if (!m_bActive) return;
  for (auto it = m_Systems.begin(); it != m_Systems.end();) {
    NParticleSystem::CParticleSystem* system = *it;
    const bool finished =
        system->m_WasStarted.m_Value && !system->m_IsEmitting.m_Value && system->GetAliveCount() == 0;
    if (!finished) {
      ++it;
      continue;
    }
    it = m_Systems.erase(it);
    delete system;
  }
}

D3DXVECTOR3 CBlood::SprayStart(const D3DXVECTOR3& hitPoint, const ST_BLOOD_ENTRY& entry) {
  return hitPoint + D3DXVECTOR3(0.0f, entry.m_fHeight, 0.0f);
}

D3DXVECTOR3 CBlood::SprayDirection(const D3DXVECTOR3& hitPoint, const D3DXVECTOR3& attackerPoint,
                                   const ST_BLOOD_ENTRY& entry) {
  const D3DXVECTOR3 start = SprayStart(hitPoint, entry);
  D3DXVECTOR3 direction = attackerPoint - start;
  // The horizontal line of the blow turned a quarter about y: an axis across the blow. A blow
  // from straight above has no such line and the spray is not turned.
  const D3DXVECTOR3 line(attackerPoint.x - hitPoint.x, 0.0f, attackerPoint.z - hitPoint.z);
  if (D3DXVec3Length(&line) == 0.0f || !std::isfinite(entry.m_fAngle)) return direction;
  D3DXMATRIX quarter;
  D3DXMatrixRotationY(&quarter, -90.0f * BLOOD_DEGREES_TO_RADIANS);
  D3DXVECTOR3 axis;
  D3DXVec3TransformNormal(&axis, &line, &quarter);
  D3DXMATRIX turn;
  D3DXMatrixRotationAxis(&turn, &axis, (entry.m_fAngle - 90.0f) * BLOOD_DEGREES_TO_RADIANS);
  D3DXVec3TransformNormal(&direction, &direction, &turn);
  return direction;
}
