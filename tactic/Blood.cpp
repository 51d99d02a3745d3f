#include "tactic/Blood.h"

#include "mesh/ParticleSystem.h"

CBlood::CBlood(const D3DXVECTOR3& /*hitPoint*/, const D3DXVECTOR3& /*attackerPoint*/,
               const std::vector<ST_BLOOD_ENTRY>& /*entries*/, CCollector* collector)
    : CUpdateObject("Blood", collector) {}

CBlood::~CBlood() noexcept(false) = default;

void CBlood::Update(float elapsedMs) { CUpdateObject::Update(elapsedMs); }

void CBlood::FixedUpdate() {}

D3DXVECTOR3 CBlood::SprayStart(const D3DXVECTOR3& hitPoint, const ST_BLOOD_ENTRY& entry) {
  return hitPoint + D3DXVECTOR3(0.0f, entry.m_fHeight, 0.0f);
}

D3DXVECTOR3 CBlood::SprayDirection(const D3DXVECTOR3& /*hitPoint*/, const D3DXVECTOR3& /*attackerPoint*/,
                                   const ST_BLOOD_ENTRY& /*entry*/) {
  return D3DXVECTOR3(0, 0, 0);
}
