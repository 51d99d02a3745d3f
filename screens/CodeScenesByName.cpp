/*
 * Maps a scene name from a Lua screen to a scene and tells the caller through `owned` whether it
 * must delete the result. Four names give singletons, which stay up between openings until
 * DeleteCodeScenes ends them. The battle result and layout screens are created afresh at each call
 * and handed over.
 */
#include "screens/CodeScenesByName.h"

#include <string>

#include "core/Singleton.h"
#include "gui/GUIScene.h"
#include "screens/2DScene.h"
#include "screens/ArmyScreenScene.h"
#include "screens/NotesBookScene.h"
#include "screens/SpellBookScene.h"
#include "screens/StatisticScreenScene.h"
#include "screens/TLEndVictoryScene.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticLevel.h"

namespace {

constexpr const char* LAYOUT_PREFIX = "Layout:";

// A single scene, built once when it is first made.
template <class T>
T* BuiltOnce() {
  // Build runs only for a new instance; one that exists is returned as it stands.
  if (CSingleton<T>::m_instance != nullptr) return CSingleton<T>::m_instance;
  T* scene = CSingleton<T>::Instance();
  try {
    scene->Build();
  } catch (...) {
    // Without this, the next call would find the half-built scene in m_instance and return it as
    // finished.
    KillSingleton<T>();
    throw;
  }
  return scene;
}

// The battle's account, while the battle's turn engine is still there; null without a battle.
CScene* BattleResult(GUIScene* opener) {
  // Reads m_instance directly, so that asking for a result never creates a level.
  CTacticLevel* level = CSingleton<CTacticLevel>::m_instance;
  CTacticAI* ai = level != nullptr && !level->IsCleared() ? level->GetTacticAI() : nullptr;
  if (ai == nullptr) return nullptr;
  const ST_BATTLE_ARMIES armies = ai->GetBattleArmies();
  return new CTLEndVictoryScene(armies.m_HeroBefore, armies.m_EnemyBefore, armies.m_HeroAfter, armies.m_EnemyAfter,
                                opener);
}

}  // namespace

CScene* OpenCodeScene(GUIScene* opener, const std::string& name, bool* owned) {
  *owned = false;
  if (name == "Spell book") return CSingleton<CSpellBookScene>::Instance();
  if (name == "ArmyPlaces") return BuiltOnce<CArmyScreenScene>();
  if (name == "Statistics") return BuiltOnce<CStatisticScreenScene>();
  if (name == "NotesBook") return BuiltOnce<CNotesBookScene>();
  if (name == "BattleResult") {
    *owned = true;
    return BattleResult(opener);
  }
  // The bare prefix names no record and falls through to null; "Layout:Shop" passes on "Shop".
  if (name.rfind(LAYOUT_PREFIX, 0) == 0 && name.size() > std::char_traits<char>::length(LAYOUT_PREFIX)) {
    auto* layout = new C2DScene(name.substr(std::char_traits<char>::length(LAYOUT_PREFIX)));
    try {
      layout->Build();
    } catch (...) {
      delete layout;
      throw;
    }
    *owned = true;
    return layout;
  }
  return nullptr;
}

void DeleteCodeScenes() {
  KillSingleton<CSpellBookScene>();
  KillSingleton<CArmyScreenScene>();
  KillSingleton<CStatisticScreenScene>();
  KillSingleton<CNotesBookScene>();
}
