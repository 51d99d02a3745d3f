// The border camera driven by mouse motion fed through the input layer: turns at the four
// edges with the matching arrow, the pitch limits, the yaw wrap, and the C key reload.
#include "render/BorderCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/FileSystemArchive.h"
#include "core/Input.h"
#include "render/Camera.h"
#include "render/EditorMode.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/core/FakeDirectInput.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

// A cursor that moves as the game's does: twice the mouse's counts, kept on the screen.
class MouseCursor : public BorderCamera::ICursor {
 public:
  bool IsMouseDriven() const override { return m_bDriven; }
  void GetPosition(float& x, float& y) const override {
    x = m_fX;
    y = m_fY;
  }
  void SetState(const std::string& state) override { m_States.push_back(state); }
  void Follow(const CInput& input) {
    m_fX = std::clamp(m_fX + 2.0f * input.GetMouseDX(), 0.0f, static_cast<float>(g_nScreenWidth - 1));
    m_fY = std::clamp(m_fY + 2.0f * input.GetMouseDY(), 0.0f, static_cast<float>(g_nScreenHeight - 1));
  }

  bool m_bDriven = true;
  float m_fX = 400.0f, m_fY = 300.0f;
  std::vector<std::string> m_States;
};

// The tuning script of the test also counts its runs.
constexpr const char* TUNING =
    "Runs = (Runs or 0) + 1 BorderCamera = { invX = InvX or false, invY = false, speed = 90 }";

class BorderCameraTest : public testing::Test {
 protected:
  void SetUp() override {
    m_nSavedW = g_nScreenWidth;
    m_nSavedH = g_nScreenHeight;
    g_nScreenWidth = 800;
    g_nScreenHeight = 600;
    CArchiveFixture archive;
    archive.Add("bordercamera.lua", TUNING);
    m_Files.WriteArchive(0, archive.Build());
    new fs::FileSystemArchive;
    m_pCamera = CSingleton<CCamera>::Instance();
    m_pInput = CSingleton<CInput>::Instance();
    auto* devices = new FakeDirectInput;
    m_pMouse = devices->m_pMouse;
    m_pKeyboard = devices->m_pKeyboard;
    m_pInput->Init(IM_LIVE, devices);
  }
  void TearDown() override {
    m_pBorder.reset();
    KillSingleton<CInput>();
    KillSingleton<CCamera>();
    KillSingleton<CConfig>();
    SetWorldEditorEnabled(false);
    g_nScreenWidth = m_nSavedW;
    g_nScreenHeight = m_nSavedH;
  }

  void Make() { m_pBorder = std::make_unique<BorderCamera>(&m_Cursor); }

  // One frame of 100 ms with this mouse motion (in mouse counts).
  void Frame(int dx, int dy) {
    if (dx != 0) m_pMouse->Mouse(DIMOFS_X, dx);
    if (dy != 0) m_pMouse->Mouse(DIMOFS_Y, dy);
    m_pInput->Update(100.0f);
    m_Cursor.Follow(*m_pInput);
    m_pCamera->m_bOrbitChanged = false;
    m_pBorder->Update(100.0f);
  }

  CScriptEnv m_Lua;
  CFileSystemEnv m_Files;
  MouseCursor m_Cursor;
  CCamera* m_pCamera = nullptr;
  CInput* m_pInput = nullptr;
  FakeInputDevice* m_pMouse = nullptr;
  FakeInputDevice* m_pKeyboard = nullptr;
  std::unique_ptr<BorderCamera> m_pBorder;
  int m_nSavedW = 0, m_nSavedH = 0;
};

}  // namespace

TEST_F(BorderCameraTest, EdgesTurnTheCameraWithTheMatchingArrow) {
  Make();
  EXPECT_EQ(Singleton<BorderCamera>::Instance(), m_pBorder.get());
  EXPECT_EQ(m_pBorder->m_fSpeed, 90.0f);
  struct Case {
    int dx, dy;            // motion from the screen centre
    float yaw, pitch;      // after one 100 ms frame from yaw 100, pitch -20
    const char* lastState;
  };
  // 90 degrees per second: 9 degrees a frame. The vertical test runs second.
  const Case cases[] = {{-300, 0, 109, -20, "ArrowLeft"}, {300, 0, 91, -20, "ArrowRight"},
                        {0, -200, 100, -11, "ArrowUp"},   {0, 200, 100, -29, "ArrowDown"},
                        {-300, -200, 109, -11, "ArrowUp"}, {100, 50, 100, -20, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    m_Cursor.m_fX = 400.0f;
    m_Cursor.m_fY = 300.0f;
    m_Cursor.m_States.clear();
    m_pCamera->m_vRotation = D3DXVECTOR3(-20, 100, 0);
    Frame(c.dx, c.dy);
    EXPECT_FLOAT_EQ(m_pCamera->m_vRotation.y, c.yaw);
    EXPECT_FLOAT_EQ(m_pCamera->m_vRotation.x, c.pitch);
    EXPECT_EQ(m_pCamera->m_bOrbitChanged, c.lastState != nullptr);
    if (c.lastState != nullptr) {
      ASSERT_FALSE(m_Cursor.m_States.empty());
      EXPECT_EQ(m_Cursor.m_States.back(), c.lastState);
    } else {
      EXPECT_TRUE(m_Cursor.m_States.empty());
    }
  }
}

TEST_F(BorderCameraTest, PitchLimitsAndTheLevelViewAtTheTop) {
  Make();
  struct Case {
    float pitch;
    int dy;
    float expected;
  };
  // A step is 9 degrees. Exactly level does not tilt at the top edge; just below level the
  // top edge raises the look above it, up to 55.
  const Case cases[] = {{0.0f, -300, 0.0f},  {0.0f, 300, -9.0f},  {-85.0f, 300, -89.0f},
                        {-2.0f, -300, 7.0f}, {50.0f, -300, 55.0f}, {60.0f, 300, 51.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    m_Cursor.m_fY = 300.0f;
    m_pCamera->m_vRotation = D3DXVECTOR3(c.pitch, 10, 0);
    Frame(0, c.dy);
    EXPECT_FLOAT_EQ(m_pCamera->m_vRotation.x, c.expected);
  }
  // invX turns the tilt the other way (the script reads the global InvX).
  m_Lua.Run("InvX = true");
  m_pBorder->LoadTuning();
  m_pCamera->m_vRotation = D3DXVECTOR3(-20, 10, 0);
  m_Cursor.m_fY = 300.0f;
  Frame(0, 300);
  EXPECT_FLOAT_EQ(m_pCamera->m_vRotation.x, -11.0f);
}

TEST_F(BorderCameraTest, YawWrapsEvenWithoutTheMouse) {
  Make();
  m_Cursor.m_bDriven = false;
  m_Cursor.m_fX = 0.0f;
  for (const auto& [yaw, expected] : std::vector<std::pair<float, float>>{{362, 2}, {-1, 359}, {720, 0}, {45, 45}}) {
    m_pCamera->m_vRotation.y = yaw;
    Frame(0, 0);
    EXPECT_FLOAT_EQ(m_pCamera->m_vRotation.y, expected) << yaw;
  }
  EXPECT_TRUE(m_Cursor.m_States.empty());
  // Yaw 359 plus a 3-degree step at the left edge ends at 2.
  m_Cursor.m_bDriven = true;
  m_Lua.Run("BorderCamera.speed = 30");
  m_pBorder->m_fSpeed = 30.0f;
  m_pCamera->m_vRotation.y = 359.0f;
  Frame(0, 0);
  EXPECT_NEAR(m_pCamera->m_vRotation.y, 2.0f, 1e-4);
}

TEST_F(BorderCameraTest, WorldEditorSwitchesTheEdgesOff) {
  SetWorldEditorEnabled(true);
  Make();
  m_pCamera->m_vRotation = D3DXVECTOR3(-20, 100, 0);
  Frame(-300, -200);
  EXPECT_EQ(m_pCamera->m_vRotation, D3DXVECTOR3(-20, 100, 0));
  EXPECT_TRUE(m_Cursor.m_States.empty());
}

TEST_F(BorderCameraTest, EveryPressOfCReloadsTheTuning) {
  Make();
  EXPECT_EQ(m_Lua.Eval("Runs"), "1");
  m_pKeyboard->Key(BorderCamera::RELOAD_KEY, true);
  m_pKeyboard->Key(BorderCamera::RELOAD_KEY, false);
  m_pKeyboard->Key(BorderCamera::RELOAD_KEY, true);
  m_pKeyboard->Key(0x2F, true);  // another key does nothing
  Frame(0, 0);
  EXPECT_EQ(m_Lua.Eval("Runs"), "3");
  m_Lua.Run("InvX = true");
  m_pKeyboard->Key(BorderCamera::RELOAD_KEY, false);
  Frame(0, 0);  // a release is no press
  EXPECT_EQ(m_pBorder->m_fPitchFactor, 1.0f);
}

TEST_F(BorderCameraTest, WrapDegreesStaysInRange) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::pair<float, float> cases[] = {
      {0, 0},   {359.5f, 359.5f}, {360, 0}, {-360, 0}, {-0.0001f, 359.9999f}, {1e30f, std::fmod(1e30f, 360.0f)},
      {inf, 0}, {-inf, 0},        {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& [in, out] : cases) {
    const float wrapped = BorderCamera::WrapDegrees(in);
    EXPECT_GE(wrapped, 0.0f) << in;
    EXPECT_LT(wrapped, 360.0f) << in;
    EXPECT_NEAR(wrapped, out, 1e-3) << in;
  }
  // A remainder too small to survive the addition of a full turn gives 0, not 360.
  EXPECT_LT(BorderCamera::WrapDegrees(-1e-9f), 360.0f);
}

TEST_F(BorderCameraTest, DemoTuningLoads) {
  CArchiveFixture archive;
  std::ifstream in(std::string(CORVANEX_SOURCE_DIR) + "/content/BorderCamera.lua", std::ios::binary);
  archive.Add("bordercamera.lua", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  m_Files.WriteArchive(0, archive.Build());
  delete fs::FileSystemArchive::Instance();
  new fs::FileSystemArchive;
  Make();
  EXPECT_GT(m_pBorder->m_fSpeed, 0.0f);
  EXPECT_EQ(m_pBorder->m_fPitchFactor, 1.0f);
  EXPECT_EQ(m_pBorder->m_fYawFactor, 1.0f);
}
