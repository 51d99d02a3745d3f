#include "engine/EngineHosts.h"

#include "core/HostSlot.h"
#include "engine/Engine.h"
#include "engine/TestScene.h"
#include "world/Hero.h"
#include "world/WorldLevel.h"

namespace {

// The engine's hosts: one object for the whole process, installed by Install.
CEngineHosts g_EngineHosts;

}  // namespace

void CEngineHosts::Install() {
  CHostSlot<ICoreHost>::Install(&g_EngineHosts.m_CoreHost);        // 1. core
  CHostSlot<IScriptHost>::Install(&g_EngineHosts.m_ScriptHost);    // 2. script
  CHostSlot<ISoundHost>::Install(&g_EngineHosts.m_SoundHost);      // 3. sound
  CHostSlot<IRenderHost>::Install(&g_EngineHosts.m_RenderHost);    // 4. render
  CHostSlot<IEditorHost>::Install(&g_EngineHosts.m_EditorHost);    // 5. editor
  CHostSlot<IGUIHost>::Install(&g_EngineHosts.m_GUIHost);          // 6. gui
  CHostSlot<ITerrainHost>::Install(&g_EngineHosts);                // 7. terrain
  CHostSlot<IWorldHost>::Install(&g_EngineHosts.m_WorldHost);      // 8. world
  CHostSlot<IScreensHost>::Install(&g_EngineHosts.m_ScreensHost);  // 9. screens
}

void CEngineHosts::Remove() {
  CHostSlot<IScreensHost>::Remove(&g_EngineHosts.m_ScreensHost);  // 9. screens
  CHostSlot<IWorldHost>::Remove(&g_EngineHosts.m_WorldHost);      // 8. world
  CHostSlot<ITerrainHost>::Remove(&g_EngineHosts);                // 7. terrain
  CHostSlot<IGUIHost>::Remove(&g_EngineHosts.m_GUIHost);          // 6. gui
  CHostSlot<IEditorHost>::Remove(&g_EngineHosts.m_EditorHost);    // 5. editor
  CHostSlot<IRenderHost>::Remove(&g_EngineHosts.m_RenderHost);    // 4. render
  CHostSlot<ISoundHost>::Remove(&g_EngineHosts.m_SoundHost);      // 3. sound
  CHostSlot<IScriptHost>::Remove(&g_EngineHosts.m_ScriptHost);    // 2. script
  CHostSlot<ICoreHost>::Remove(&g_EngineHosts.m_CoreHost);        // 1. core
}

const CEngineScriptHost& CEngineHosts::GetScriptHost() { return g_EngineHosts.m_ScriptHost; }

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

void CEngineHosts::ReleaseAmbientSound(NSound::AmbientSoundManager* manager) {
  CEngine::ReleaseContinentAmbientSound(manager);
}
