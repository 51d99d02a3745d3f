#pragma once
// The tactical level on the offscreen device without the world: the GUI set-up (cursor,
// input, the screens' effects), the demo's battle rules, a hex field, and screens and level
// callbacks in Lua that record what they were given. A battle is started without the
// world's set-up: a turn engine over troops made from fixture tables, the level not cleared.
// The engine's scene requests are recorded instead of switching scenes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "gui/GUIScene.h"
#include "tactic/AroundGex.h"
#include "tactic/GexField.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"
#include "tests/gui/GUIFixture.h"
#include "tests/render/FontFixture.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/tactic/TroopTestEnv.h"

// Every screen the level opens, and the level's own callbacks, note their calls.
inline constexpr const char* kTacticLevelScreens = R"(
calls = {}
local function Screen(name)
  return { Load = function(self, args)
    opened = name
    openedArgs = args
    calls[#calls + 1] = "open " .. name
  end }
end
GUIScene = GUIScene or {}
GUIScene.SpellBook = Screen("SpellBook")
GUIScene.GameMenu = Screen("GameMenu")
GUIScene.Defeat = Screen("Defeat")
GUIScene.TacticalEndVictory = Screen("TacticalEndVictory")
GUIScene.TacticLevel = { isEnemyTurn = false }
function TacticLevel:Init() calls[#calls + 1] = "Init" end
function TacticLevel:EndBattle() calls[#calls + 1] = "EndBattle" end
function TacticLevel:DeInit() calls[#calls + 1] = "DeInit" end
)";

class CTacticLevelFixture : public CGUIFixture {
 protected:
  void SetUp() override {
    // What the creatures draw with (their pictures stay plain).
    for (const char* effect : {"creature.fx", "creatureenemy.fx", "unittoshadow.fx", "unitsshadow.fx",
                               "healthbar3d.fx", "objectsnodiffuse.fx"})
      m_Env.Add(effect, TEXTURE_ONLY_EFFECT);
    m_Env.Add("iskull.dds", MakeFontDds(4));
    // The checkered shade over the captured battle behind a screen.
    m_Env.Add("checkers.fx", ContentFile("Checkers.fx")).Add("checkers.tga", ContentFile("checkers.tga"));
    CGUIFixture::SetUp();
    if (HasFatalFailure()) return;
    m_Script.Run(ContentFile("tacticAI.lua").c_str());
    m_Script.Run(ContentFile("TacticLevel.lua").c_str());
    m_Script.Run(kTroopTestFixtures);
    m_Script.Run(kTacticLevelScreens);
    CSingleton<CBackBufferTexture>::Instance()->Init();
    CSingleton<CGexField>::Instance()->InitCells(0.0f, 0.0f, 0.0f, 60.0f, {});
    CAroundGex::BuildTable();
    CTacticLevel::RegisterLuaClass();
    m_pLevel = CSingleton<CTacticLevel>::Instance();
    nScript::Table("TacticLevel").SetObject("Scene", m_pLevel);
  }

  void TearDown() override {
    KillSingleton<CTacticLevel>();
    CAroundGex::FreeTable();
    KillSingleton<CGexField>();
    CGUIFixture::TearDown();
  }

  // Troops of one side from Lua troop-table expressions; their creatures join the level.
  std::unique_ptr<CTacticTroop[]> MakeTroops(int side, const std::vector<std::string>& tables) {
    auto troops = std::make_unique<CTacticTroop[]>(tables.size());
    for (std::size_t i = 0; i < tables.size(); ++i) {
      m_Script.Run(("TroopUnderTest = " + tables[i]).c_str());
      nScript::Table table("TroopUnderTest");
      troops[i].Init(table, static_cast<int>(i), side);
      for (CTacticCreature* creature : troops[i].m_live) m_pLevel->AddObject(creature);
    }
    return troops;
  }

  // A running battle without the world: the hero's and the enemy's troops; the hero's first
  // troop acts.
  CTacticAI* StartBattle(const std::vector<std::string>& hero, const std::vector<std::string>& enemy) {
    auto* ai = new CTacticAI();
    ai->AdoptTroops(MakeTroops(0, hero), static_cast<int>(hero.size()), MakeTroops(1, enemy),
                    static_cast<int>(enemy.size()));
    ai->m_pCurrentTroop = hero.empty() ? nullptr : &ai->HeroTroop(0);
    m_pLevel->AddObject(ai);
    m_pLevel->m_pTacticAI = ai;
    m_pLevel->m_bCleared = false;
    return ai;
  }

  std::string Calls() const { return m_Script.Eval("table.concat(calls, ', ')"); }

  CTacticLevel* m_pLevel = nullptr;
};
