// The developer scenes without drawing: which model a path names, the file part of a viewer
// path, both scenes' key letters, and the camera control's zoom (acceleration, braking
// before the limits, both keys held, the limits), turn and lift.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/Input.h"
#include "core/Singleton.h"
#include "render/Camera.h"
#include "screens/GdlViewerScene.h"
#include "screens/TestShaderScene.h"
#include "screens/ViewerCameraControl.h"
#include "screens/ViewerMesh.h"
#include "tests/support/FakeRenderHost.h"

TEST(ViewerLogicTest, ThePathsExtensionChoosesTheModelKind) {
  const struct {
    const char* path;
    E_VIEWER_MODEL_KIND kind;
    const char* stem;
  } cases[] = {
      {"knight.gdl", VMK_GDL, "knight"},
      {"knight", VMK_GDL, "knight"},  // no extension: a plain model of the whole name
      {"knight.gdlx", VMK_GDL, "knight"},
      {"castle.lgdl", VMK_LGDL, "castle"},
      {"wolf0.skm;1;wolf.ska", VMK_SKINNED, "wolf0.skm;1;wolf"},
      {"notes.txt", VMK_NONE, "notes"},
      // The extension is compared with its case, as written.
      {"knight.GDL", VMK_NONE, "knight"},
      {"castle.LGDL", VMK_NONE, "castle"},
      // Only the last '.' counts.
      {"old.models/knight", VMK_NONE, "old"},
      {"a.b.gdl", VMK_GDL, "a.b"},
      {"knight.", VMK_NONE, "knight"},
      {".gdl", VMK_GDL, ""},
  };
  for (const auto& c : cases) {
    std::string stem = "unset";
    EXPECT_EQ(CViewerMesh::KindOfPath(c.path, &stem), c.kind) << c.path;
    EXPECT_EQ(stem, c.stem) << c.path;
  }
}

TEST(ViewerLogicTest, TheViewerLoadsTheFilePartOfItsPath) {
  const struct {
    const char* path;
    const char* file;
  } cases[] = {
      {"knight.gdl", "knight.gdl"},
      {"C:\\game\\models\\knight.gdl", "knight.gdl"},
      {"\"C:\\game\\knight.gdl\"", "knight.gdl"},
      {"models/knight.gdl", "knight.gdl"},
      {"models\\", ""},
      {"\"", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CGdlViewerScene::FileNameOfPath(c.path), c.file) << c.path;
}

TEST(ViewerLogicTest, EachSceneKnowsItsOwnSevenKeyLetters) {
  const struct {
    char letter;
    int viewer;  // the viewer's "input.cfg" letters are lower case
    int test;    // the test scene's fixed letters are upper case
  } cases[] = {
      {'a', 30, 0}, {'d', 32, 0}, {'q', 16, 0}, {'s', 31, 0}, {'t', 20, 0}, {'w', 17, 0}, {'z', 44, 0},
      {'A', 0, 30}, {'D', 0, 32}, {'Q', 0, 16}, {'S', 0, 31}, {'T', 0, 20}, {'W', 0, 17}, {'Z', 0, 44},
      {'x', 0, 0},  {'1', 0, 0},  {' ', 0, 0},  {'\0', 0, 0}, {'\xE9', 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CGdlViewerScene::KeyCodeOfLetter(c.letter), c.viewer) << c.letter;
    EXPECT_EQ(CTestShaderScene::KeyCodeOfLetter(c.letter), c.test) << c.letter;
  }
}

TEST(ViewerLogicTest, EachSceneHasOneEmptyEvent) {
  EXPECT_EQ(CGdlViewerScene::FindCallback(&CGdlViewerScene::OnNothing), 0);
  EXPECT_EQ(CTestShaderScene::FindCallback(&CTestShaderScene::OnNothing), 0);
  EXPECT_EQ(CGdlViewerScene::FindCallback(nullptr), -1);
}

namespace {

// The control over a box 2 units high from y = 0: minimum distance 1.5, maximum 2000.
class ViewerControlTest : public ::testing::Test {
 protected:
  ViewerControlTest() {
    for (int i = 4; i < 8; ++i) m_Box[i].y = 2.0f;
    m_pControl = std::make_unique<CViewerCameraControl>();
    ST_VIEWER_KEYS keys;
    keys.m_nForward = 17;
    keys.m_nBack = 31;
    m_pControl->SetUpKeys(keys, m_Box);
    m_pControl->SetUpCamera(m_Box);
    m_pCamera = m_pControl->GetCamera();
  }
  ~ViewerControlTest() override {
    m_pControl.reset();
    KillSingleton<CCamera>();
    KillSingleton<CInput>();
  }

  float Distance() const { return m_pCamera->m_fDistance; }

  CFakeRenderHost m_Host;
  D3DXVECTOR3 m_Box[8] = {};
  std::unique_ptr<CViewerCameraControl> m_pControl;
  CCamera* m_pCamera = nullptr;
};

}  // namespace

TEST_F(ViewerControlTest, TheCameraLooksAtTheMiddleOfTheBox) {
  EXPECT_FLOAT_EQ(m_pControl->GetMinDistance(), 1.5f);
  EXPECT_FLOAT_EQ(m_pControl->GetMaxDistance(), 2000.0f);
  EXPECT_FLOAT_EQ(m_pCamera->m_vTgPosition.y, 1.0f);
  EXPECT_FLOAT_EQ(Distance(), 6.0f);
  EXPECT_FLOAT_EQ(m_pCamera->GetRotation()->x, -15.0f);
  EXPECT_FLOAT_EQ(m_pCamera->GetRotation()->y, -30.0f);
  EXPECT_FALSE(m_pCamera->m_bOnGround);
}

TEST_F(ViewerControlTest, ZoomAcceleratesUpToTheMaximumAndBothKeysBrake) {
  m_pCamera->m_fDistance = 100.0f;
  m_pControl->UpdateZoom(false, true, 20.0f);  // back: out, 0.001 after 20 ms
  EXPECT_FLOAT_EQ(m_pControl->GetZoomSpeed(), 0.001f);
  EXPECT_FLOAT_EQ(Distance(), 100.02f);
  for (int i = 0; i < 20; ++i) m_pControl->UpdateZoom(false, true, 20.0f);
  EXPECT_FLOAT_EQ(m_pControl->GetZoomSpeed(), CViewerCameraControl::MAX_SPEED);
  // Both keys, then neither: the speed falls by 0.00005 a millisecond, the zoom goes on the
  // same way while it lasts.
  const struct {
    bool forward, back;
  } brakes[] = {{true, true}, {false, false}};
  for (const auto& b : brakes) {
    m_pControl->SetZoomSpeed(0.005f);
    const float before = Distance();
    m_pControl->UpdateZoom(b.forward, b.back, 20.0f);
    EXPECT_FLOAT_EQ(m_pControl->GetZoomSpeed(), 0.004f);
    EXPECT_FLOAT_EQ(m_pControl->GetZoomDirection(), 1.0f);
    EXPECT_NEAR(Distance(), before + 0.08f, 1e-4f);
    m_pControl->UpdateZoom(b.forward, b.back, 200.0f);
    EXPECT_FLOAT_EQ(m_pControl->GetZoomSpeed(), 0.0f);  // not below 0
  }
}

TEST_F(ViewerControlTest, ZoomBrakesWhenTheBrakingDistanceReachesTheLimit) {
  // At full speed the braking distance is 1.5 x (0.01 x 200 - 0.00005 x 200^2 / 2) = 1.5.
  const struct {
    float distance;
    bool out;
    float speed;  // after 1 ms
  } cases[] = {
      {1998.0f, true, 0.01f},     // 2 left: still at full speed
      {1998.6f, true, 0.00995f},  // 1.4 left: falling
      {3.1f, false, 0.01f},       // 1.6 left above the minimum 1.5
      {2.9f, false, 0.00995f},
  };
  for (const auto& c : cases) {
    m_pCamera->m_fDistance = c.distance;
    m_pControl->SetZoomSpeed(0.01f);
    m_pControl->UpdateZoom(!c.out, c.out, 1.0f);
    EXPECT_FLOAT_EQ(m_pControl->GetZoomSpeed(), c.speed) << c.distance;
  }
}

TEST_F(ViewerControlTest, ZoomStopsAtTheLimitsWithTheSpeedCleared) {
  const struct {
    bool out;
    float start, limit;
  } cases[] = {{true, 1900.0f, 2000.0f}, {false, 50.0f, 1.5f}};
  for (const auto& c : cases) {
    m_pCamera->m_fDistance = c.start;
    m_pControl->SetZoomSpeed(0.0f);
    float highest = 0.0f;
    for (int i = 0; i < 2000 && Distance() != c.limit; ++i) {
      m_pControl->UpdateZoom(!c.out, c.out, 50.0f);
      highest = std::max(highest, m_pControl->GetZoomSpeed());
      ASSERT_GE(Distance(), 1.5f);
      ASSERT_LE(Distance(), 2000.0f);
    }
    EXPECT_EQ(Distance(), c.limit) << c.out;
    EXPECT_EQ(m_pControl->GetZoomSpeed(), 0.0f) << c.out;
    EXPECT_LE(highest, CViewerCameraControl::MAX_SPEED);
    // Holding on at the limit moves nothing.
    m_pControl->UpdateZoom(!c.out, c.out, 50.0f);
    EXPECT_EQ(Distance(), c.limit);
    EXPECT_EQ(m_pControl->GetZoomSpeed(), 0.0f);
  }
}

TEST_F(ViewerControlTest, TurnAndLiftFollowTheirKeys) {
  m_pControl->UpdateTurn(false, true);
  EXPECT_FLOAT_EQ(m_pCamera->GetRotation()->y, -25.0f);
  m_pControl->UpdateTurn(true, true);  // right wins
  EXPECT_FLOAT_EQ(m_pCamera->GetRotation()->y, -20.0f);
  m_pControl->UpdateTurn(true, false);
  EXPECT_FLOAT_EQ(m_pCamera->GetRotation()->y, -25.0f);

  m_pControl->UpdateLift(true, false, 20.0f);  // speed 0.001: up by 0.02
  EXPECT_FLOAT_EQ(m_pCamera->m_vTgPosition.y, 1.02f);
  m_pControl->UpdateLift(true, true, 10.0f);  // both: falling to 0.0005, still going up
  EXPECT_FLOAT_EQ(m_pControl->GetLiftSpeed(), 0.0005f);
  EXPECT_FLOAT_EQ(m_pCamera->m_vTgPosition.y, 1.025f);
  m_pControl->UpdateLift(false, true, 10.0f);  // down: the speed rises again, downwards
  EXPECT_FLOAT_EQ(m_pCamera->m_vTgPosition.y, 1.015f);
}
