// Timed steps of scripted scenes: step times from "m:s:f" texts (hostile ones included),
// steps run at their times in array order, the hero's camera-follow flag and the camera
// distance, restarts, and steps that cannot be read.
#include "world/ActionScript.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "core/GameException.h"
#include "core/RefPtr.h"
#include "render/Camera.h"
#include "script/LOTable.h"
#include "script/LuaLayer.h"
#include "tests/script/ScriptTestEnv.h"
#include "world/Hero.h"
#include "world/ScriptTime.h"

TEST(ParseScriptTimeTest, ReadsMinutesSecondsAndFrames) {
  const struct {
    std::string text;
    float ms;
  } cases[] = {
      {"0:1:15", 1500.0f},
      {"1 0 0", 60000.0f},
      {"0:0:0", 0.0f},
      {"0:0:1", 33.333332f},
      {"2:30:3", 150100.0f},
      {"0 : 1 : 15", 1500.0f},       // blanks and colons mixed
      {"::::0::1::15", 1500.0f},     // empty fields do not count
      {"  1  ", 60000.0f},           // missing fields count 0
      {"0:2", 2000.0f},
      {"", 0.0f},
      {":: ::", 0.0f},
      {"1:2:3:4:5", 62100.0f},       // fields beyond the third are ignored
      {"x:1:y", 1000.0f},            // a field that is no number reads 0
      {"1.9:0:0", 60000.0f},         // the whole part
      {"-1:0:0", -60000.0f},
      {"0:0:30", 1000.0f},
      {"\t1\t0\t0", 60000.0f},       // a tab is not a separator: the number ends at it
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ParseScriptTime(c.text.c_str()), c.ms) << '"' << c.text << '"';
}

TEST(ParseScriptTimeTest, HostileTextsStayInsideTheirBounds) {
  EXPECT_EQ(ParseScriptTime(nullptr), 0.0f);
  // A text of one character on the heap: reading past it would be caught.
  const std::unique_ptr<char[]> tiny(new char[2]{'3', '\0'});
  EXPECT_FLOAT_EQ(ParseScriptTime(tiny.get()), 180000.0f);
  // Only 255 characters are read: a field that starts at character 256 is cut off.
  EXPECT_FLOAT_EQ(ParseScriptTime((std::string(254, ' ') + "7").c_str()), 420000.0f);
  EXPECT_FLOAT_EQ(ParseScriptTime((std::string(255, ' ') + "7").c_str()), 0.0f);
  EXPECT_FLOAT_EQ(ParseScriptTime((std::string(254, ' ') + "12").c_str()), 60000.0f);
  // Numbers beyond an int read as the nearest int, without overflow.
  EXPECT_FLOAT_EQ(ParseScriptTime("99999999999999999999:0:0"), static_cast<float>(INT_MAX) * 60000.0f);
  EXPECT_FLOAT_EQ(ParseScriptTime("0:0:-99999999999999999999"), static_cast<float>(INT_MIN) * 33.33333206f);
  EXPECT_FLOAT_EQ(ParseScriptTime(std::string(100000, '9').c_str()), static_cast<float>(INT_MAX) * 60000.0f);
  EXPECT_FLOAT_EQ(ParseScriptTime(std::string(100000, ':').c_str()), 0.0f);
}

namespace {

class ActionScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    CSingleton<lua::CLua>::Instance();
    m_pHero = std::make_unique<CHero>("Warrior");
    m_pCamera = CSingleton<CCamera>::Instance();
    m_pCamera->m_fDistance = 24.0f;
    m_pCamera->m_bOrbitChanged = false;
    m_pPlayer = CSingleton<ActionScript>::Instance();
  }
  void TearDown() override {
    KillSingleton<ActionScript>();
    m_pHero.reset();
    KillSingleton<CCamera>();
    KillSingleton<lua::CLua>();
  }

  // Global Steps = the code; `log` gathers what the steps write.
  CRefPtr<lua::CLOTable> Steps(const std::string& code) {
    m_Lua.Run(("log = '' Steps = " + code).c_str());
    return lua::GetGlobalTable()->GetTable("Steps");
  }
  void Update(float ms) {
    const int top = m_Lua.Top();
    m_pPlayer->Update(ms);
    EXPECT_EQ(m_Lua.Top(), top) << "the Lua stack";
  }
  std::string Log() const { return m_Lua.Eval("log"); }

  CScriptEnv m_Lua;
  std::unique_ptr<CHero> m_pHero;
  CCamera* m_pCamera = nullptr;
  ActionScript* m_pPlayer = nullptr;
};

// Each step appends its letter and returns a few values that must not stay on the stack.
constexpr const char* kThreeSteps =
    "{ {InitTime = '0:0:15', Do = function() log = log .. 'a' return 1, 2, 3 end},"
    "  {InitTime = '0 1 0', Do = function() log = log .. 'b' return 'x' end},"
    "  {InitTime = '0:2:0', Do = function() log = log .. 'c' end} }";

}  // namespace

TEST_F(ActionScriptTest, InactiveUntilStartedThenTheCameraAndTheHeroFollowTheScene) {
  EXPECT_FALSE(m_pPlayer->IsActive());
  Update(5000.0f);
  EXPECT_FALSE(m_pHero->m_bCameraFollow);

  const CRefPtr<lua::CLOTable> steps = Steps(kThreeSteps);
  m_pPlayer->Start(steps.Get());
  EXPECT_TRUE(m_pPlayer->IsActive());
  EXPECT_EQ(m_pPlayer->m_nStep, 1u);
  EXPECT_FLOAT_EQ(m_pPlayer->m_fStepTime, 500.0f);
  EXPECT_EQ(m_pPlayer->m_fElapsed, 0.0f);
  EXPECT_TRUE(m_pHero->m_bCameraFollow);
  EXPECT_EQ(m_pCamera->m_fDistance, 10.0f);
  EXPECT_TRUE(m_pCamera->m_bOrbitChanged);
}

TEST_F(ActionScriptTest, ThreeStepsRunAtTheirTimesThenTheHerosFlagGoesBackOnce) {
  m_pPlayer->Start(Steps(kThreeSteps).Get());
  Update(400.0f);
  EXPECT_EQ(Log(), "");
  Update(99.0f);
  EXPECT_EQ(Log(), "");
  Update(1.0f);
  EXPECT_EQ(Log(), "a");
  EXPECT_TRUE(m_pHero->m_bCameraFollow);
  // 2000 ms reached in one update: both remaining steps run in it, in order.
  Update(1500.0f);
  EXPECT_EQ(Log(), "abc");
  EXPECT_FALSE(m_pPlayer->IsActive());
  EXPECT_FALSE(m_pHero->m_bCameraFollow);
  EXPECT_FALSE(m_pPlayer->m_pFunction);
  // Over: no more calls, no more toggles.
  Update(10000.0f);
  EXPECT_EQ(Log(), "abc");
  EXPECT_FALSE(m_pHero->m_bCameraFollow);
}

TEST_F(ActionScriptTest, AStepTimeEarlierThanThePreviousRunsAtOnce) {
  m_pPlayer->Start(Steps("{ {InitTime = '0:2:0', Do = function() log = log .. 'a' end},"
                         "  {InitTime = '0:0:0', Do = function() log = log .. 'b' end},"
                         "  {InitTime = '0:3:0', Do = function() log = log .. 'c' end} }")
                       .Get());
  Update(2000.0f);
  EXPECT_EQ(Log(), "ab");
  EXPECT_TRUE(m_pPlayer->IsActive());
}

TEST_F(ActionScriptTest, ANewStartReplacesThePlayingSceneAndTogglesTheFlagAgain) {
  m_pPlayer->Start(Steps(kThreeSteps).Get());
  Update(600.0f);
  EXPECT_EQ(Log(), "a");
  m_pPlayer->Start(Steps("{ {InitTime = '0:0:3', Do = function() log = log .. 'z' end} }").Get());
  EXPECT_FALSE(m_pHero->m_bCameraFollow);
  EXPECT_EQ(m_pPlayer->m_nStep, 1u);
  Update(100.0f);
  EXPECT_EQ(Log(), "z");
  EXPECT_FALSE(m_pPlayer->IsActive());
  EXPECT_TRUE(m_pHero->m_bCameraFollow);
}

TEST_F(ActionScriptTest, AnEmptySceneEndsAtTheFirstUpdate) {
  m_pPlayer->Start(Steps("{}").Get());
  EXPECT_TRUE(m_pHero->m_bCameraFollow);
  Update(0.0f);
  EXPECT_FALSE(m_pPlayer->IsActive());
  EXPECT_FALSE(m_pHero->m_bCameraFollow);
}

TEST_F(ActionScriptTest, AStepThatCannotBeReadThrowsNamingItAndEndsTheScene) {
  const struct {
    const char* step;
    const char* message;
  } cases[] = {
      {"{Do = function() end}", "Steps[2.0000][\"InitTime\"] - не строка."},
      {"{InitTime = {}, Do = function() end}", "Steps[2.0000][\"InitTime\"] - не строка."},
      {"{InitTime = '0:0:1'}", "Steps[2.0000][\"Do\"] - не функция."},
      {"{InitTime = '0:0:1', Do = 'f'}", "Steps[2.0000][\"Do\"] - не функция."},
      {"5", "Steps[2.0000] - не таблица."},
  };
  for (const auto& c : cases) {
    m_pPlayer->Start(Steps(std::string("{ {InitTime = '0:0:0', Do = function() log = log .. 'a' end}, ") + c.step +
                           " }")
                         .Get());
    EXPECT_TRUE(m_pHero->m_bCameraFollow);
    const int top = m_Lua.Top();
    try {
      m_pPlayer->Update(0.0f);
      ADD_FAILURE() << "no exception for " << c.step;
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e).find(c.message), std::string::npos) << std::string(e);
    }
    EXPECT_EQ(m_Lua.Top(), top);
    EXPECT_EQ(Log(), "a");
    // The next update ends the scene instead of calling the first step again.
    Update(0.0f);
    EXPECT_EQ(Log(), "a");
    EXPECT_FALSE(m_pPlayer->IsActive());
    EXPECT_FALSE(m_pHero->m_bCameraFollow) << c.step;
  }
}

TEST_F(ActionScriptTest, RefusesNoTable) { EXPECT_THROW(m_pPlayer->Start(nullptr), CGameException); }

TEST_F(ActionScriptTest, NeedsAHeroAndChangesNothingWithoutOne) {
  const CRefPtr<lua::CLOTable> steps = Steps(kThreeSteps);
  m_pHero.reset();
  EXPECT_THROW(m_pPlayer->Start(steps.Get()), CGameException);
  EXPECT_FALSE(m_pPlayer->IsActive());
  EXPECT_EQ(m_pCamera->m_fDistance, 24.0f);
}
