// The battle's hooks (see TacticHooks.h).
#include "tactic/TacticHooks.h"

#include "core/Scene.h"

namespace {
CScene* g_pBattleScene = nullptr;
}

void InstallTacticHooks() {}

void SetBattleScene(CScene* scene) { g_pBattleScene = scene; }

CScene* GetBattleScene() { return g_pBattleScene; }
