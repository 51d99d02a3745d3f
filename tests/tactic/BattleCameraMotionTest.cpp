// The battle camera's per-frame control on a bare camera with a fake terrain: ramps, the
// distance axis, rotation limits, the battle circle, screen edges and the settings from Lua.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Input.h"
#include "core/Singleton.h"
#include "render/Camera.h"
#include "render/iHeightMap.h"
#include "tactic/BattleCameraMotion.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

// A sloped ground: height = x / 10.
class CSlopeMap : public iHeightMap {
 public:
  // The height changes with x alone, so a target that is moved along x must also change its
  // height: the ground is 8 at x = 80.
  float GetHeight(float x, float) override { return x / 10.0f; }
  // Much wider than the battle circles used here, so it is the circle that stops the target and
  // not the edge of the map.
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = -1000.0f;
    maxX = maxZ = 1000.0f;
    return true;
  }
};

constexpr std::uint8_t kUp = 200;  // the arrow keys' codes
constexpr std::uint8_t kDown = 208;
constexpr std::uint8_t kLeft = 203;
constexpr std::uint8_t kRight = 205;

// Drives CBattleCameraMotion::Step with hand-made input. Nothing in m_Input is used up by a step:
// key and button events, wheel and mouse movement are given again to each following step until the
// test changes them.
class BattleCameraMotionTest : public testing::Test {
 protected:
  void SetUp() override {
    m_pCamera = CSingleton<CCamera>::Instance();
    m_pCamera->m_vTgPosition = D3DXVECTOR3(0, 0, 0);
    m_pCamera->m_vRotation = D3DXVECTOR3(-30, 0, 0);
    m_pCamera->m_fDistance = 30.0f;
    // The keys and limits are set directly, so these tests need no Lua settings.
    m_Motion.m_nForwardKey = kUp;
    m_Motion.m_nBackKey = kDown;
    m_Motion.m_nLeftKey = kLeft;
    m_Motion.m_nRightKey = kRight;
    m_Motion.m_fMinDistance = 10.0f;
    m_Motion.m_fMaxDistance = 50.0f;
    // Static because the hooks keep a pointer to it after SetUp has returned.
    static CSlopeMap map;
    m_Hooks.pHeightMap = &map;
    m_Hooks.fRadius = 60.0f;
    m_Hooks.fnSetCursorState = [this](const char* state) { m_States.emplace_back(state); };
    m_Input.pKeyState = m_KeyState;
    // The middle of the screen, away from the edges that would push the camera, so that only the
    // keys move it unless a test moves the cursor.
    m_Input.fCursorX = 400.0f;
    m_Input.fCursorY = 300.0f;
  }
  void TearDown() override {
    KillSingleton<CCamera>();
    KillSingleton<CConfig>();
  }

  // With the default of 1 ms the count is also the time in milliseconds. m_bRotating is carried
  // from step to step, as Step both reads and changes it.
  void Steps(int count, float ms = 1.0f) {
    for (int i = 0; i < count; ++i) m_Motion.Step(ms, *m_pCamera, m_Input, m_Hooks, m_bRotating);
  }

  CCamera* m_pCamera = nullptr;
  CBattleCameraMotion m_Motion;
  ST_BATTLE_CAMERA_INPUT m_Input;
  ST_BATTLE_CAMERA_HOOKS m_Hooks;
  std::uint8_t m_KeyState[256] = {};
  bool m_bRotating = false;
  std::vector<std::string> m_States;
};

}  // namespace

TEST_F(BattleCameraMotionTest, ForwardRampsToTheMaximumIn200MsAndBackToRest) {
  m_KeyState[kUp] = 0x80;
  // The ramp gains 0.05 / 200 = 0.00025 per ms, so 250 steps reach the maximum with 50 to spare.
  // The target covers about 5 during the ramp and 2.5 after it.
  Steps(250);
  EXPECT_FLOAT_EQ(m_Motion.m_fForwardSpeed, 0.05f);
  EXPECT_EQ(m_Motion.m_fForwardDirection, 1.0f);
  EXPECT_GT(m_pCamera->m_vTgPosition.z, 5.0f) << "yaw 0 goes along +z";
  m_KeyState[kUp] = 0;
  // 199 steps take off 0.04975 and leave a single step's worth of speed. Two more steps reach 0
  // even with rounding.
  Steps(199);
  EXPECT_GT(m_Motion.m_fForwardSpeed, 0.0f);
  Steps(2);
  EXPECT_EQ(m_Motion.m_fForwardSpeed, 0.0f);
  const D3DXVECTOR3 rest = m_pCamera->m_vTgPosition;
  Steps(50);
  EXPECT_EQ(m_Motion.m_fForwardSpeed, 0.0f);
  EXPECT_EQ(m_pCamera->m_vTgPosition.z, rest.z);
}

TEST_F(BattleCameraMotionTest, AxesFollowKeysAndEdges) {
  struct {
    const char* name;
    // The code of the key held down, or 0 for none.
    std::uint8_t held;
    float cursorX, cursorY;  // the previous frame's cursor
    float forwardDirection, sideDirection;
    // nullptr in the key rows: the cursor state is not checked there.
    const char* cursorState;
  } cases[] = {
      {"forward key", kUp, 400, 300, 1, 0, nullptr},
      {"back key", kDown, 400, 300, -1, 0, nullptr},
      {"right key", kRight, 400, 300, 0, 1, nullptr},
      {"left key", kLeft, 400, 300, 0, -1, nullptr},
      {"top edge", 0, 400, 5, 1, 0, "ArrowUp"},
      {"bottom edge", 0, 400, 595, -1, 0, "ArrowDown"},
      {"left edge", 0, 5, 300, 0, -1, "ArrowLeft"},
      {"right edge", 0, 795, 300, 0, 1, "ArrowRight"},
  };
  for (const auto& c : cases) {
    // Without this the speed and edge flags of the previous row would carry over into this one.
    m_Motion.ResetMotion();
    std::fill(std::begin(m_KeyState), std::end(m_KeyState), 0);
    if (c.held != 0) m_KeyState[c.held] = 0x80;
    m_States.clear();
    m_Input.fCursorX = c.cursorX;
    m_Input.fCursorY = c.cursorY;
    Steps(1);  // the edge is seen in this frame and drives the next
    if (c.cursorState != nullptr) {
      // The state is told in the very step that sees the edge, and once.
      ASSERT_EQ(m_States.size(), 1u) << c.name;
      EXPECT_EQ(m_States[0], c.cursorState) << c.name;
    }
    Steps(10);
    // A direction counts only while its axis has speed, so an axis at rest reads as 0 whatever
    // sign it still holds.
    EXPECT_EQ(m_Motion.m_fForwardSpeed > 0.0f ? m_Motion.m_fForwardDirection : 0.0f, c.forwardDirection) << c.name;
    EXPECT_EQ(m_Motion.m_fSideSpeed > 0.0f ? m_Motion.m_fSideDirection : 0.0f, c.sideDirection) << c.name;
  }
}

TEST_F(BattleCameraMotionTest, BothKeysOfAnAxisBrake) {
  m_Motion.m_fForwardSpeed = 0.05f;
  m_Motion.m_fForwardDirection = 1.0f;
  m_KeyState[kUp] = m_KeyState[kDown] = 0x80;
  Steps(10);
  // Opposite keys cancel out and the speed falls at the ramp's rate: 10 steps of 0.00025 take
  // 0.0025 off 0.05.
  EXPECT_NEAR(m_Motion.m_fForwardSpeed, 0.0475f, 1e-6f);
}

TEST_F(BattleCameraMotionTest, EdgesAreIgnoredWhileTheCursorDoesNotFollowTheMouse) {
  m_Input.bCursorFollowsMouse = false;
  // On the left edge, which would push the camera sideways if the cursor followed the mouse.
  m_Input.fCursorX = 0.0f;
  Steps(20);
  EXPECT_EQ(m_Motion.m_fSideSpeed, 0.0f);
  EXPECT_TRUE(m_States.empty());
}

TEST_F(BattleCameraMotionTest, TargetStaysOnTheCircleFourAboveTheTerrain) {
  m_Hooks.vCentre = D3DXVECTOR3(100, 0, 0);
  m_Hooks.fRadius = 20.0f;
  m_pCamera->m_vTgPosition = D3DXVECTOR3(100, 0, 0);
  m_pCamera->m_vRotation.y = 90.0f;  // facing -x with this rotation rule
  m_KeyState[kUp] = 0x80;
  // At full speed this is nearly 100 units of travel, far more than the radius of 20, so the
  // target is stopped at the circle near x = 80.
  Steps(2000);
  const D3DXVECTOR3& t = m_pCamera->m_vTgPosition;
  // The circle is measured on the ground plane, without the height. At x = 80 the target stands at
  // 80 / 10 + 4 = 12.
  EXPECT_NEAR(std::hypot(t.x - 100.0f, t.z), 20.0f, 1e-3f);
  EXPECT_NEAR(t.y, t.x / 10.0f + 4.0f, 1e-4f);
}

TEST_F(BattleCameraMotionTest, RotationFollowsTheRightButtonWithinLimits) {
  const NInput::E_BC_TYPE down[] = {NInput::BC_RIGHT_DOWN};
  std::vector<bool> follows;
  // Collects each call, so the last check can show that there is one at the press and one at the
  // release, and none in the steps between.
  m_Hooks.fnCursorFollowsMouse = [&](bool f) { follows.push_back(f); };
  m_Input.pButtons = down;
  m_Input.nButtonCount = 1;
  m_Input.bRightHeld = true;
  m_pCamera->m_vRotation = D3DXVECTOR3(0, 0, 0);
  // Each row goes on from the rotation the row before left. A mouse unit turns by half a degree
  // against its sign: dx 20 takes yaw from 0 to -10, which is 350, and dx -40 then adds 20 and
  // wraps to 10. dy -200 would add 100 to the pitch, but it stops at 65.
  struct {
    float dx, dy;
    float pitch, yaw;
  } cases[] = {{20, 0, 0, 350}, {0, -200, 65, 350}, {0, 400, -65, 350}, {-40, 0, -65, 10}, {-720, 0, -65, 10}};
  for (const auto& c : cases) {
    m_Input.fMouseDX = c.dx;
    m_Input.fMouseDY = c.dy;
    Steps(1);
    // The press is an event of the first step only. The later rows turn because the rotation is
    // already under way.
    m_Input.nButtonCount = 0;
    EXPECT_NEAR(m_pCamera->m_vRotation.x, c.pitch, 1e-4f) << c.dx << "," << c.dy;
    EXPECT_NEAR(m_pCamera->m_vRotation.y, c.yaw, 1e-3f) << c.dx << "," << c.dy;
  }
  EXPECT_TRUE(m_bRotating);
  // bRightHeld is left true on purpose of the check: it is the release event that ends the
  // turning. The dx of 100 would otherwise take 50 degrees off the yaw.
  const NInput::E_BC_TYPE up[] = {NInput::BC_RIGHT_UP};
  m_Input.pButtons = up;
  m_Input.nButtonCount = 1;
  m_Input.fMouseDX = 100.0f;
  Steps(1);
  EXPECT_FALSE(m_bRotating);
  EXPECT_NEAR(m_pCamera->m_vRotation.y, 10.0f, 1e-3f) << "no turning once released";
  EXPECT_EQ(follows, (std::vector<bool>{false, true}));
}

TEST_F(BattleCameraMotionTest, NormaliseRotationTable) {
  struct {
    float pitch, yaw, outPitch, outYaw;
  } cases[] = {{-80, -10, -65, 350}, {80, 360, 65, 0}, {10, 725, 10, 5}, {-65, 0, -65, 0}, {0, -370, 0, 350}};
  for (const auto& c : cases) {
    float pitch = c.pitch, yaw = c.yaw;
    // Changes both values in place: the pitch is clamped to -65..65, while the yaw wraps into 0 up
    // to but not including 360, so 360 becomes 0 and -370 becomes 350.
    CBattleCameraMotion::NormaliseRotation(pitch, yaw);
    EXPECT_FLOAT_EQ(pitch, c.outPitch);
    EXPECT_NEAR(yaw, c.outYaw, 1e-4f) << c.yaw;
  }
}

TEST_F(BattleCameraMotionTest, RightButtonWithForwardBackZoomsAndBacksAwayAtTheLimit) {
  // While the right button is held, the forward and back axis changes the distance instead of
  // moving the target, until the distance meets its limit.
  m_Input.bRightHeld = true;
  m_KeyState[kDown] = 0x80;
  Steps(100);
  EXPECT_GT(m_pCamera->m_fDistance, 30.0f);
  EXPECT_EQ(m_pCamera->m_vTgPosition.z, 0.0f) << "zooming does not move the target";
  // Long enough to go from 30 to the maximum of 50 and stay there, with the axis at full speed.
  Steps(1000);
  EXPECT_EQ(m_pCamera->m_fDistance, 50.0f);
  // Taken once the limit is reached. From here the same key moves the target, and 10 steps at 0.05
  // make 0.5 toward -z.
  const float z = m_pCamera->m_vTgPosition.z;
  Steps(10);
  EXPECT_EQ(m_Motion.m_fForwardSpeed, 0.05f);
  EXPECT_EQ(m_Motion.m_fForwardDirection, -1.0f);
  EXPECT_NEAR(m_pCamera->m_vTgPosition.z, z - 0.5f, 1e-4f) << "backs away at 0.05 per ms";

  m_KeyState[kDown] = 0;
  m_KeyState[kUp] = 0x80;
  // The other way round: forward zooms in to the minimum of 10, and after that the axis drives the
  // target forward.
  Steps(2000);
  EXPECT_EQ(m_pCamera->m_fDistance, 10.0f);
  Steps(1);
  EXPECT_EQ(m_Motion.m_fForwardDirection, 1.0f);
  EXPECT_EQ(m_Motion.m_fForwardSpeed, 0.05f);
}

TEST_F(BattleCameraMotionTest, OpeningFlightLeavesOnlyButtonAndWheel) {
  m_Hooks.bOpeningFlight = true;
  int zooms = 0;
  int grids = 0;
  // A wheel value of -120 arrives as a delta of +1, so the sign is turned round and the size
  // scaled by 120.
  m_Hooks.fnWheelZoom = [&](float delta) {
    EXPECT_EQ(delta, 1.0f) << "a negative wheel zooms out";
    ++zooms;
  };
  m_Hooks.fnToggleGrid = [&] { ++grids; };
  const NInput::ST_KEY_TYPE keys[] = {{CBattleCameraMotion::KEY_GRID, 1}};
  const NInput::E_BC_TYPE down[] = {NInput::BC_RIGHT_DOWN};
  m_Input.pKeys = keys;
  m_Input.nKeyCount = 1;
  m_Input.pButtons = down;
  m_Input.nButtonCount = 1;
  m_Input.fWheel = -120.0f;
  m_Input.fCursorX = 0.0f;
  m_KeyState[kUp] = 0x80;
  // The wheel value stays set, so each of the 50 steps zooms once. The grid key's press is offered
  // just as often and ignored, and neither the held key nor the cursor at the left edge has an
  // effect.
  Steps(50);
  EXPECT_TRUE(m_bRotating);
  EXPECT_EQ(zooms, 50);
  EXPECT_EQ(grids, 0);
  EXPECT_EQ(m_Motion.m_fForwardSpeed, 0.0f);
  EXPECT_FALSE(m_Motion.m_bEdgeLeft);
  EXPECT_EQ(m_pCamera->m_vTgPosition, D3DXVECTOR3(0, 0, 0));
}

TEST_F(BattleCameraMotionTest, KeyEventsGridSpellBookAndToCurrentTroop) {
  int grids = 0, books = 0, flights = 0;
  bool heroTroop = false;
  m_Hooks.fnToggleGrid = [&] { ++grids; };
  // The returned value decides how the frame goes on: true means the book opened for the hero's
  // troop and the rest of the frame is skipped.
  m_Hooks.fnOpenSpellBook = [&] {
    ++books;
    return heroTroop;
  };
  m_Hooks.fnToCurrentTroop = [&] { ++flights; };
  m_Motion.m_nToCurrentTroopKey = 0x14;  // T
  // Pairs of key code and pressed flag: the grid key pressed and released, the current-troop key
  // pressed, and the spell book key pressed.
  const NInput::ST_KEY_TYPE keys[] = {{0x22, 1}, {0x22, 0}, {0x14, 1}, {0x2E, 1}};
  m_Input.pKeys = keys;
  m_Input.nKeyCount = 4;
  m_KeyState[kUp] = 0x80;
  Steps(1);
  EXPECT_EQ(grids, 1) << "only presses count";
  EXPECT_EQ(flights, 1);
  EXPECT_EQ(books, 1);
  EXPECT_GT(m_Motion.m_fForwardSpeed, 0.0f) << "no spell book for another troop: the frame goes on";

  heroTroop = true;
  const float speed = m_Motion.m_fForwardSpeed;
  // The book comes before the grid key here, so a grid press that still counted would show up in
  // `grids`.
  const NInput::ST_KEY_TYPE book[] = {{0x2E, 1}, {0x22, 1}};
  m_Input.pKeys = book;
  m_Input.nKeyCount = 2;
  Steps(1);
  EXPECT_EQ(books, 2);
  EXPECT_EQ(grids, 1) << "the spell book ends the frame's key handling";
  // The forward key is still held, so a frame that went on would have raised the speed by another
  // 0.00025.
  EXPECT_EQ(m_Motion.m_fForwardSpeed, speed);
}

TEST_F(BattleCameraMotionTest, UnsetKeyNeverFires) {
  m_Motion.m_nForwardKey = CBattleCameraMotion::KEY_UNSET;
  m_Motion.m_nToCurrentTroopKey = CBattleCameraMotion::KEY_UNSET;
  int flights = 0;
  m_Hooks.fnToCurrentTroop = [&] { ++flights; };
  // 255 is the code an unread key gets in the settings table below. It is held and pressed here,
  // yet must match neither the forward key nor the current-troop key.
  m_KeyState[255] = 0x80;
  const NInput::ST_KEY_TYPE keys[] = {{255, 1}};
  m_Input.pKeys = keys;
  m_Input.nKeyCount = 1;
  Steps(20);
  EXPECT_EQ(m_Motion.m_fForwardSpeed, 0.0f);
  EXPECT_EQ(flights, 0);
}

TEST_F(BattleCameraMotionTest, NoMovementWhileAFlightRuns) {
  m_Hooks.bInterpolating = true;
  m_KeyState[kUp] = 0x80;
  Steps(20);
  EXPECT_GT(m_Motion.m_fForwardSpeed, 0.0f) << "the ramps still run";
  // The whole vector is compared: the target isn't lifted to 4 above the ground either while a
  // flight has the camera.
  EXPECT_EQ(m_pCamera->m_vTgPosition, D3DXVECTOR3(0, 0, 0));
}

// Settings from Lua, including hostile values.
TEST(BattleCameraSettingsTest, SettingsTable) {
  // A key that is missing, unknown or no string gives 255. A distance that is no finite number
  // keeps the limit set before loading, and a minimum of 90 above the maximum of 60 brings both
  // back to 8 and 60. The keys are spelled "MinDistanse" and "MaxDistanse" in the Lua table.
  struct {
    const char* lua;
    std::uint8_t forward, toTroop;
    float minDistance, maxDistance;
  } cases[] = {
      {"Input = { CameraForward = 'W', ToCurrentTroop = 'T' } Camera = { TacticLevel = { MinDistanse = 12, "
       "MaxDistanse = 70 } }",
       0x11, 0x14, 12, 70},
      {"Input = { CameraForward = 'NoSuchKey', ToCurrentTroop = 5 } Camera = { TacticLevel = { MinDistanse = 0/0, "
       "MaxDistanse = 1/0 } }",
       255, 255, 8, 60},
      {"Input = { CameraForward = '' } Camera = { TacticLevel = { MinDistanse = 'far', MaxDistanse = -1/0 } }", 255,
       255, 8, 60},
      {"Input = {} Camera = { TacticLevel = { MinDistanse = 90 } }", 255, 255, 8, 60},  // min above max
      {"Input = {} Camera = { TacticLevel = { MaxDistanse = 40 } }", 255, 255, 8, 40},
      {"Input = {} Camera = {}", 255, 255, 8, 60},
  };
  for (const auto& c : cases) {
    // A new Lua state for each row, so a setting left out really is missing and not left over from
    // the row before.
    CScriptEnv lua;
    lua.Run(c.lua);
    CBattleCameraMotion motion;
    // The limits to fall back on, so they have to be set before LoadSettings.
    motion.SetDistanceLimits(8.0f, 60.0f);
    // Speed and edge are set on purpose, to show that loading the settings also brings the camera
    // to rest.
    motion.m_fForwardSpeed = 0.01f;
    motion.m_bEdgeUp = true;
    motion.LoadSettings();
    EXPECT_EQ(motion.m_nForwardKey, c.forward) << c.lua;
    EXPECT_EQ(motion.m_nToCurrentTroopKey, c.toTroop) << c.lua;
    EXPECT_EQ(motion.m_fMinDistance, c.minDistance) << c.lua;
    EXPECT_EQ(motion.m_fMaxDistance, c.maxDistance) << c.lua;
    EXPECT_EQ(motion.m_fForwardSpeed, 0.0f);
    EXPECT_FALSE(motion.m_bEdgeUp);
    EXPECT_EQ(motion.m_fMaxSpeed, 0.05f);
  }
}
