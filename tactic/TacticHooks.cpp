// The battle's hooks (see TacticHooks.h).
#include "tactic/TacticHooks.h"

#include <cstdint>
#include <vector>

#include "core/Config.h"
#include "core/Scene.h"
#include "core/Singleton.h"
#include "render/UpdateRenderList.h"
#include "tactic/GexField.h"
#include "tactic/MovingTroop.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"
#include "tactic/ViewMove.h"
#include "world/WorldLevel.h"

namespace {

CScene* g_pBattleScene = nullptr;

CTacticAI* CurrentAI() {
  CTacticLevel* level = CTacticLevel::Current();
  return level != nullptr ? level->GetTacticAI() : nullptr;
}

// --- Spells ---

// The spell book returned with a spell: the turn engine aims it.
void CastSelectedSpell(CTacticAI* ai) {
  if (ai != nullptr) ai->CastSelectedSpell();
}

// --- The world level ---

iTacticLevel* GetTacticLevel() { return CSingleton<CTacticLevel>::Instance(); }

// --- Creatures and troops ---

void AddObject(CRenderObject* object) {
  if (CScene* scene = GetBattleScene()) scene->AddObject(object);
}

void AddToList(CRenderObject* object, bool owned) {
  // In a battle the level's render list takes them; a test scene takes them itself.
  CCollector* list = g_pBattleScene;
  if (list == nullptr) {
    CTacticLevel* level = CTacticLevel::Current();
    if (level != nullptr) list = level->GetUpdateRenderList() != nullptr ? static_cast<CCollector*>(level->GetUpdateRenderList()) : level;
  }
  if (list == nullptr) return;
  if (owned) {
    list->AddObject(object);
  } else {
    list->AddObjectNotOwned(object);
  }
}

CCollector* SceneCollector() { return GetBattleScene(); }

CTacticCreature* CurrentCreature() {
  CTacticAI* ai = CurrentAI();
  CTacticTroop* troop = ai != nullptr ? ai->GetCurrentTroop() : nullptr;
  return troop != nullptr && troop->m_live.GetCount() > 0 ? troop->m_live[0] : nullptr;
}

void ResortTurns() {
  if (CTacticAI* ai = CurrentAI()) ai->ResortTurnOrder();
}

void ShowMoves(const bool* cells, int count) {
  ViewMove* moves = Singleton<ViewMove>::m_instance;
  CGexField* field = CSingleton<CGexField>::m_instance;
  if (moves == nullptr || field == nullptr || cells == nullptr || count < field->GetCellCount()) return;
  const std::vector<std::uint8_t> flags(cells, cells + field->GetCellCount());
  moves->SetCells(flags.data());
}

void HideMoves() {
  if (ViewMove* moves = Singleton<ViewMove>::m_instance) moves->Hide();
}

// --- The turn engine ---

void Defeat(CTacticLevel* level, const char* picture) {
  if (level != nullptr) level->Defeat(picture != nullptr ? picture : "");
}

void Victory(CTacticLevel* level) {
  if (level != nullptr) level->Victory();
}

void OpenGameMenu(CTacticLevel* level) {
  if (level != nullptr) level->OpenGameMenu();
}

UpdateRenderList* GetRenderList(CTacticLevel* level) { return level != nullptr ? level->GetUpdateRenderList() : nullptr; }

CUsualCollector* GetObjectCollector(CTacticLevel* level) { return level; }

CUsualCollector* GetGuiCollector(CTacticLevel* level) { return level != nullptr ? &level->m_SecondCollector : nullptr; }

void SetCurrentLevel(CTacticLevel* level) {
  if (level != nullptr) level->MakeCurrentScene();
}

GUIScene* GetInfoScreen(CTacticLevel* level) { return level != nullptr ? level->m_pInfoScreen : nullptr; }

void SetInfoScreen(CTacticLevel* level, GUIScene* screen) {
  if (level != nullptr) level->m_pInfoScreen = screen;
}

// The option "AutoCamera" of the settings: the camera flies to the acting troop.
bool AutoCamera() {
  const CConfig* config = CSingleton<CConfig>::m_instance;
  return config != nullptr && config->m_bAutoCamera != 0;
}

STacticAIHooks MakeAIHooks() {
  STacticAIHooks hooks;
  hooks.pfnDefeat = &Defeat;
  hooks.pfnVictory = &Victory;
  hooks.pfnOpenGameMenu = &OpenGameMenu;
  hooks.pfnGetRenderList = &GetRenderList;
  hooks.pfnGetObjectCollector = &GetObjectCollector;
  hooks.pfnGetGuiCollector = &GetGuiCollector;
  hooks.pfnSetCurrentLevel = &SetCurrentLevel;
  hooks.pfnGetInfoScreen = &GetInfoScreen;
  hooks.pfnSetInfoScreen = &SetInfoScreen;
  hooks.pfnAutoCamera = &AutoCamera;
  return hooks;
}

}  // namespace

void InstallTacticHooks() {
  CWorldLevel::s_pfnGetTacticLevel = &GetTacticLevel;
  CTacticCreature::s_hooks.pfnAddObject = &AddObject;
  CTacticCreature::s_hooks.pfnAddToList = &AddToList;
  CTacticCreature::s_hooks.pfnCurrentCreature = &CurrentCreature;
  CTacticCreature::s_hooks.pfnResortTurns = &ResortTurns;
  CTacticCreature::s_hooks.pfnSceneCollector = &SceneCollector;
  CTacticTroop::s_pfnShowMoveMarkers = &ShowMoves;
  CTacticTroop::s_pfnHideMoveMarkers = &HideMoves;
  CTacticAI::s_hooks = MakeAIHooks();
  CTacticLevel::s_pfnCastSelectedSpell = &CastSelectedSpell;
}

void RemoveTacticHooks() {
  if (CWorldLevel::s_pfnGetTacticLevel == &GetTacticLevel) CWorldLevel::s_pfnGetTacticLevel = nullptr;
  if (CTacticCreature::s_hooks.pfnAddObject == &AddObject) CTacticCreature::s_hooks = STacticCreatureHooks{};
  if (CTacticTroop::s_pfnShowMoveMarkers == &ShowMoves) CTacticTroop::s_pfnShowMoveMarkers = nullptr;
  if (CTacticTroop::s_pfnHideMoveMarkers == &HideMoves) CTacticTroop::s_pfnHideMoveMarkers = nullptr;
  if (CTacticAI::s_hooks.pfnDefeat == &Defeat) CTacticAI::s_hooks = STacticAIHooks{};
  if (CTacticLevel::s_pfnCastSelectedSpell == &CastSelectedSpell) CTacticLevel::s_pfnCastSelectedSpell = nullptr;
  g_pBattleScene = nullptr;
}

void SetBattleScene(CScene* scene) { g_pBattleScene = scene; }

CScene* GetBattleScene() {
  if (g_pBattleScene != nullptr) return g_pBattleScene;
  return CTacticLevel::Current();
}
