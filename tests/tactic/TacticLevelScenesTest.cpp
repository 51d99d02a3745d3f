// The tactical level's screens and the way back from them: the spell book, the game menu,
// defeat and victory with the story units' pictures, each leave mode's next scene and
// return, and the teardown of a battle.
#include <gtest/gtest.h>

#include <string>

#include "core/GameException.h"
#include "core/RefPtr.h"
#include "core/UsualCollector.h"
#include "render/RenderObject.h"
#include "script/ScriptObjectScene.h"
#include "tests/tactic/FakeSpell.h"
#include "tests/tactic/TacticLevelTestEnv.h"

namespace {

class TacticLevelScenesTest : public CTacticLevelFixture {};

// The world level the battle goes back to.
class CPreviousScene : public CScene {};

// A world object that draws nothing.
class CWorldThing : public CRenderObject {
 public:
  void Render() override {}
};

}  // namespace

TEST(TacticLevelStoryUnits, EachStoryUnitHasItsPictureAndNoOtherUnitHasOne) {
  const struct {
    const char* unit;
    const char* picture;
  } cases[] = {{"uValkyr1", "scrIlsaDead.tga"}, {"uValkyr2", "scrIlsaDead.tga"}, {"uValkyr2_ring", "scrIlsaDead.tga"},
               {"uValkyr3", "scrIlsaDead.tga"}, {"uCorin2", "scrCorinDead.tga"}, {"uCorin3", "scrCorinDead.tga"},
               {"uAldric", "scrAldricDead.tga"}, {"uCorin1", ""},                 {"uValkyr", ""},
               {"uvalkyr2", ""},                {"", ""},                         {"uAldric ", ""}};
  for (const auto& c : cases) EXPECT_EQ(CTacticLevel::StoryPictureOfUnit(c.unit), c.picture) << c.unit;
}

TEST_F(TacticLevelScenesTest, AVictoryInWhichAStoryUnitDiedShowsItsDefeatPicture) {
  CTacticAI* ai = StartBattle({"MakeTroop('uWolf', 2)", "MakeTroop('uValkyr2', 1)"}, {"MakeTroop('uWolf', 1)"});
  ai->HeroTroop(0).RemoveCreature(0);  // a fallen wolf is no story
  EXPECT_EQ(m_pLevel->StoryUnitPicture(), "");
  ai->HeroTroop(1).RemoveCreature(0);
  m_pLevel->Victory();
  EXPECT_FALSE(m_pLevel->IsVictory());
  EXPECT_EQ(m_pLevel->GetLeaveMode(), CTacticLevel::LM_DEFEAT);
  EXPECT_EQ(m_Script.Eval("opened"), "Defeat");
  EXPECT_EQ(m_Script.Eval("openedArgs.bgnd"), "scrIlsaDead.tga");
  EXPECT_EQ(Calls(), "EndBattle, open Defeat");
  ASSERT_EQ(m_GUIHost.m_Requests.size(), 1u);
  EXPECT_EQ(m_GUIHost.m_Requests[0], E_GUI_ENGINE_REQUEST::ReturnScene);
}

TEST_F(TacticLevelScenesTest, AVictoryWithoutStoryDeathsShowsTheVictoryScreen) {
  StartBattle({"MakeTroop('uWolf', 2)"}, {"MakeTroop('uWolf', 1)"});
  m_pLevel->Victory();
  EXPECT_TRUE(m_pLevel->IsVictory());
  EXPECT_EQ(m_pLevel->GetLeaveMode(), CTacticLevel::LM_VICTORY);
  EXPECT_EQ(Calls(), "EndBattle, open TacticalEndVictory");
  EXPECT_EQ(m_Script.Eval("openedArgs"), "nil");
}

TEST_F(TacticLevelScenesTest, EveryLeaveModeNamesItsNextSceneAndComesBackItsWay) {
  CPreviousScene world;
  m_pLevel->Activate(&world);
  CTacticAI* ai = StartBattle({"MakeTroop('uWolf', 2, { Magic = 3, Intelligence = 7 })"}, {"MakeTroop('uWolf', 1)"});
  const CFakeSpellScope spells;

  // 1: the spell book, with the acting troop's magic; a chosen spell is cast on the way back.
  m_pLevel->OpenSpellBook();
  EXPECT_EQ(m_pLevel->GetLeaveMode(), CTacticLevel::LM_SPELL_BOOK);
  EXPECT_EQ(m_Script.Eval("openedArgs.Magic .. ' ' .. openedArgs.Scene .. ' ' .. openedArgs.CurIntelligence .. ' ' .. "
                          "openedArgs.UnitName"),
            "3 Tactic 7 uWolf");
  CScene* book = m_pLevel->GetNextScene();
  ASSERT_NE(book, nullptr);
  EXPECT_NE(book, &world);
  m_Script.Run("GUIScene.SpellBook.SelectedSpell = 'spA01'");
  m_pLevel->Resume();
  EXPECT_EQ(g_FakeSpellLog.made, 1);
  EXPECT_TRUE(ai->m_bSpellPending) << "the turn engine aims the chosen spell";
  EXPECT_EQ(m_pLevel->m_pChildScene.Get(), nullptr);
  EXPECT_EQ(g_pScriptObjectScene, m_pLevel);
  // Without a chosen spell nothing is cast.
  m_Script.Run("GUIScene.SpellBook.SelectedSpell = nil");
  m_pLevel->OpenSpellBook();
  m_pLevel->Resume();
  EXPECT_EQ(g_FakeSpellLog.made, 1);

  // 4: the game menu; closed, the battle goes on unless a saved game is being loaded.
  m_GUIHost.m_Requests.clear();
  m_pLevel->OpenGameMenu();
  EXPECT_EQ(m_Script.Eval("tostring(openedArgs.isTactic)"), "true");
  EXPECT_EQ(m_pLevel->GetNextScene(), m_pLevel->m_pScreen.Get());
  m_Script.Run("WorldLevel = { SaveLoad = 5 }");
  m_pLevel->Resume();
  EXPECT_EQ(m_pLevel->GetLeaveMode(), CTacticLevel::LM_GAME_MENU);
  EXPECT_EQ(m_pLevel->m_pScreen.Get(), nullptr);
  ASSERT_EQ(m_GUIHost.m_Requests.size(), 1u);  // only the opening
  m_pLevel->OpenGameMenu();
  m_Script.Run("WorldLevel.SaveLoad = function() end");
  m_pLevel->Resume();
  EXPECT_EQ(m_pLevel->GetLeaveMode(), CTacticLevel::LM_PREVIOUS);
  ASSERT_EQ(m_GUIHost.m_Requests.size(), 3u);
  EXPECT_EQ(m_GUIHost.m_Requests.back(), E_GUI_ENGINE_REQUEST::NextScene);

  // 2 and 3: the end screens; closed, the level calls DeInit and goes back to the world.
  for (bool victory : {false, true}) {
    m_Script.Run("calls = {}");
    m_GUIHost.m_Requests.clear();
    if (victory) {
      m_pLevel->Victory();
    } else {
      m_pLevel->Defeat("scrYouAreDead.tga");
    }
    EXPECT_EQ(m_pLevel->GetLeaveMode(), victory ? CTacticLevel::LM_VICTORY : CTacticLevel::LM_DEFEAT);
    EXPECT_EQ(m_pLevel->GetNextScene(), m_pLevel->m_pScreen.Get());
    m_pLevel->Resume();
    EXPECT_EQ(m_pLevel->GetLeaveMode(), CTacticLevel::LM_PREVIOUS) << victory;
    EXPECT_EQ(m_pLevel->m_pScreen.Get(), nullptr);
    EXPECT_EQ(Calls(), std::string("EndBattle, open ") + (victory ? "TacticalEndVictory" : "Defeat") + ", DeInit");
    ASSERT_EQ(m_GUIHost.m_Requests.size(), 2u);
    EXPECT_EQ(m_GUIHost.m_Requests[1], E_GUI_ENGINE_REQUEST::NextScene);
    EXPECT_EQ(m_pLevel->IsVictory(), victory);
  }

  // 0: back to the world level, which the scripts no longer see as the battle.
  EXPECT_EQ(m_pLevel->GetNextScene(), &world);
  EXPECT_EQ(m_Script.Eval("TacticLevel.Scene"), "nil");
  (void)ai;
}

TEST_F(TacticLevelScenesTest, TheCallbackTableLeavesAndSwitchesTheUseCursor) {
  const struct {
    int index;
    int result;
    int leaveMode;
    bool useCursor;
    std::size_t requests;
  } cases[] = {{2, 0, 0, true, 0}, {3, 0, 0, false, 0}, {1, 0, 1, false, 1}, {0, 0, 0, false, 2},
               {4, -1, 0, false, 2}, {-1, -1, 0, false, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(m_pLevel->OnCallBack(c.index, nullptr), c.result) << c.index;
    EXPECT_EQ(m_pLevel->GetLeaveMode(), c.leaveMode) << c.index;
    EXPECT_EQ(m_pLevel->m_bUseCursor, c.useCursor) << c.index;
    EXPECT_EQ(m_GUIHost.m_Requests.size(), c.requests) << c.index;
  }
  EXPECT_EQ(CTacticLevel::CallBackIndex("CursorUse"), 2);
  EXPECT_EQ(CTacticLevel::CallBackIndex("Nothing"), -1);
}

TEST_F(TacticLevelScenesTest, ClearingReleasesTheBattleOnceAndASecondClearDoesNothing) {
  // Nothing set up: nothing to release.
  m_pLevel->ClearBattle();
  EXPECT_TRUE(m_pLevel->IsCleared());
  StartBattle({"MakeTroop('uWolf', 3)"}, {"MakeTroop('uWolf', 2)"});
  m_pLevel->OpenGameMenu();
  ASSERT_NE(m_pLevel->m_pScreen.Get(), nullptr);
  m_pLevel->ClearBattle();
  EXPECT_TRUE(m_pLevel->IsCleared());
  EXPECT_EQ(m_pLevel->GetTacticAI(), nullptr);
  EXPECT_EQ(m_pLevel->m_pScreen.Get(), nullptr);
  EXPECT_EQ(m_pLevel->GetObjects().size(), 0u);  // the engine, the creatures: all gone (ASan)
  EXPECT_EQ(CTacticLevel::Current(), nullptr);
  m_pLevel->ClearBattle();
  EXPECT_TRUE(m_pLevel->IsCleared());
}

TEST_F(TacticLevelScenesTest, WithoutAContinentTheBattleIsRefusedAndNothingIsTaken) {
  CUsualCollector world;
  auto* tree = new CWorldThing();
  tree->m_sName = "Tree";
  auto* land = new CWorldThing();
  land->m_sName = "Continent4";  // not a battle continent
  world.AddObject(tree);
  world.AddObject(land);
  const std::list<CUpdateObject*> objects(world.GetObjects().begin(), world.GetObjects().end());
  try {
    m_pLevel->Init(objects);
    FAIL() << "a battle without a continent was set up";
  } catch (const CGameException& error) {
    EXPECT_NE(std::string(error.what()).find("Continent1"), std::string::npos) << error.what();
  }
  EXPECT_TRUE(m_pLevel->IsCleared());
  EXPECT_EQ(m_pLevel->GetObjects().size(), 0u);
  EXPECT_EQ(tree->m_pCollector, &world);
  EXPECT_EQ(land->m_pCollector, &world);
  EXPECT_EQ(Calls(), "");  // the scripts were not told of a battle
}

// The turn engine ends its battle and opens the game menu through its own level: the hero
// fallen opens the defeat screen, the enemy beaten the victory screen once the hero has
// played his victory (once, not every frame after), Escape with nothing to take back the
// game menu; a pending spell or the opening's flight takes Escape instead. The battle's hero
// is its turn engine's hero creature, and no creature is once the battle is cleared.
TEST_F(TacticLevelScenesTest, TheTurnEngineOpensItsLevelsEndScreensAndGameMenu) {
  enum class E_ACT { HeroFalls, EnemyBeaten, Escape, EscapeWithSpell, EscapeInOpening };
  const struct {
    const char* name;
    E_ACT act;
    const char* calls;
  } cases[] = {
      {"the hero falls", E_ACT::HeroFalls, "EndBattle, open Defeat"},
      {"the enemy is beaten", E_ACT::EnemyBeaten, "EndBattle, open TacticalEndVictory"},
      {"Escape", E_ACT::Escape, "open GameMenu"},
      {"Escape with a spell pending", E_ACT::EscapeWithSpell, ""},
      {"Escape during the opening", E_ACT::EscapeInOpening, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh level for each case: no screen of the one before is open.
    KillSingleton<CTacticLevel>();
    m_pLevel = CSingleton<CTacticLevel>::Instance();
    nScript::Table("TacticLevel").SetObject("Scene", m_pLevel);
    CTacticAI* ai = StartBattle({"MakeTroop('Wolf', 2, nil)"}, {"MakeTroop('Wolf', 1, nil)"});
    ai->m_pLevel = m_pLevel;
    ai->m_pInput = m_pInput;
    ai->StartTurns();
    ai->m_nPhase = TP_PLAYER_TURN;
    ai->m_fFlyTime = -1.0f;
    CTacticCreature* hero = ai->m_pHeroCreature;
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(CTacticLevel::IsPlayerHero(hero));
    EXPECT_FALSE(CTacticLevel::IsPlayerHero(ai->HeroTroop(0).m_live[1])) << "the hero's troop mate";
    EXPECT_FALSE(CTacticLevel::IsPlayerHero(ai->EnemyTroop(0).m_live[0]));
    EXPECT_FALSE(CTacticLevel::IsPlayerHero(nullptr));
    m_Script.Run("calls = {}");

    auto escape = [&] {
      m_pInput->m_Keys.Clear();
      m_pInput->m_Keys.Push(NInput::ST_KEY_TYPE{1, 1});
      ai->ProcessPlayerInput();
      m_pInput->m_Keys.Clear();
    };
    switch (c.act) {
      case E_ACT::HeroFalls:
        hero->Kill();
        ai->NextTroop();
        break;
      case E_ACT::EnemyBeaten:
        ai->KillEnemyArmy();
        ASSERT_EQ(ai->GetPhase(), TP_VICTORY);
        ai->Update(40.0f);  // the hero plays his victory
        if (hero->IsBusy()) {
          EXPECT_EQ(Calls(), "") << "the screen waits for the hero";
        }
        hero->SetIdle();
        for (int frame = 0; frame < 3; ++frame) ai->Update(40.0f);
        break;
      case E_ACT::Escape:
        escape();
        break;
      case E_ACT::EscapeWithSpell:
        ai->m_bSpellPending = true;
        escape();
        EXPECT_FALSE(ai->m_bSpellPending) << "Escape drops the spell";
        break;
      case E_ACT::EscapeInOpening:
        ai->m_fFlyTime = 10.0f;
        escape();
        break;
    }
    EXPECT_EQ(Calls(), c.calls);
  }
  m_pLevel->ClearBattle();
  EXPECT_EQ(CTacticLevel::Current(), nullptr);
  EXPECT_FALSE(CTacticLevel::IsPlayerHero(nullptr));
}
