#include "engine/EngineRenderHost.h"

#include "tactic/MovingTroop.h"
#include "terrain/FindFace.h"
#include "world/Hero.h"
#include "world/WorldLevel.h"

void CEngineRenderHost::LocateFace(const D3DXVECTOR3& eye) { CFindFace::LocateEye(eye); }

bool CEngineRenderHost::GetHeroRotation(D3DXVECTOR3& out) const {
  if (!CHero::Exists()) return false;
  out = CHero::Instance()->m_vRotation;
  return true;
}

D3DXVECTOR3 CEngineRenderHost::GetMovingTroopCell() const { return GetMovingTroopCellPosition(); }

bool CEngineRenderHost::IsInBattle() const {
  const CWorldLevel* level = CWorldLevel::s_pEngineLevel;
  return level != nullptr && level->IsInBattle();
}
