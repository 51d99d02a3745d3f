#include "tactic/TroopSpellSupport.h"

namespace nSpell {

CTroopSpellSupport::~CTroopSpellSupport() noexcept(false) { ReleaseFollowers(); }

void CTroopSpellSupport::FinishSameName(CTacticTroop& /*troop*/, const std::string& /*name*/) {}

void CTroopSpellSupport::GetStandardInfo(const CTacticTroop& /*troop*/, D3DXVECTOR3& position, float& height) {
  position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  height = 0.0f;
}

void CTroopSpellSupport::RunStandardChunk(const CTacticTroop& /*troop*/) {}

std::string CTroopSpellSupport::StandardChunk(const D3DXVECTOR3& /*position*/, float /*height*/) { return {}; }

int CTroopSpellSupport::TurnsFromScript(double /*value*/, bool /*present*/) { return DEFAULT_TURNS; }

void CTroopSpellSupport::Follow(CRenderObject3D* /*object*/, CRenderObject3D* /*followed*/, const D3DXVECTOR3& /*offset*/) {}

void CTroopSpellSupport::StepDown() {}

void CTroopSpellSupport::ReleaseFollowers() { m_followers.clear(); }

Follower* CTroopSpellSupport::GetFollower(int index) const {
  if (index < 0 || index >= GetFollowerCount()) return nullptr;
  return m_followers[static_cast<std::size_t>(index)];
}

}  // namespace nSpell
