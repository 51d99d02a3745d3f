// A saved game loaded in the middle of a session is the game that was saved, the same as in
// a new process: what the session did before the load (a pack beaten and taken off the map,
// the hero's class, notes taken, a battle lost) does not leak into the loaded game.
//
// The saves are the demo's own: the one written as the battle with the forest pack begins
// ("Before the battle"), slot 1 written after the pack is beaten, and a quick save made at
// the start of a new game with each class of hero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/Engine.h"
#include "platform/CRuntime.h"
#include "script/LuaClassBase.h"
#include "script/Serializator.h"
#include "tests/e2e/support/BattleDriver.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/WorldDriver.h"
#include "tests/support/TempDir.h"
#include "world/EnemyArmy.h"
#include "world/Hero.h"
#include "world/NPCCollector.h"
#include "world/Npc.h"
#include "world/WorldLevel.h"

namespace {


// The scripts' side of the running game as text: each army's beaten mark, the hero's class
// as the scripts know it, and the quests, the notes and the hero's army as a save keeps them.
const char* const SCRIPT_STATE = R"(
function LoadedScripts()
  local out = {}
  local names = {}
  for name in pairs(WorldLevel.Armys) do names[#names + 1] = name end
  table.sort(names)
  for _, name in ipairs(names) do
    out[#out + 1] = "army " .. name .. " beaten " .. tostring(WorldLevel.Armys[name].Defeated == true)
  end
  out[#out + 1] = "heroType " .. tostring(heroType) .. " battle hero " .. tostring(TacticLevel.HeroUnit())
  local s = {}
  QuestLog.Save(s)
  Journal.Save(s)
  HeroArmy.Save(s)
  out[#out + 1] = utils.GetTextTable(s, "", true)
  return table.concat(out, "\n")
end)";

// The army figure kept under that name, or null.
EnemyArmy* ArmyOnMap(const CEngineHarness& game, const char* name) {
  lua_State* L = game.Lua();
  lua_getglobal(L, "WorldArmies");
  EnemyArmy* army = nullptr;
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, name);
    const ST_LUA_OBJECT* block = CLuaClassBase::ToObject(L, -1);
    if (block != nullptr) army = dynamic_cast<EnemyArmy*>(block->object);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return army;
}

std::string Rounded(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", std::fabs(value) < 0.05f ? 0.0f : value);
  return text;
}

// The loaded game as a player meets it: what is on the screen (the map, or a screen such as
// an army's request for battle), the armies on the map, the people and where they stand, the
// hero's class, model, place and facing, and the scripts' side.
std::string LoadedGame(CEngineHarness& game) {
  game.LuaRun(SCRIPT_STATE);
  std::string out = "showing " + (game.WorldLevelIsCurrent() ? std::string("the map") : game.Engine()->GetCurrentScene()->GetName()) + "\n";
  for (const char* name : {"ForestWolves", "WolfPack"}) {
    const EnemyArmy* army = ArmyOnMap(game, name);
    out += std::string("on the map ") + name + " " + (army == nullptr ? "none" : army->IsEnabled() ? "yes" : "no") + "\n";
  }
  for (const char* name : {"Brenna", "Miller"}) {
    CNpc* npc = NPCCollector::Instance()->FindFirst(name);
    out += std::string("person ") + name;
    if (npc != nullptr) {
      out += " at " + Rounded(npc->m_vPosition.x) + " " + Rounded(npc->m_vPosition.z) + (npc->Enabled() ? " shown" : " hidden");
    }
    out += "\n";
  }
  const CHero* hero = CHero::Instance();
  out += "hero " + hero->GetName() + " class " + std::to_string(hero->GetType()) + " level's class " +
         std::to_string(CEngine::GetWorldLevel()->GetHeroType()) + " skin " +
         game.LuaString("Hero['" + hero->GetName() + "'].CurSkin") + " at " + Rounded(hero->m_vPosition.x) +
         " " + Rounded(hero->m_vPosition.z) + " facing " + Rounded(hero->m_vRotation.y) + "\n";
  out += game.LuaString("LoadedScripts()");
  return out;
}

// Runs that many turns without drawing their pictures; false when the loop ended.
bool RunUndrawn(CEngineHarness& game, int turns) {
  const CEngineHarness::CUndrawnTurns undrawn(game);
  return game.RunFrames(turns);
}

// Loads the save as the Load screen and F8 do, then runs a second of the loaded game: a
// battle request or a screen that the session left pending would show by then. Fails the
// test when the world map does not come back.
void LoadAndSettle(CEngineHarness& game, const std::string& name) {
  game.LuaRun("WorldLevel.beforeLoad = true GUIScene.Load:AddTrigger('" + name + "')");
  ASSERT_TRUE(game.RunUndrawnUntil(
      [&] { return game.LuaString("tostring(WorldLevel.beforeLoad)") == "nil"; }, 120))
      << name << " did not load";
  ASSERT_TRUE(RunUndrawn(game, 30));
}

// Leaves the game for the main menu by the game menu's "Exit to menu", and loads the slot of
// that caption from the main menu's Load screen; then runs a second of the loaded game.
void LoadFromTheMainMenu(CEngineHarness& game, const std::string& caption) {
  ASSERT_NO_FATAL_FAILURE(CWorldDriver(game).OpenLoadOnTheMainMenu());
  ASSERT_TRUE(game.ClickButton(caption));
  ASSERT_TRUE(game.RunUndrawnUntil([&] { return game.WorldLevelIsCurrent(); }, 120)) << caption << " did not load";
  ASSERT_TRUE(RunUndrawn(game, 30));
}

// The state of a save loaded in a game started afresh on those saves.
std::string LoadedInANewProcess(const std::string& saves, const std::string& name) {
  CEngineHarness game(WorldRunHeroStanding());
  std::filesystem::copy(saves, game.GameDir() + "Saves", std::filesystem::copy_options::recursive);
  game.Start();
  EXPECT_TRUE(game.RunFrames(6));
  LoadAndSettle(game, name);
  return LoadedGame(game);
}

// Keeps a copy of the game's saves (the Saves folder) in `kept`, the save `from` also under
// the name `to`.
void KeepSaves(const CEngineHarness& game, const std::string& kept, const std::string& from = "",
               const std::string& to = "") {
  std::filesystem::copy(game.GameDir() + "Saves", kept, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  if (!from.empty()) std::filesystem::copy_file(kept + "/" + from + ".sav", kept + "/" + to + ".sav", std::filesystem::copy_options::overwrite_existing);
}

// The battle with the forest pack, begun as a player walking into it begins it and won by
// clicks and keys; the victory windows closed with Escape.
void WinTheForestBattle(CEngineHarness& game) {
  CBattleDriver battle(game);
  ASSERT_NO_FATAL_FAILURE(battle.AcceptBattleOf("ForestWolves"));
  ASSERT_NO_FATAL_FAILURE(battle.RunOpening());
  ASSERT_EQ(battle.PlayPlainStrategy(), E_BATTLE_END::Victory) << battle.m_sLog;
  ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("TacticalEndVictory"); }, 300)) << "no victory window";
  ASSERT_TRUE(game.PressKey("Escape"));
  ASSERT_TRUE(game.RunUntil([&] { return game.WorldLevelIsCurrent(); }, 300)) << "the victory did not lead back to the map";
  ASSERT_EQ(game.LuaString("tostring(WorldLevel.Armys.ForestWolves.Defeated)"), "true");
}

const unsigned BATTLE_SEED = 23;  // a seed on which the plain fight wins (the battle suite's)

}  // namespace

// The issue's first case by the player's hands: the pack beaten, slot 1 saved from the game
// menu, then "Before the battle" loaded from it. The pack stands on the map again, its quest
// can be finished, and walking into the pack asks for battle again.
TEST(LoadInSession, BeforeTheBattleLoadedAfterTheVictoryBringsThePackBack) {
  std::unique_ptr<CEngineHarness> game;
  ASSERT_NO_FATAL_FAILURE(StartOnTheWorldMap(game, BATTLE_SEED));
  ASSERT_NO_FATAL_FAILURE(WinTheForestBattle(*game));
  ASSERT_FALSE(ArmyOnMap(*game, "ForestWolves")->IsEnabled()) << "the beaten pack is still on the map";

  CWorldDriver world(*game);
  ASSERT_NO_FATAL_FAILURE(world.ChooseInGameMenu("Save", "Save", "Slot 1"));
  ASSERT_TRUE(game->RunUntil([&] { return game->ScreenIsCurrent("GameMenu"); }, 30)) << "the save screen stayed";
  ASSERT_TRUE(game->ClickButton("Continue"));
  ASSERT_TRUE(game->RunUntil([&] { return game->WorldLevelIsCurrent(); }, 30));
  ASSERT_TRUE(std::filesystem::exists(Serializator::SavePath("game1"))) << "slot 1 was not written";

  game->LuaRun("WorldLevel.beforeLoad = true");
  ASSERT_NO_FATAL_FAILURE(world.ChooseInGameMenu("Load", "Load", "Before the battle"));
  // The load builds the world again (the mark goes with the old one); the checks below tell
  // whether the loaded game is the one saved.
  game->RunUntil(
      [&] { return game->LuaString("tostring(WorldLevel.beforeLoad)") == "nil"; }, 120);
  ASSERT_TRUE(game->RunFrames(10));

  EnemyArmy* pack = ArmyOnMap(*game, "ForestWolves");
  ASSERT_NE(pack, nullptr) << "the pack is gone from the loaded game";
  EXPECT_TRUE(pack->IsEnabled()) << "the pack is not on the map of the loaded game";
  EXPECT_EQ(game->LuaString("tostring(WorldLevel.Armys.ForestWolves.Defeated)"), "nil");
  EXPECT_EQ(game->LuaString("tostring(Quest.WolvesOfTheForest.PackDefeated)"), "false");
  EXPECT_EQ(game->LuaString("tostring(QuestLog.IsFinished('WolvesOfTheForest'))"), "false");
  // The pack asks for battle again when the hero comes to it: the quest can be finished.
  CBattleDriver battle(*game);
  ASSERT_NO_FATAL_FAILURE(battle.AcceptBattleOf("ForestWolves"));
}

// For each demo save, the game after loading it at the end of a played session (a battle
// won, then a battle lost and the fallen hero's menu; last, the game left for the main menu
// and slot 1 loaded from there) equals the game after loading it in a new process: the
// armies, the people, the hero's class and place, the notes, the quests and the hero's army.
TEST(LoadInSession, EveryDemoSaveLoadsAsInANewProcess) {
  const TempDir kept(std::filesystem::temp_directory_path(), "corvanex-e2e-loads");
  const std::string saves = kept.Dir() + "Saves";
  std::filesystem::create_directories(saves);

  // A quick save at the start of a new game with each class.
  const std::vector<std::string> kinds = {"Warrior", "Mage", "Valkyr"};
  {
    ST_ENGINE_RUN run;
    run.commandLine = "";
    run.standInWorld = false;
    CEngineHarness game(run);
    game.Start();
    for (const std::string& kind : kinds) {
      game.LuaRun("heroType = '" + kind + "'");
      game.Engine()->SetState(ES_NEW_GAME);
      ASSERT_TRUE(game.RunUndrawnUntil([&] { return game.WorldLevelIsCurrent(); }, 60)) << kind;
      ASSERT_TRUE(RunUndrawn(game, 90));
      ASSERT_TRUE(game.PressKey("F5"));
      ASSERT_TRUE(game.RunFrames(2));
      ASSERT_TRUE(std::filesystem::exists(Serializator::SavePath("game0"))) << "F5 did not save the " << kind;
      KeepSaves(game, saves, "game0", "quick" + kind);
    }
  }

  // The session: the forest pack beaten (the save before the battle and slot 1 after it),
  // then the pack by the town fought by only passing, and lost.
  std::unique_ptr<CEngineHarness> game;
  ASSERT_NO_FATAL_FAILURE(StartOnTheWorldMap(game, BATTLE_SEED));
  std::filesystem::copy(saves, game->GameDir() + "Saves", std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  ASSERT_NO_FATAL_FAILURE(WinTheForestBattle(*game));
  game->LuaRun("Journal:Add('session', 'A note taken in the session.')");
  game->LuaRun("Serializator:Save('game1')");
  // The save made as the forest battle began, kept under a name of its own: the next battle
  // writes its own over it.
  KeepSaves(*game, saves, "game00", "beforeForest");
  std::filesystem::copy_file(saves + "/beforeForest.sav", game->GameDir() + "Saves/beforeForest.sav");
  // The pack by the town ignores the hero unless made to attack.
  game->LuaRun("WorldArmies.WolfPack:SetAgressive(true)");
  CBattleDriver battle(*game);
  ASSERT_NO_FATAL_FAILURE(battle.AcceptBattleOf("WolfPack"));
  ASSERT_NO_FATAL_FAILURE(battle.RunOpening());
  ASSERT_EQ(battle.PassEveryTurn(), E_BATTLE_END::Defeat);
  ASSERT_TRUE(game->RunUntil([&] { return game->ScreenIsCurrent("Defeat"); }, 300)) << "no defeat screen";
  ASSERT_TRUE(game->PressKey("Escape"));
  ASSERT_TRUE(game->RunUntil([&] { return game->ScreenIsCurrent("GameMenu"); }, 300)) << "no fallen hero's menu";

  // The first load is the valkyrie's quick save, chosen on the fallen hero's menu as the
  // player chooses it; the others go as F8 does.
  std::filesystem::copy_file(saves + "/quickValkyr.sav", game->GameDir() + "Saves/game0.sav", std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(saves + "/quickValkyr.sav", saves + "/game0.sav", std::filesystem::copy_options::overwrite_existing);
  game->LuaRun("WorldLevel.beforeLoad = true");
  ASSERT_TRUE(game->RunFrames(2));
  ASSERT_TRUE(game->ClickButton("Load"));
  ASSERT_TRUE(game->RunUntil([&] { return game->ScreenIsCurrent("Load"); }, 30)) << "Load opened nothing";
  ASSERT_TRUE(game->RunFrames(2));
  ASSERT_TRUE(game->ClickButton("Quick save"));
  ASSERT_TRUE(game->RunUndrawnUntil(
      [&] { return game->LuaString("tostring(WorldLevel.beforeLoad)") == "nil"; }, 120))
      << "the quick save did not load from the fallen hero's menu";
  ASSERT_TRUE(RunUndrawn(*game, 30));
  // The quick save was made on the beach, far from every army: no request may come.
  EXPECT_TRUE(game->WorldLevelIsCurrent()) << "a screen opened in the second after the load";

  struct ST_CASE {
    const char* save;
    const char* what;
    const char* mainMenuSlot;  // the caption it is chosen by on the main menu's Load screen
  };
  const ST_CASE cases[] = {
      {"game0", "the valkyrie's quick save on the beach, from the fallen hero's menu", nullptr},
      {"beforeForest", "the save before the battle", nullptr},
      {"game1", "slot 1 after the battle", nullptr},
      {"quickWarrior", "a quick save with the warrior", nullptr},
      {"quickMage", "a quick save with the mage", nullptr},
      {"game1", "slot 1 after the battle, from the main menu after Exit to menu", "Slot 1"},
  };
  std::vector<std::string> inSession;
  for (const ST_CASE& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.mainMenuSlot != nullptr) {
      ASSERT_NO_FATAL_FAILURE(LoadFromTheMainMenu(*game, c.mainMenuSlot));
    } else if (&c != &cases[0]) {
      ASSERT_NO_FATAL_FAILURE(LoadAndSettle(*game, c.save));
    }
    inSession.push_back(LoadedGame(*game));
    // A save made with the hero inside a pack's circle brings its request back; the hero
    // retreats from it, as a player who wants to go on loading would.
    if (game->ScreenIsCurrent("RequestBeforeBattle")) {
      ASSERT_TRUE(game->ClickButton("Retreat"));
      ASSERT_TRUE(game->RunUntil([&] { return game->WorldLevelIsCurrent(); }, 60)) << "Retreat did not close the request";
    }
    // The session goes on from the loaded game: a few steps on the map before the next load.
    ASSERT_TRUE(game->RunFrames(10));
  }
  game.reset();  // one engine at a time in a process

  // Each save is loaded in a new process once: a save loaded twice in the session is held to
  // the same new game both times.
  std::map<std::string, std::string> inANewProcess;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    const auto loaded = inANewProcess.try_emplace(cases[i].save).first;
    if (loaded->second.empty()) loaded->second = LoadedInANewProcess(saves, cases[i].save);
    EXPECT_EQ(inSession[i], loaded->second);
  }
}
