#include "engine/EngineHosts.h"

#include "core/HostSlot.h"
#include "engine/TestScene.h"
#include "world/Hero.h"
#include "world/WorldLevel.h"

namespace {

// The engine's hosts: one object for the whole process, installed by Install.
CEngineHosts g_EngineHosts;

}  // namespace

void CEngineHosts::Install() {
  // 1. terrain
  CHostSlot<ITerrainHost>::Install(&g_EngineHosts);
  // 2. editor
  CHostSlot<IEditorHost>::Install(&g_EngineHosts.m_EditorHost);
}

void CEngineHosts::Remove() {
  // 2. editor
  CHostSlot<IEditorHost>::Remove(&g_EngineHosts.m_EditorHost);
  // 1. terrain
  CHostSlot<ITerrainHost>::Remove(&g_EngineHosts);
}

bool CEngineHosts::GetHeroPosition(D3DXVECTOR3& out) const {
  if (CTestScene::HasWalker()) return CTestScene::WalkerPosition(out);
  if (!CHero::Exists()) return false;
  out = CHero::Instance()->m_vPosition;
  return true;
}

bool CEngineHosts::IsHeroMoving() const {
  if (CTestScene::HasWalker()) return CTestScene::WalkerMoving();
  // A step of the root bone counts as walking too: the hero is moved by his animation.
  return CHero::Exists() && (CHero::Instance()->IsWalking() || CHero::Instance()->GetLastRootShiftZ() != 0.0f);
}

bool CEngineHosts::IsInBattle() const {
  const CWorldLevel* level = CWorldLevel::s_pEngineLevel;
  return level != nullptr && level->IsInBattle();
}
