#include "engine/EngineHosts.h"

#include "core/HostSlot.h"
#include "engine/Engine.h"
#include "engine/EngineRenderHost.h"
#include "engine/EngineScriptHost.h"
#include "engine/TestScene.h"
#include "world/Hero.h"
#include "world/WorldLevel.h"

namespace {

// The engine's hosts: one object each for the whole process, installed by Install.
CEngineHosts g_EngineHosts;
CEngineScriptHost g_ScriptHost;
CEngineRenderHost g_RenderHost;

}  // namespace

void CEngineHosts::Install() {
  // 1. terrain
  CHostSlot<ITerrainHost>::Install(&g_EngineHosts);
  // 2. script
  CHostSlot<IScriptHost>::Install(&g_ScriptHost);
  // 3. render
  CHostSlot<IRenderHost>::Install(&g_RenderHost);
}

void CEngineHosts::Remove() {
  // 3. render
  CHostSlot<IRenderHost>::Remove(&g_RenderHost);
  // 2. script
  CHostSlot<IScriptHost>::Remove(&g_ScriptHost);
  // 1. terrain
  CHostSlot<ITerrainHost>::Remove(&g_EngineHosts);
}

const CEngineScriptHost& CEngineHosts::GetScriptHost() { return g_ScriptHost; }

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
