// Saving and talking on the running world map as the player does it: F5 saves, the hero
// walks on while game time runs, F8 brings him and the time back (in a world built again, as
// every load into a world that has run is); a talk begun by walking to
// the person and clicking her shows the dialog picture, an answer is chosen by its number
// key and the hero walks again once the talk ends; a quick save of another continent
// changes the continent (the scripts are built again, the hero keeps his class and his saved
// place). After a restart of the game F8 brings back the saved hero and his place. A save
// made from the game menu and loaded from it in a new game shows the view it was saved with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "gui/Message.h"
#include "gui/MessageManager.h"
#include "render/RenderString.h"
#include "platform/EventInjection.h"
#include "script/Serializator.h"
#include "terrain/Clock.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/PictureShares.h"
#include "tests/e2e/support/WorldDriver.h"
#include "tests/support/TempDir.h"
#include "world/Hero.h"
#include "world/NPCCollector.h"
#include "world/Talker.h"
#include "world/WorldLevel.h"

namespace {

// Whether a message with that text is on screen (made and not yet gone).
bool ShowsMessage(const std::string& text) {
  const CMessageManager* manager = CSingleton<CMessageManager>::m_instance;
  if (manager == nullptr) return false;
  for (const CMessage* message : manager->m_Messages)
    if (message != nullptr && message->GetString() != nullptr && message->GetString()->GetText() == text) return true;
  return false;
}

void SaveKey(CEngineHarness& game, const char* name) {
  InjectKey(name, true);
  ASSERT_TRUE(game.RunFrames(2));
  InjectKey(name, false);
  ASSERT_TRUE(game.RunFrames(2));
}

D3DXVECTOR3 SaveHeroPos() { return CHero::Instance()->m_vPosition; }

float SaveDistanceXZ(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The game's time within the month in milliseconds: as the clock stands, and as the last
// save wrote it.
double SaveClockNow() { return CSingleton<CClock>::Instance()->Now(); }
double SaveTimeWritten(const CEngineHarness& game) {
  const auto field = [&](const char* name) { return game.LuaNumber(std::string("Serialize.Time.") + name); };
  return CClock::TimeMs(field("day"), field("hour"), field("min"), field("sec"), field("msec"));
}

// W held for a second: the hero walks. Nobody looks at the walk's pictures: its turns draw none.
void SaveWalk(CEngineHarness& game) {
  const CEngineHarness::CUndrawnTurns undrawn(game);
  InjectKey("W", true);
  ASSERT_TRUE(game.RunFrames(30));
  InjectKey("W", false);
  ASSERT_TRUE(game.RunFrames(4));
}

// Runs that many turns without drawing their pictures; false when the loop ended.
bool RunUndrawn(CEngineHarness& game, int turns) {
  const CEngineHarness::CUndrawnTurns undrawn(game);
  return game.RunFrames(turns);
}

// A new game of the warrior on the world map whose saves are damaged after they are made:
// each save passes through the Lua function damage(s), which the test sets. The messages the
// game shows gather in the Lua table said.
void StartWithDamagingSaves(CEngineHarness& game) {
  game.Start();
  game.LuaRun("heroType = 'Warrior'");
  game.Engine()->SetState(ES_NEW_GAME);
  ASSERT_TRUE(game.RunUntil([&] { return game.WorldLevelIsCurrent(); }, 20));
  game.LuaRun("said = {} local new = Message.new "
              "Message.new = function(self, text, ...) table.insert(said, text) return new(self, text, ...) end "
              "saveParts = SerializeTables.Save "
              "SerializeTables.Save = function(self, s) saveParts(self, s) damage(s) end");
}

// The share of pixels of the dialog picture's corner (6, 506 .. 88 high of 800 x 600) that
// differ between the two pictures of the 480 x 360 window.
double SaveDialogCornerChanged(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  int changed = 0, all = 0;
  for (int y = 306; y < 354; ++y) {
    for (int x = 5; x < 40; ++x, ++all) {
      if ((a[y * 480 + x] & 0xFFFFFF) != (b[y * 480 + x] & 0xFFFFFF)) ++changed;
    }
  }
  return static_cast<double>(changed) / all;
}

}  // namespace

TEST(WorldLevelSave, QuickSaveAndLoadATalkAContinentChangeAndARestart) {
  const TempDir kept(std::filesystem::temp_directory_path(), "corvanex-e2e-saves");  // outlives the first game
  D3DXVECTOR3 saved;
  {
    CEngineHarness game(ContentRun(""));
    game.Start();
    game.LuaRun("heroType = 'Valkyr'");
    game.Engine()->SetState(ES_NEW_GAME);
    ASSERT_TRUE(game.RunUntil([&] { return game.WorldLevelIsCurrent(); }, 20));
    ASSERT_TRUE(game.RunFrames(4));

    // F5 writes the quick save (with the continent it lies on, as the scripts of a world of
    // several continents keep it); the hero walks on while the game's clock runs; F8 puts him
    // and the time of day back.
    game.LuaRun("Serialize.curContinent = WorldLevel.curContinent");
    saved = SaveHeroPos();
    SaveKey(game, "F5");
    ASSERT_TRUE(game.RunFrames(2));
    ASSERT_TRUE(std::filesystem::exists(Serializator::SavePath("game0"))) << "F5 did not save";
    const double savedTime = SaveTimeWritten(game);
    SaveWalk(game);
    ASSERT_GT(SaveDistanceXZ(SaveHeroPos(), saved), 1.0f) << "the hero did not walk";
    ASSERT_TRUE(RunUndrawn(game, 60));
    ASSERT_GT(SaveClockNow() - savedTime, 60000.0) << "the game's clock does not run";
    SaveKey(game, "F8");
    ASSERT_TRUE(game.RunFrames(2));
    EXPECT_LT(SaveDistanceXZ(SaveHeroPos(), saved), 0.1f) << "F8 did not bring the hero back";
    // The load's time of day and the few frames run since.
    const double sinceSaved = SaveClockNow() - savedTime;
    EXPECT_TRUE(sinceSaved >= 0.0 && sinceSaved < 20000.0)
        << "F8 did not bring the time of day back: " << sinceSaved / 1000.0 << " game seconds after the saved time";
    EXPECT_TRUE(game.WorldLevelIsCurrent());
    // The load built the world again: its loading picture fades into the map first.
    ASSERT_TRUE(game.RunUntilFadeEnds());

    // A talk begun as a player begins it (the hero walked to Brenna, a click on her): the
    // dialog picture appears, "1" answers, Space goes on, the talk ends.
    const std::vector<std::uint32_t> before = game.BackBuffer();
    ASSERT_NO_FATAL_FAILURE(CWorldDriver(game).BeginTalkWith(NPCCollector::Instance()->FindFirst("Brenna")));
    CTalker* talker = CTalker::Get();
    // The first line once the letterbox has opened.
    ASSERT_TRUE(game.RunUntil([&] { return talker->GetState() == CTalker::TS_SPEECH; }, 60)) << "no first line";
    ASSERT_TRUE(game.RunFrames(2));
    EXPECT_GT(SaveDialogCornerChanged(before, game.BackBuffer()), 0.5) << "no dialog picture";
    // Brenna's greeting has four lines: Space goes on after each.
    for (int line = 0; line < 4 && talker->GetState() != CTalker::TS_CHOICE; ++line) SaveKey(game, "Space");
    ASSERT_TRUE(game.RunUntil([&] { return talker->GetState() == CTalker::TS_CHOICE; }, 30)) << "no answers offered";
    SaveKey(game, "1");
    ASSERT_TRUE(game.RunUntil([&] { return talker->GetState() == CTalker::TS_SPEECH; }, 60)) << "the answer was not taken";
    EXPECT_EQ(game.LuaString("Dialog.Answer"), "accept");
    SaveKey(game, "Space");
    ASSERT_TRUE(game.RunUntil([&] { return !talker->IsBusy(); }, 60)) << "the talk did not end";
    const D3DXVECTOR3 talked = SaveHeroPos();
    SaveWalk(game);
    EXPECT_GT(SaveDistanceXZ(SaveHeroPos(), talked), 1.0f) << "the hero does not walk after the talk";

    // The quick save lies on another continent: loading it changes the continent.
    game.LuaRun("NeedChangeContinent = function() return true end WorldLevel.marker = 1");
    SaveKey(game, "F8");
    ASSERT_TRUE(game.RunUntil([&] { return game.WorldLevelIsCurrent() && game.LuaString("type(WorldLevel.marker)") == "nil"; }, 20))
        << "the continent did not change";
    EXPECT_EQ(game.LuaString("heroType"), "Valkyr");
    EXPECT_EQ(CEngine::GetWorldLevel()->GetHeroType(), Valkyr);
    EXPECT_LT(SaveDistanceXZ(SaveHeroPos(), saved), 0.1f) << "the saved place was lost with the continent";
    SaveWalk(game);
    EXPECT_GT(SaveDistanceXZ(SaveHeroPos(), saved), 1.0f) << "the new level does not run";
    std::filesystem::copy(game.GameDir() + "Saves", kept.Dir(), std::filesystem::copy_options::recursive);
  }

  // The game starts again on the same saves: F8 brings back the valkyrie where she was.
  CEngineHarness game(ContentRun("-nologo"));
  std::filesystem::copy(kept.Dir(), game.GameDir() + "Saves", std::filesystem::copy_options::recursive);
  game.Start();
  ASSERT_TRUE(game.RunFrames(4));
  ASSERT_EQ(CHero::Instance()->GetType(), Warrior);
  SaveKey(game, "F8");
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(CHero::Instance()->GetType(), Valkyr);
  EXPECT_LT(SaveDistanceXZ(SaveHeroPos(), saved), 0.1f) << "the restart lost the saved place";
}

// A quick save that one part refuses (the hero's class, the journal) changes nothing when F8
// loads it: the hero stays where he walked, the journal and Serialize stay; one that asks
// for another continent does not tear the world down.
TEST(WorldLevelSave, RefusedQuickSaveLeavesTheWorldAsItWas) {
  CEngineHarness game(ContentRun(""));
  ASSERT_NO_FATAL_FAILURE(StartWithDamagingSaves(game));
  const char* const damages[] = {"s.HeroPos.type = 7", "s.Journal = {'a note', {}}"};
  // What is checked is the game's state, never a picture: the turns draw none.
  const CEngineHarness::CUndrawnTurns undrawn(game);
  for (const char* damage : damages) {
    SCOPED_TRACE(damage);
    game.LuaRun(std::string("damage = function(s) ") + damage + " end");
    SaveKey(game, "F5");
    ASSERT_TRUE(game.RunFrames(2));
    SaveWalk(game);
    const D3DXVECTOR3 walked = SaveHeroPos();
    game.LuaRun("Journal:Add('kept', 'A note of the running game.') notes = Journal.Entries running = Serialize");
    for (const char* far : {"false", "true"}) {
      game.LuaRun(std::string("NeedChangeContinent = function() return ") + far + " end WorldLevel.marker = 1");
      SaveKey(game, "F8");
      ASSERT_TRUE(game.RunFrames(4));
      EXPECT_EQ(game.LuaString("said[#said]"), "This save is damaged and cannot be loaded") << far;
      EXPECT_EQ(game.LuaString("tostring(WorldLevel.marker)"), "1") << far;
      EXPECT_LT(SaveDistanceXZ(SaveHeroPos(), walked), 0.01f) << far;
      EXPECT_EQ(CHero::Instance()->GetType(), Warrior) << far;
      EXPECT_EQ(game.LuaString("tostring(rawequal(Journal.Entries, notes) and rawequal(Serialize, running))"), "true")
          << far;
    }
  }
}


// A quick save whose fields cannot be a state of the game (damaged after F5 wrote it, as a
// damaged or edited file would be) is refused when F8 loads it: the player is told, the
// hero, the army, the quests and Serialize stay as they were, and the refusal names the
// field. One case per kind of field the check refuses.
TEST(WorldLevelSave, AQuickSaveThatCannotBeAGameIsRefusedNamingTheField) {
  CEngineHarness game(ContentRun(""));
  ASSERT_NO_FATAL_FAILURE(StartWithDamagingSaves(game));
  const struct {
    const char* damage;
    const char* field;
    bool otherContinent;
  } cases[] = {
      {"s.Camera.distance = 0/0", "Camera.distance", false},
      {"s.Camera.rotation = 'up'", "Camera.rotation", false},
      {"s.Camera.onGround = 1", "Camera.onGround", false},
      {"s.HeroPos.pos.x = 1e30", "HeroPos.pos.x", false},
      {"s.HeroPos.pos.z = -1e30", "HeroPos.pos.z", false},
      {"s.HeroPos.pos.x = 'a'", "HeroPos.pos.x", false},
      {"s.HeroPos.type = '1'", "HeroPos.type", false},
      {"s.HeroArmy.Troops = 'many'", "Serialize.HeroArmy.Troops", false},
      {"s.HeroArmy.Troops[2].Unit = 'Dragon'", "Serialize.HeroArmy.Troops[2].Unit", false},
      {"s.HeroArmy.Troops[2].Units = {1e9}", "Serialize.HeroArmy.Troops[2].Units[1]", false},
      {"s.HeroArmy.Troops[3].Units[2] = {Health = 1e9}", "Serialize.HeroArmy.Troops[3].Units[2]", false},
      {"for i = 1, 11 do s.HeroArmy.Troops[2].Units[i] = 1 end", "Serialize.HeroArmy.Troops[2].Units", false},
      {"s.Quests.WolvesOfTheForest.PackDefeated = 'yes'", "Serialize.Quests.WolvesOfTheForest.PackDefeated", false},
      {"s.Quests.LostSheep.SheepFound = 0/0", "Serialize.Quests.LostSheep.SheepFound", false},
      {"s.Quests.LostSheep.CheckFinish = true", "Serialize.Quests.LostSheep.CheckFinish", false},
      {"s.Quests.LostSheep = 5", "Serialize.Quests.LostSheep", false},
      {"s.DefeatedArmies = {{}}", "Serialize.DefeatedArmies[1]", false},
      {"s.curContinent = 2", "curContinent", true},
      {"s.curContinent = -1", "curContinent", true},
      // Loaded where the game is, as the content loads a save of another continent.
      {"s.curContinent = 99", "curContinent", false},
      {"s.curContinent = 0/0", "curContinent", false},
      {"s.curContinent = nil", "curContinent", false},
  };
  // What is checked is the game's state, never a picture: the turns draw none.
  const CEngineHarness::CUndrawnTurns undrawn(game);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    game.LuaRun(std::string("damage = function(s) ") + c.damage + " end");
    SaveKey(game, "F5");
    ASSERT_TRUE(game.RunFrames(2));
    SaveWalk(game);
    const D3DXVECTOR3 walked = SaveHeroPos();
    game.LuaRun("said = {} army = HeroArmy.Troops packDefeated = Quest.WolvesOfTheForest.PackDefeated "
                "running = Serialize WorldLevel.marker = 1");
    game.LuaRun(std::string("NeedChangeContinent = function() return ") + (c.otherContinent ? "true" : "false") +
                " end");
    SaveKey(game, "F8");
    ASSERT_TRUE(game.RunFrames(4));
    EXPECT_EQ(game.LuaString("tostring(said[#said])"), "This save is damaged and cannot be loaded");
    EXPECT_EQ(game.LuaString("tostring(WorldLevel.marker)"), "1") << "the world was rebuilt";
    EXPECT_EQ(game.Engine()->m_nState == ES_CHANGE_CONTINENT, false);
    EXPECT_LT(SaveDistanceXZ(SaveHeroPos(), walked), 0.01f);
    EXPECT_EQ(game.LuaString("tostring(rawequal(HeroArmy.Troops, army) and rawequal(Serialize, running) and "
                             "Quest.WolvesOfTheForest.PackDefeated == packDefeated)"),
              "true");
    // The reason, as the load gives it to whoever asked for it.
    game.LuaRun("ok, why = pcall(Serializator.Load, Serializator, 'game0')");
    EXPECT_EQ(game.LuaString("tostring(ok)"), "false");
    EXPECT_NE(game.LuaString("tostring(why)").find(c.field), std::string::npos) << game.LuaString("tostring(why)");
    game.LuaRun("NeedChangeContinent = function() return false end");
  }
  // The same quick save undamaged loads.
  game.LuaRun("damage = function(s) end");
  SaveKey(game, "F5");
  ASSERT_TRUE(game.RunFrames(2));
  game.LuaRun("ok, why = pcall(Serializator.Load, Serializator, 'game0')");
  EXPECT_EQ(game.LuaString("tostring(ok)"), "true") << game.LuaString("tostring(why)");
}

// A save made from the game menu (Escape, Save, "Slot 1") and loaded from it in a new game
// process shows the view it was saved with. The camera shows the menu's own view while the
// menu covers the map; a save that kept that view showed the loaded world from under the
// ground, upside down.
TEST(WorldLevelSave, ASaveFromTheGameMenuLoadsWithItsViewInANewGame) {
  const TempDir kept(std::filesystem::temp_directory_path(), "corvanex-e2e-saves");  // outlives the first game
  std::vector<std::uint32_t> savedView;
  {
    CEngineHarness game(WorldRunHeroStanding());
    game.Start();
    ASSERT_TRUE(game.RunUntilFadeEnds());
    // The camera turned away from the new game's view (the right button held, the mouse
    // moved 60 degrees' worth), so that only a loaded camera gives the saved picture back.
    InjectMouseButton(InjectedButton::Right, true, 240, 180);
    ASSERT_TRUE(game.RunFrames(2));
    InjectMouseMove(240, 180, 120, 0);
    ASSERT_TRUE(game.RunFrames(2));
    InjectMouseButton(InjectedButton::Right, false, 240, 180);
    ASSERT_TRUE(game.RunFrames(10));
    ASSERT_NO_FATAL_FAILURE(CWorldDriver(game).ChooseInGameMenu("Save", "Save", "Slot 1"));
    ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("GameMenu"); }, 30)) << "the save screen stayed";
    // Back on the menu, the player is told the game was saved, and the message stays to be read.
    ASSERT_TRUE(game.RunFrames(6));
    EXPECT_TRUE(ShowsMessage("Game saved")) << "nothing says the game was saved";
    ASSERT_TRUE(game.ClickButton("Continue"));
    ASSERT_TRUE(game.RunUntil([&] { return game.WorldLevelIsCurrent(); }, 30)) << "Continue did not close the menu";
    ASSERT_TRUE(game.RunFrames(10));
    savedView = game.BackBuffer();
    ASSERT_TRUE(std::filesystem::exists(Serializator::SavePath("game1"))) << "slot 1 was not written";
    std::filesystem::copy(game.GameDir() + "Saves", kept.Dir(), std::filesystem::copy_options::recursive);
  }

  CEngineHarness game(WorldRunHeroStanding());
  std::filesystem::copy(kept.Dir(), game.GameDir() + "Saves", std::filesystem::copy_options::recursive);
  game.Start();
  ASSERT_TRUE(game.RunUntilFadeEnds());
  ASSERT_TRUE(game.RunFrames(10));
  ASSERT_GT(ChangedShare(savedView, game.BackBuffer()), 0.3) << "the new game already shows the saved view";
  game.LuaRun("WorldLevel.beforeLoad = true");
  ASSERT_NO_FATAL_FAILURE(CWorldDriver(game).ChooseInGameMenu("Load", "Load", "Slot 1"));
  // The load builds the world again (the mark goes with the old one), whose loading picture
  // then fades into the map.
  ASSERT_TRUE(game.RunUntil(
      [&] { return game.WorldLevelIsCurrent() && game.LuaString("tostring(WorldLevel.beforeLoad)") == "nil"; }, 60))
      << "the chosen save did not close the menu";
  ASSERT_TRUE(game.RunUntilFadeEnds());
  ASSERT_TRUE(game.RunFrames(10));
  const std::vector<std::uint32_t> loadedView = game.BackBuffer();
  const ST_VIEW_SHARES shares = ViewShares(loadedView, 480, 360, kWorldBarHeight);
  EXPECT_LT(shares.lowerSky, 0.5) << "the lower half of the loaded view is not ground";
  EXPECT_LT(shares.topBlack, 0.5) << "the top of the loaded view is black, not sky";
  EXPECT_LT(ChangedShare(savedView, loadedView), 0.3) << "the loaded game does not look as it was saved";
}
