// The world level's input steps on a bare level (no device, no figures): the key bindings
// read from Lua, the movement keys that stop a walk, the camera axes and the mouse look.
#include <gtest/gtest.h>

#include <memory>

#include "core/Config.h"
#include "core/Input.h"
#include "core/Singleton.h"
#include "render/Camera.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/FakeWorldHost.h"
#include "world/WorldLevel.h"

namespace {

class WorldLevelInputTest : public testing::Test {
 protected:
  void SetUp() override {
    // CameraKeys reads these globals, so the script has to run before it. WK_SAVE_TOWNS is given
    // no key here on purpose of the 255 check.
    m_Lua.Run(
        "Input = { CameraForward = 'Up', CameraBack = 'Down', CameraLeft = 'Left', CameraRight = 'Right',"
        "  CameraUp = 'PgUp', CameraDown = 'PgDown', CameraToggle = 'C', HeroToCamera = 'H',"
        "  HeroForward = 'W', HeroBack = 'S', HeroLeft = 'A', HeroRight = 'D' }"
        "Camera = { WorldLevel = { MinDistanse = 10, MaxDistanse = 50 } }");
    m_pInput = CSingleton<CInput>::Instance();
    m_pCamera = CSingleton<CCamera>::Instance();
    // Starts between the limits of 10 and 50, leaving room to zoom before the clamp acts.
    m_pCamera->m_fDistance = 30.0f;
    m_Level.CameraKeys();
    m_Level.m_fElapsed = 10.0f;
  }
  // The level goes first, while the singletons it works with still exist. Killing them gives the
  // next test a new camera and empty input; m_Level dangles from the reset on.
  void TearDown() override {
    m_pLevel.reset();
    KillSingleton<CInput>();
    KillSingleton<CCamera>();
    KillSingleton<CConfig>();
  }

  // Replaces the queue, so HandleKeys sees exactly one key press per case.
  void Press(std::uint8_t code) {
    m_pInput->m_Keys.Clear();
    m_pInput->m_Keys.Push({code, 1});
  }
  // Sets the held bit, 0x80, for whatever key the binding resolved to. Nothing clears it, so keys
  // held earlier in a test stay down.
  void Hold(CWorldLevel::E_WORLD_KEY key) { m_pInput->m_KeyState[m_Level.m_Keys[key]] = 0x80; }

  CScriptEnv m_Lua;
  CInput* m_pInput = nullptr;
  CCamera* m_pCamera = nullptr;
  CFakeWorldHost m_WorldHost;
  // Declared after the Lua state and the host, so it is built once they exist; m_Level below binds
  // to it and must follow.
  std::unique_ptr<CWorldLevel> m_pLevel = std::make_unique<CWorldLevel>();
  CWorldLevel& m_Level = *m_pLevel;
};

}  // namespace

TEST_F(WorldLevelInputTest, BindingsComeFromTheInputTableByKeyName) {
  EXPECT_EQ(m_Level.m_Keys[CWorldLevel::WK_HERO_FORWARD], CInput::KeyNameToCode("W"));
  EXPECT_EQ(m_Level.m_Keys[CWorldLevel::WK_HERO_BACK], 31);
  EXPECT_EQ(m_Level.m_Keys[CWorldLevel::WK_SAVE_TOWNS], 255) << "bound only in the editor";
  EXPECT_EQ(m_Level.m_fMinDistance, 10.0f);
  EXPECT_EQ(m_Level.m_fMaxDistance, 50.0f);
}

TEST_F(WorldLevelInputTest, BackLeftAndRightStopAWalkForwardDoesNot) {
  const struct {
    const char* key;
    bool stops;
  } cases[] = {{"S", true}, {"A", true}, {"D", true}, {"W", false}, {"Space", false}};
  for (const auto& c : cases) {
    // A stopping key clears both flags, so each case sets them again. Space, bound to nothing
    // here, shows that not just any key ends a walk.
    m_Level.m_bWalking = true;
    m_Level.m_bDialogPending = true;
    Press(CInput::KeyNameToCode(c.key));
    m_Level.HandleKeys();
    EXPECT_EQ(m_Level.IsWalking(), !c.stops) << c.key;
    EXPECT_EQ(m_Level.m_bDialogPending, !c.stops) << c.key;
  }
}

TEST_F(WorldLevelInputTest, CameraAxesMoveTheCameraAndBrakeWithBothKeys) {
  Hold(CWorldLevel::WK_CAMERA_FORWARD);
  // Each call adds 0.0005 to the axis speed, so four give 0.002. With back held as well, the fifth
  // takes one step off, leaving 0.0015.
  for (int i = 0; i < 4; ++i) m_Level.MoveCamera();
  EXPECT_NEAR(m_Level.m_fSpeed[0], 0.002f, 1e-6f);
  EXPECT_GT(m_pCamera->m_vTgPosition.z, 0.0f) << "yaw 0 goes along +z";
  Hold(CWorldLevel::WK_CAMERA_BACK);
  m_Level.MoveCamera();
  EXPECT_NEAR(m_Level.m_fSpeed[0], 0.0015f, 1e-6f) << "both keys brake";

  Hold(CWorldLevel::WK_CAMERA_UP);
  // Enough steps to carry the distance from 30 up to its limit; the two bounds check that it gets
  // close to 50 and never passes it.
  for (int i = 0; i < 500; ++i) m_Level.MoveCamera();
  EXPECT_LE(m_pCamera->m_fDistance, 50.0f);
  EXPECT_GT(m_pCamera->m_fDistance, 48.0f);
}

TEST_F(WorldLevelInputTest, MouseLookNeedsTheRightButtonAndNoCtrl) {
  m_pCamera->m_vRotation.x = -30.0f;
  // Far more than the pitch range, so the result shows the clamp at 55 and not the mouse scale.
  // The refused calls leave both deltas in place for the last one.
  m_pInput->m_fDY = -1000.0f;
  m_pInput->m_fDX = 20.0f;
  m_Level.MouseCamera();
  EXPECT_EQ(m_pCamera->m_vRotation.x, -30.0f) << "no look without the right button";

  m_pInput->m_Buttons.Push(NInput::BC_RIGHT_DOWN);
  m_pInput->m_KeyState[29] = 0x80;  // left Ctrl
  m_Level.MouseCamera();
  EXPECT_EQ(m_pCamera->m_vRotation.x, -30.0f) << "Ctrl holds the look";

  m_pInput->m_KeyState[29] = 0;
  m_Level.MouseCamera();
  EXPECT_EQ(m_pCamera->m_vRotation.x, 55.0f) << "the look rises above level up to 55";
  // A movement of 20 turns the yaw by -10 from 0, which is kept wrapped as 350.
  EXPECT_FLOAT_EQ(m_pCamera->m_vRotation.y, 350.0f);
  EXPECT_EQ(m_Level.GetCursorState(), "Camera");

  // The press is removed first, so the level sees only the release.
  m_pInput->m_Buttons.Clear();
  m_pInput->m_Buttons.Push(NInput::BC_RIGHT_UP);
  m_Level.MouseCamera();
  EXPECT_EQ(m_Level.GetCursorState(), "Default");
}
