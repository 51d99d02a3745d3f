// The battle's hooks (see TacticHooks.h).
#include "tactic/TacticHooks.h"

#include "core/Scene.h"
#include "core/Singleton.h"
#include "render/CameraInterpolator.h"
#include "render/UpdateRenderList.h"
#include "tactic/MovingTroop.h"
#include "tactic/TacticLevel.h"

namespace {

CScene* g_pBattleScene = nullptr;

}  // namespace

void InstallTacticHooks() {
  CameraInterpolator::s_pfnGetMovingTroopCell = &GetMovingTroopCellPosition;
}

void RemoveTacticHooks() {
  if (CameraInterpolator::s_pfnGetMovingTroopCell == &GetMovingTroopCellPosition)
    CameraInterpolator::s_pfnGetMovingTroopCell = nullptr;
  g_pBattleScene = nullptr;
}

void SetBattleScene(CScene* scene) { g_pBattleScene = scene; }

CScene* GetBattleScene() {
  if (g_pBattleScene != nullptr) return g_pBattleScene;
  return CTacticLevel::Current();
}

CCollector* GetBattleList() {
  // In a battle the level's render list takes them; a test scene takes them itself.
  if (g_pBattleScene != nullptr) return g_pBattleScene;
  CTacticLevel* level = CTacticLevel::Current();
  if (level == nullptr) return nullptr;
  if (UpdateRenderList* list = level->GetUpdateRenderList()) return list;
  return level;
}
