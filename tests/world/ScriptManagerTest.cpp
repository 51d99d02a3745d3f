// The list of scripted scenes: reading "ScriptScene", asking the scenes in order each
// update, starting the first that wants to (its camera path and its steps), each scene at
// most once, broken scene tables, and the demo scenes of the game's content.
#include "world/ScriptManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/GameException.h"
#include "core/GlobalTimer.h"
#include "render/Camera.h"
#include "render/CameraInterpolator.h"
#include "render/CameraScript.h"
#include "script/LuaLayer.h"
#include "tests/script/ScriptTestEnv.h"
#include "world/ActionScript.h"
#include "world/Hero.h"
#include "tests/support/ContentFile.h"

namespace {

// Each NeedStart adds its digit to asked, so that string shows which scenes were asked and in what
// order. The globals go1 and go2 start as nil, which refuses the start until a test sets them. The
// second scene returns an extra value to see that the Lua stack is still left level.
constexpr const char* kTwoScenes = R"(
asked = ''
ScriptScene = {
  version = 2,      -- not a table: not a scene
  { NeedStart = function() asked = asked .. '1' return go1 end,
    Script = { {InitTime = '0:0:0', Do = function() log = (log or '') .. 'first' end} } },
  { NeedStart = function() asked = asked .. '2' return go2, 'extra' end,
    Script = { {InitTime = '0:0:0', Do = function() log = (log or '') .. 'second' end} },
    Camera = { {pos = {0, 5, -10}, rot = {-20, 0, 0}, {1, 0}},
               {pos = {5, 5, -10}, rot = {-20, 30, 0}, {2, 15}} } },
}
)";

class ScriptManagerTest : public testing::Test {
 protected:
  void TearDown() override {
    // The singletons go before the archive they were loaded from. One test also calls TearDown
    // itself after each of its cases, so running it again with everything already gone has to
    // work.
    KillSingleton<ScriptManager>();
    KillSingleton<ActionScript>();
    KillSingleton<CameraScript>();
    KillSingleton<CameraInterpolator>();
    m_pHero.reset();
    KillSingleton<CCamera>();
    KillSingleton<CGlobalTimer>();
    KillSingleton<lua::CLua>();
    m_pArchive.reset();
  }

  ScriptManager* Load(const std::string& script) {
    m_pArchive = std::make_unique<CScriptArchive>(std::initializer_list<std::pair<std::string, std::string>>{
        {"scriptscene.lua", script},
        // The camera path player's interpolator reads these.
        {"camera.lua", ContentFile("camera.lua")},
        {"path_camera.lua", ContentFile("path_camera.lua")}});
    // The Lua state, the started timer and the hero all exist before the manager is created, and
    // its Load comes last, reading scriptscene.lua from the archive made above.
    CSingleton<lua::CLua>::Instance();
    CSingleton<CGlobalTimer>::Instance()->Start();
    m_pHero = std::make_unique<CHero>("Warrior");
    ScriptManager* manager = CSingleton<ScriptManager>::Instance();
    manager->Load();
    return manager;
  }
  void Update(ScriptManager* manager) {
    // The height is compared around the call because NeedStart may return one value or several,
    // and anything left behind would pile up with each update.
    const int top = m_Lua.Top();
    manager->Update(33.0f);
    EXPECT_EQ(m_Lua.Top(), top) << "the Lua stack";
  }

  CScriptEnv m_Lua;
  std::unique_ptr<CScriptArchive> m_pArchive;
  std::unique_ptr<CHero> m_pHero;
};

}  // namespace

TEST_F(ScriptManagerTest, ListsTheTableValuedEntriesInLuasOrder) {
  ScriptManager* manager = Load(kTwoScenes);
  // The table has three entries, but version = 2 is a number and is passed over.
  ASSERT_EQ(manager->GetSceneCount(), 2u);
  // The first scene has no Camera and the second has one, so the two types also prove the order of
  // the list.
  EXPECT_EQ(manager->m_Scenes.front().m_pCamera->m_nType, LUA_TNIL);
  EXPECT_EQ(manager->m_Scenes.back().m_pCamera->m_nType, LUA_TTABLE);
  // A second Load starts the list again.
  manager->Load();
  // Adding to the old list instead of starting it again would give 4 here.
  EXPECT_EQ(manager->GetSceneCount(), 2u);
}

TEST_F(ScriptManagerTest, ScenesWaitForTheirConditionAndStartOneAtATimeInOrder) {
  ScriptManager* manager = Load(kTwoScenes);
  ActionScript* player = CSingleton<ActionScript>::Instance();
  Update(manager);
  Update(manager);
  // Neither condition holds, so each of the two updates asks both scenes: 1, 2, then 1, 2 again.
  EXPECT_EQ(m_Lua.Eval("asked"), "1212");
  EXPECT_FALSE(player->IsActive());
  EXPECT_EQ(manager->GetSceneCount(), 2u);

  // Both true: the first in the list starts in this update, the second in the next.
  m_Lua.Run("asked = '' go1 = true go2 = 1");
  // The value 1 in go2 counts as a yes just like true, as Lua treats only nil and false as a no.
  Update(manager);
  // The asking stops at the first yes, so scene 2 is not asked in this update although its
  // condition holds too.
  EXPECT_EQ(m_Lua.Eval("asked"), "1");
  EXPECT_EQ(manager->GetSceneCount(), 1u);
  EXPECT_TRUE(player->IsActive());
  // Starting a scene sets this on the hero even when the scene has no camera path of its own.
  EXPECT_TRUE(m_pHero->m_bCameraFollow);
  EXPECT_FALSE(CSingleton<CameraScript>::Instance()->IsPlaying());
  // The step's InitTime is 0:0:0, so it is due at once and an update of no length is enough to run
  // it.
  player->Update(0.0f);
  EXPECT_EQ(m_Lua.Eval("log"), "first");

  Update(manager);
  // Scene 1 has left the list, so only scene 2 adds its digit, even though go1 is still true.
  EXPECT_EQ(m_Lua.Eval("asked"), "12");
  EXPECT_EQ(manager->GetSceneCount(), 0u);
  // The second scene has a camera path.
  EXPECT_TRUE(CSingleton<CameraScript>::Instance()->IsPlaying());
  EXPECT_EQ(CSingleton<CameraScript>::Instance()->m_Keys.size(), 2u);
  player->Update(0.0f);
  EXPECT_EQ(m_Lua.Eval("log"), "firstsecond");

  // Every scene has played: nothing is asked any more.
  Update(manager);
  EXPECT_EQ(m_Lua.Eval("asked"), "12");
}

TEST_F(ScriptManagerTest, ABrokenStepNamesItsPathAfterItsSceneHasLeftTheList) {
  // The second step's InitTime is a table. Loading and starting the scene both pass, because the
  // error comes only when the player reaches the steps.
  ScriptManager* manager = Load(R"(
ScriptScene = { Intro = { NeedStart = function() return true end,
                          Script = { {InitTime = '0:0:0', Do = function() end}, {InitTime = {}} } } })");
  Update(manager);
  EXPECT_EQ(manager->GetSceneCount(), 0u);
  try {
    CSingleton<ActionScript>::Instance()->Update(0.0f);
    FAIL() << "the broken step went through";
  } catch (const CGameException& e) {
    // The message has to carry the full path from the global table down to the field, with the
    // step's index written as 2.0000, although the manager dropped the scene when it started.
    EXPECT_NE(std::string(e).find("GLOBAL.ScriptScene.Intro.Script[2.0000][\"InitTime\"] - не строка."),
              std::string::npos)
        << std::string(e);
  }
}

TEST_F(ScriptManagerTest, RefusesScenesWithoutAConditionOrSteps) {
  // In each scene table only the named field is at fault: the NeedStart cases have a valid Script,
  // and the Script cases use print as a function that passes the first check.
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"ScriptScene = { a = { Script = {} } }", "[\"NeedStart\"] - не функция."},
      {"ScriptScene = { a = { NeedStart = true, Script = {} } }", "[\"NeedStart\"] - не функция."},
      {"ScriptScene = { a = { NeedStart = print } }", "[\"Script\"] - не таблица."},
      {"ScriptScene = { a = { NeedStart = print, Script = 'steps' } }", "[\"Script\"] - не таблица."},
      {"ScriptScene = 5", "ScriptScene\"] - не таблица."},
      {"-- no scenes", "ScriptScene\"] - не таблица."},
  };
  for (const auto& c : cases) {
    // The last script assigns nothing, so the 5 from the case before it could otherwise be read as
    // its scene list.
    m_Lua.Run("ScriptScene = nil");
    try {
      Load(c.script);
      ADD_FAILURE() << "no exception for " << c.script;
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e).find(c.message), std::string::npos) << std::string(e);
    }
    // Every case needs new singletons, so the fixture is taken down by hand here; the next Load
    // builds them again.
    TearDown();
  }
}

TEST_F(ScriptManagerTest, TheGamesDemoScenePlaysOnceItsFlagIsSet) {
  ScriptManager* manager = Load(ContentFile("ScriptScene.lua"));
  ASSERT_EQ(manager->GetSceneCount(), 1u);
  ActionScript* player = CSingleton<ActionScript>::Instance();
  Update(manager);
  EXPECT_FALSE(player->IsActive());
  m_Lua.Run("ScriptSceneDemoStart = true");
  Update(manager);
  EXPECT_TRUE(player->IsActive());
  EXPECT_TRUE(CSingleton<CameraScript>::Instance()->IsPlaying());
  // 300 updates of 33.333332 come to about 10000, and this limit turns a scene that never ends
  // into a failed check below rather than a hang.
  for (int i = 0; i < 300 && player->IsActive(); ++i) player->Update(33.333332f);
  EXPECT_FALSE(player->IsActive());
  EXPECT_EQ(m_Lua.Eval("ScriptSceneDemoSteps"), "2");
  // The end of the scene clears what its start set on the hero.
  EXPECT_FALSE(m_pHero->m_bCameraFollow);
}

TEST_F(ScriptManagerTest, ASceneWhoseCameraPathCannotBeReadThrowsAndStaysListed) {
  // The only camera key lacks the third part that the keys of kTwoScenes have, such as {1, 0}, so
  // its path cannot be read.
  ScriptManager* manager = Load(R"(
ScriptScene = { { NeedStart = function() return true end, Script = {},
                  Camera = { {pos = {0, 1, 2}, rot = {0, 0, 0}} } } })");
  EXPECT_THROW(manager->Update(33.0f), CGameException);
  // The throw comes before the start has changed anything: the scene is still listed, the player
  // idle and the hero's flag unset.
  EXPECT_EQ(manager->GetSceneCount(), 1u);
  EXPECT_FALSE(CSingleton<ActionScript>::Instance()->IsActive());
  EXPECT_FALSE(m_pHero->m_bCameraFollow);
}
