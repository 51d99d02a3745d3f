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
  // 2. gui
  CHostSlot<IGUIHost>::Install(&g_EngineHosts.m_GUIHost);
  // 3. world
  CHostSlot<IWorldHost>::Install(&g_EngineHosts.m_WorldHost);
  // 4. screens
  CHostSlot<IScreensHost>::Install(&g_EngineHosts.m_ScreensHost);
  // 5. tactic
  CHostSlot<ITacticHost>::Install(&g_EngineHosts.m_TacticHost);
  // 6. editor
  CHostSlot<IEditorHost>::Install(&g_EngineHosts.m_EditorHost);
}

void CEngineHosts::Remove() {
  // 6. editor
  CHostSlot<IEditorHost>::Remove(&g_EngineHosts.m_EditorHost);
  // 5. tactic
  CHostSlot<ITacticHost>::Remove(&g_EngineHosts.m_TacticHost);
  // 4. screens
  CHostSlot<IScreensHost>::Remove(&g_EngineHosts.m_ScreensHost);
  // 3. world
  CHostSlot<IWorldHost>::Remove(&g_EngineHosts.m_WorldHost);
  // 2. gui
  CHostSlot<IGUIHost>::Remove(&g_EngineHosts.m_GUIHost);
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
