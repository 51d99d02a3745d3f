// Where the pieces of a battle put what they make (see TacticHooks.h).
#include "tactic/TacticHooks.h"

#include "core/Scene.h"
#include "render/UpdateRenderList.h"
#include "tactic/TacticLevel.h"

namespace {

CScene* g_pBattleScene = nullptr;

}  // namespace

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
