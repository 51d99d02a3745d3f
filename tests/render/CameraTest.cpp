// The camera's matrices against hand-computed values, its change rules, the terrain rules
// of the orbit, the frustum while paused, and its saved-game form. No device is needed:
// the transform-mode tests that read the device are in RenderDeviceTest.cpp.
#include "render/Camera.h"

#include <gtest/gtest.h>

#include <string>

#include "core/GlobalTimer.h"
#include "render/Frustum.h"
#include "script/Serializator.h"
#include "script/Table.h"
#include "script/VM.h"
#include "tests/render/FunctionHeightMap.h"
#include "tests/support/FakeRenderHost.h"

namespace {

constexpr float kRoot2 = 0.70710678f;

void ExpectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float tol = 1e-4f) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << "element " << i + 1 << j + 1;
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pCamera = CSingleton<CCamera>::Instance();
    CSingleton<CGlobalTimer>::Instance()->Start();
    // Engine start-up values, and no terrain rules unless a test asks for them.
    m_pCamera->m_fFov = 80.0f;
    m_pCamera->m_fZNear = 1.0f;
    m_pCamera->m_fZFar = 30000.0f;
    m_pCamera->m_fAspect = 1.3333333f;
    m_pCamera->m_bProjectionChanged = true;
    m_pCamera->m_bOnGround = false;
    m_pCamera->m_fHeight = 0.0f;
    m_pCamera->m_bNeedTgHeight = false;
  }
  void TearDown() override {
    KillSingleton<CCamera>();
    KillSingleton<CGlobalTimer>();
  }

  CFakeRenderHost m_Host;
  CCamera* m_pCamera = nullptr;
};

}  // namespace

TEST_F(CameraTest, ConstructionState) {
  D3DXMATRIX identity, ortho;
  D3DXMatrixIdentity(&identity);
  KillSingleton<CCamera>();
  CCamera* c = CSingleton<CCamera>::Instance();
  EXPECT_EQ(c->m_mView, identity);
  EXPECT_EQ(c->m_mProjection, identity);
  EXPECT_EQ(c->m_mResProjection, identity);
  EXPECT_EQ(c->GetMode(), CM_NONE);
  EXPECT_EQ(c->m_fZoomDistance, 24.0f);
  EXPECT_TRUE(c->m_bOnGround);
  EXPECT_EQ(c->m_fHeight, 3.0f);
  EXPECT_TRUE(c->m_bNeedTgHeight);
  EXPECT_TRUE(c->m_bFaceTracking);
  EXPECT_EQ(c->m_pFrustum, CSingleton<CFrustum>::m_instance);
  // The virtual screen: 800 x 600, y down.
  D3DXMatrixOrthoOffCenterLH(&ortho, 0, 800, 600, 0, -1, 1);
  EXPECT_EQ(c->m_m2DProjection, ortho);
  c->SetScreenOrtho(1024, 768);
  D3DXMatrixOrthoOffCenterLH(&ortho, 0, 1024, 768, 0, -1, 1);
  EXPECT_EQ(c->m_mResProjection, ortho);
  // The camera owns the frustum singleton.
  KillSingleton<CCamera>();
  EXPECT_EQ(CSingleton<CFrustum>::m_instance, nullptr);
  m_pCamera = CSingleton<CCamera>::Instance();
}

TEST_F(CameraTest, OrbitViewAndProjection) {
  m_pCamera->SetOrbit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(-45, 0, 0), 10.0f);
  m_pCamera->UpdateNow();
  // Looking down at 45 degrees from behind: the eye at (0, 7.07, -7.07).
  EXPECT_NEAR(m_pCamera->m_vPosition.y, 7.0710678f, 1e-4f);
  EXPECT_NEAR(m_pCamera->m_vPosition.z, -7.0710678f, 1e-4f);
  EXPECT_NEAR(m_pCamera->m_vLookAt.y, 7.0710678f - kRoot2, 1e-4f);
  ExpectMatrixNear(m_pCamera->GetView(),
                   D3DXMATRIX(1, 0, 0, 0, 0, kRoot2, -kRoot2, 0, 0, kRoot2, kRoot2, 0, 0, 0, 10, 1));
  ExpectMatrixNear(m_pCamera->GetProjection(),
                   D3DXMATRIX(0.8938152f, 0, 0, 0, 0, 1.1917536f, 0, 0, 0, 0, 1.0000333f, 1, 0, 0, -1.0000333f, 0));
  EXPECT_FALSE(m_pCamera->m_bOrbitChanged);
  EXPECT_FALSE(m_pCamera->m_bProjectionChanged);

  // Yaw 90, level: the eye on +x looking towards -x.
  m_pCamera->SetOrbit(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(0, 90, 0), 10.0f);
  m_pCamera->UpdateNow();
  EXPECT_NEAR(m_pCamera->m_vPosition.x, 11.0f, 1e-3f);
  EXPECT_NEAR(m_pCamera->m_vPosition.z, 3.0f, 1e-3f);
  D3DXVECTOR3 target(1, 2, 3), inView;
  D3DXVec3TransformCoord(&inView, &target, &m_pCamera->GetView());
  EXPECT_NEAR(inView.x, 0.0f, 1e-3f);
  EXPECT_NEAR(inView.z, 10.0f, 1e-3f);

  // MakeOrbitView gives the same view without touching the camera.
  D3DXMATRIX same;
  CCamera::MakeOrbitView(same, D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(-30, 45, 0), 20.0f);
  m_pCamera->SetOrbit(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(-30, 45, 0), 20.0f);
  EXPECT_NE(m_pCamera->GetView(), same);
  m_pCamera->UpdateNow();
  ExpectMatrixNear(m_pCamera->GetView(), same, 1e-5f);
}

TEST_F(CameraTest, NearlyLevelPitchIsComputedAsOneHundredthOfADegree) {
  D3DXMATRIX clamped;
  CCamera::MakeOrbitView(clamped, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0.01f, 30, 0), 50.0f);
  for (float pitch : {0.005f, -0.005f, 0.0f}) {
    m_pCamera->SetOrbit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(pitch, 30, 0), 50.0f);
    m_pCamera->UpdateNow();
    ExpectMatrixNear(m_pCamera->GetView(), clamped, 1e-6f);
    EXPECT_EQ(m_pCamera->m_vRotation.x, pitch);  // the caller's value is kept
  }
  for (float pitch : {0.01f, -0.01f}) {
    D3DXMATRIX exact;
    CCamera::MakeOrbitView(exact, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(pitch, 30, 0), 50.0f);
    m_pCamera->SetOrbit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(pitch, 30, 0), 50.0f);
    m_pCamera->UpdateNow();
    ExpectMatrixNear(m_pCamera->GetView(), exact, 1e-7f);
  }
}

TEST_F(CameraTest, TerrainRulesOfTheOrbit) {
  static float s_fGround = 5.0f;
  CFunctionHeightMap ground([](float, float) { return s_fGround; });
  m_pCamera->m_bOnGround = true;
  m_pCamera->m_fHeight = 3.0f;

  // The eye comes out about 1 unit above the ground: lifted to ground + 3.
  m_pCamera->SetOrbit(D3DXVECTOR3(0, 6, 0), D3DXVECTOR3(0, 0, 0), 10.0f);
  m_pCamera->UpdateNow();
  EXPECT_FLOAT_EQ(m_pCamera->m_vPosition.y, 8.0f);

  // Outside the height map (-10000) the eye stays at least at y = height.
  s_fGround = -10000.0f;
  m_pCamera->SetOrbit(D3DXVECTOR3(0, -50, 0), D3DXVECTOR3(0, 0, 0), 10.0f);
  m_pCamera->UpdateNow();
  EXPECT_FLOAT_EQ(m_pCamera->m_vPosition.y, 3.0f);

  // The target's y is a height above the terrain when asked for.
  s_fGround = 100.0f;
  m_pCamera->m_bOnGround = false;
  m_pCamera->m_bNeedTgHeight = true;
  m_pCamera->SetOrbit(D3DXVECTOR3(0, 2, 0), D3DXVECTOR3(-90, 0, 0), 10.0f);
  m_pCamera->UpdateNow();
  EXPECT_NEAR(m_pCamera->m_vPosition.y, 112.0f, 1e-3f);

  // The face finder follows the eye while tracking is on.
  const int calls = m_Host.m_nLocated;
  m_pCamera->m_bOrbitChanged = true;
  m_pCamera->UpdateNow();
  EXPECT_EQ(m_Host.m_nLocated, calls + 1);
  EXPECT_EQ(m_Host.m_vLocated, m_pCamera->m_vPosition);
  m_pCamera->m_bFaceTracking = false;
  m_pCamera->m_bOrbitChanged = true;
  m_pCamera->UpdateNow();
  EXPECT_EQ(m_Host.m_nLocated, calls + 1);
}

TEST_F(CameraTest, LookAtKeepsTheEye) {
  m_pCamera->m_vPosition = D3DXVECTOR3(0, 10, -10);
  m_pCamera->m_vTgPosition = D3DXVECTOR3(0, 0, 0);
  m_pCamera->m_bLookAtChanged = true;
  m_pCamera->UpdateNow();
  D3DXMATRIX expected;
  const D3DXVECTOR3 eye(0, 10, -10), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&expected, &eye, &at, &up);
  EXPECT_EQ(m_pCamera->GetView(), expected);
  EXPECT_EQ(m_pCamera->m_vPosition, eye);
}

TEST_F(CameraTest, TheFrustumWaitsWhileTheGameIsPaused) {
  m_pCamera->SetOrbit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(-10, 0, 0), 10.0f);
  m_pCamera->UpdateNow();
  const CFrustum* frustum = m_pCamera->m_pFrustum;
  const D3DXVECTOR3 ahead(0, 0, 20), behind(0, 0, -40);
  EXPECT_TRUE(frustum->IsPointVisible(ahead));
  EXPECT_FALSE(frustum->IsPointVisible(behind));

  CSingleton<CGlobalTimer>::Instance()->Stop();
  m_pCamera->SetOrbit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(-10, 180, 0), 10.0f);  // turned round
  m_pCamera->Update(0.0f);
  EXPECT_TRUE(frustum->IsPointVisible(ahead));  // the old planes
  EXPECT_FALSE(frustum->IsPointVisible(behind));
  m_pCamera->Update(0.0f);  // nothing changed: no catching up either
  EXPECT_TRUE(frustum->IsPointVisible(ahead));

  CSingleton<CGlobalTimer>::Instance()->Start();
  m_pCamera->m_bOrbitChanged = true;
  m_pCamera->Update(0.0f);
  EXPECT_FALSE(frustum->IsPointVisible(ahead));
  EXPECT_TRUE(frustum->IsPointVisible(behind));
}

TEST_F(CameraTest, StateAndSavedGameRoundTrip) {
  const ST_CAMERA_STATE zero;
  EXPECT_EQ(zero.m_fDistance, 0.0f);
  EXPECT_EQ(zero.m_vRotation, D3DXVECTOR3(0, 0, 0));
  EXPECT_FALSE(zero.m_bOnGround);

  const ST_CAMERA_STATE state(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(4, 5, 6), D3DXVECTOR3(-30, 45, 0), 25.0f, 60.0f,
                              2.0f, 5000.0f, 1.5f, true, 4.0f, true);
  m_pCamera->SetState(state);
  EXPECT_TRUE(m_pCamera->m_bOrbitChanged);
  EXPECT_TRUE(m_pCamera->m_bProjectionChanged);
  ST_CAMERA_STATE out;
  m_pCamera->GetState(out);
  EXPECT_EQ(out.m_vTgPosition, state.m_vTgPosition);
  EXPECT_EQ(out.m_fZFar, 5000.0f);

  nScript::VM vm;
  nScript::Table parent(nScript::Table::ECreate::New);
  m_pCamera->Save(parent);
  const nScript::Table saved = parent.GetTable("Camera");
  EXPECT_EQ(saved.GetTable("rotation").GetNumber("y"), 45.0f);
  EXPECT_EQ(saved.GetNumber("fov"), 60.0f);
  EXPECT_TRUE(saved.GetBool("needTgHeight"));

  m_pCamera->SetState(ST_CAMERA_STATE());
  m_pCamera->m_bOrbitChanged = m_pCamera->m_bProjectionChanged = false;
  m_pCamera->Load(parent);
  m_pCamera->GetState(out);
  EXPECT_EQ(out.m_vTgPosition, D3DXVECTOR3(4, 5, 6));
  EXPECT_EQ(out.m_vRotation, D3DXVECTOR3(-30, 45, 0));
  EXPECT_EQ(out.m_fDistance, 25.0f);
  EXPECT_EQ(out.m_fAspect, 1.5f);
  EXPECT_TRUE(out.m_bOnGround);
  EXPECT_EQ(out.m_fHeight, 4.0f);
  EXPECT_TRUE(m_pCamera->m_bOrbitChanged);
}

// Under a screen or the battle the camera shows that scene's view (a screen's sets a target
// at the origin, no pitch, off the ground); a game saved meanwhile must keep the world map's
// view, which the level handed over, or loading it shows the world from under the ground.
TEST_F(CameraTest, ASaveWhileTheMapIsCoveredKeepsTheMapsView) {
  nScript::VM vm;
  const ST_CAMERA_STATE map(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(-570, 2.5f, 60), D3DXVECTOR3(-12, 110, 0), 26.0f, 80.0f,
                            1.0f, 30000.0f, 1.5f, true, 3.0f, true);
  const ST_CAMERA_STATE screen(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 10), D3DXVECTOR3(0, 0, 0), 10.0f, 50.0f, 1.0f,
                               30000.0f, 1.3333333f, false, 0.0f, false);
  const auto saved = [&] {
    nScript::Table parent(nScript::Table::ECreate::New);
    m_pCamera->Save(parent);
    return parent;
  };
  m_pCamera->SetState(map);
  EXPECT_FALSE(m_pCamera->HoldsMapView());
  m_pCamera->HoldMapView(map);
  m_pCamera->SetState(screen);
  ASSERT_TRUE(m_pCamera->HoldsMapView());
  nScript::Table covered = saved();
  const nScript::Table camera = covered.GetTable("Camera");
  EXPECT_EQ(camera.GetTable("tgPosition").GetNumber("x"), -570.0f);
  EXPECT_EQ(camera.GetTable("rotation").GetNumber("y"), 110.0f);
  EXPECT_EQ(camera.GetNumber("distance"), 26.0f);
  EXPECT_TRUE(camera.GetBool("onGround"));
  EXPECT_TRUE(camera.GetBool("needTgHeight"));
  // The screen goes on showing its own view; loading the save elsewhere gives the map's.
  ST_CAMERA_STATE out;
  m_pCamera->GetState(out);
  EXPECT_EQ(out.m_vTgPosition, screen.m_vTgPosition);
  m_pCamera->ReleaseMapView();
  m_pCamera->Load(covered);
  m_pCamera->GetState(out);
  EXPECT_EQ(out.m_vTgPosition, map.m_vTgPosition);
  EXPECT_EQ(out.m_vRotation, map.m_vRotation);
  EXPECT_EQ(out.m_fAspect, map.m_fAspect);
  EXPECT_TRUE(out.m_bOnGround);
  // Once the map is back, a save writes the camera as it stands.
  m_pCamera->SetState(screen);
  EXPECT_EQ(saved().GetTable("Camera").GetNumber("distance"), 10.0f);
}

// A saved game's "Camera" comes from a file: whatever is missing, of the wrong kind or not
// finite keeps the running camera's value, never an error; a lens that cannot project and a
// negative distance are refused, and the pitch stays off the vertical. A save without its
// camera once left a camera with no lens and no hold on the ground (in or under it).
TEST_F(CameraTest, LoadKeepsTheRunningValuesForWhatASaveLacksOrSpoils) {
  struct Case {
    const char* saved;  // the Lua value of the parent table
    ST_CAMERA_STATE expected;
  };
  const D3DXVECTOR3 eye(1, 2, 3), target(4, 5, 6), turn(-30, 45, 7);
  const ST_CAMERA_STATE before(eye, target, turn, 25.0f, 60.0f, 2.0f, 5000.0f, 1.5f, true, 4.0f, true);
  const Case cases[] = {
      {"{}", before},
      {"{Camera = 5}", before},
      {"{Camera = 'camera'}", before},
      {"{Camera = {}}", before},
      {"{Camera = {tgPosition = {x = 40, z = 60}, distance = 12, onGround = 0}}",
       ST_CAMERA_STATE(eye, D3DXVECTOR3(40, 5, 60), turn, 12, 60, 2, 5000, 1.5f, true, 4, true)},
      {"{Camera = {position = 1, rotation = 'up', fov = 'wide', zFar = {}, aspect = '3', needTgHeight = false}}",
       ST_CAMERA_STATE(eye, target, turn, 25, 60, 2, 5000, 1.5f, true, 4, false)},
      {"{Camera = {rotation = {x = 'a', y = {}, z = -30}, height = 2, onGround = false}}",
       ST_CAMERA_STATE(eye, target, D3DXVECTOR3(-30, 45, -30), 25, 60, 2, 5000, 1.5f, false, 2, true)},
      {"{Camera = {distance = 0/0, height = 1/0, tgPosition = {x = -1/0, y = 0/0, z = 3}}}",
       ST_CAMERA_STATE(eye, D3DXVECTOR3(4, 5, 3), turn, 25, 60, 2, 5000, 1.5f, true, 4, true)},
      {"{Camera = {fov = 0, zNear = 0, zFar = 0, aspect = 0}}", before},
      {"{Camera = {fov = 45, zNear = 10, zFar = 5, aspect = 2}}", before},
      {"{Camera = {fov = 180, zNear = 1, zFar = 900, aspect = 2}}", before},
      {"{Camera = {fov = 45, zNear = 1, zFar = 900, aspect = 2}}",
       ST_CAMERA_STATE(eye, target, turn, 25, 45, 1, 900, 2, true, 4, true)},
      {"{Camera = {rotation = {x = 120, y = 10, z = 0}, distance = -5}}",
       ST_CAMERA_STATE(eye, target, D3DXVECTOR3(89, 10, 0), 25, 60, 2, 5000, 1.5f, true, 4, true)},
      {"{Camera = {rotation = {x = -400, y = 10, z = 0}}}",
       ST_CAMERA_STATE(eye, target, D3DXVECTOR3(-89, 10, 0), 25, 60, 2, 5000, 1.5f, true, 4, true)},
  };
  nScript::VM vm;
  for (const Case& c : cases) {
    m_pCamera->SetState(before);
    m_pCamera->m_bOrbitChanged = m_pCamera->m_bProjectionChanged = false;
    vm.DoString((std::string("return ") + c.saved).c_str());
    nScript::Table parent(-1);
    lua_settop(vm.m_pState, 0);
    m_pCamera->Load(parent);
    ST_CAMERA_STATE out;
    m_pCamera->GetState(out);
    const ST_CAMERA_STATE& e = c.expected;
    EXPECT_EQ(out.m_vPosition, e.m_vPosition) << c.saved;
    EXPECT_EQ(out.m_vTgPosition, e.m_vTgPosition) << c.saved;
    EXPECT_EQ(out.m_vRotation, e.m_vRotation) << c.saved;
    EXPECT_EQ(out.m_fDistance, e.m_fDistance) << c.saved;
    EXPECT_EQ(out.m_fFov, e.m_fFov) << c.saved;
    EXPECT_EQ(out.m_fZNear, e.m_fZNear) << c.saved;
    EXPECT_EQ(out.m_fZFar, e.m_fZFar) << c.saved;
    EXPECT_EQ(out.m_fAspect, e.m_fAspect) << c.saved;
    EXPECT_EQ(out.m_bOnGround, e.m_bOnGround) << c.saved;
    EXPECT_EQ(out.m_fHeight, e.m_fHeight) << c.saved;
    EXPECT_EQ(out.m_bNeedTgHeight, e.m_bNeedTgHeight) << c.saved;
    // Loaded values always take effect at the next recalculation.
    EXPECT_TRUE(m_pCamera->m_bOrbitChanged) << c.saved;
    EXPECT_TRUE(m_pCamera->m_bProjectionChanged) << c.saved;
  }
}

// The camera is one of the saved objects: made while a Serializator exists it registers, and
// the Serializator reaches its Save and Load through the saved-object interface.
TEST_F(CameraTest, TheCameraIsASavedObject) {
  nScript::VM vm;
  KillSingleton<CCamera>();
  Serializator serializator;
  m_pCamera = CSingleton<CCamera>::Instance();
  ASSERT_EQ(serializator.GetRegistered().size(), 1u);
  Serializable* saved = serializator.GetRegistered().front();
  EXPECT_EQ(saved, static_cast<Serializable*>(m_pCamera));
  EXPECT_STREQ(saved->GetName(), "Unnamed");

  m_pCamera->SetOrbit(D3DXVECTOR3(4, 5, 6), D3DXVECTOR3(-30, 45, 0), 25.0f);
  nScript::Table parent(nScript::Table::ECreate::New);
  saved->Save(parent);
  m_pCamera->SetOrbit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0), 1.0f);
  saved->Load(parent);
  EXPECT_EQ(*m_pCamera->GetTarget(), D3DXVECTOR3(4, 5, 6));
  EXPECT_EQ(*m_pCamera->GetRotation(), D3DXVECTOR3(-30, 45, 0));
  EXPECT_EQ(m_pCamera->m_fDistance, 25.0f);

  KillSingleton<CCamera>();  // leaves the list
  EXPECT_TRUE(serializator.GetRegistered().empty());
  m_pCamera = CSingleton<CCamera>::Instance();  // re-registers; TearDown kills it first
}
