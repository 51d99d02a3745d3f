// The water surface: "mProj" follows the camera's field of view, each fixed step advances
// the frame and turns the bump matrix and a key press reads the caustic numbers again, and
// drawn on the offscreen device an object above the water shows mirrored in it, the camera
// comes back unchanged, a device loss and reset give the same picture, with the
// reflection switched off the water shows no reflection, and a water hidden behind what is
// drawn before it (as counted the frame before) skips its reflection with the same picture,
// by its own counts only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <list>
#include <memory>
#include <vector>

#include "core/Input.h"
#include "mesh/MO3DManager.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/ReflRenderObject.h"
#include "render/TextureManager.h"
#include "render/TextureNode.h"
#include "terrain/Water.h"
#include "terrain/WaterCircleManager.h"
#include "tests/terrain/WaterTestEnv.h"
#include "tools/model/write/GdlWriter.h"

namespace {

using nModelWrite::ST_GDL_MODEL_DESC;
using nModelWrite::ST_GDL_NODE_DESC;

constexpr int kWaterFrames = 3;

// A flat square of side 200 at y = 0 around the origin, with three identical key frames.
std::string WaterPlaneModel() {
  ST_GDL_NODE_DESC node;
  node.m_sName = "Plane";
  const float corners[4][2] = {{-100, -100}, {100, -100}, {-100, 100}, {100, 100}};
  for (int k = 0; k < kWaterFrames; ++k) {
    std::vector<nModelWrite::ST_GDL_KEY_VERTEX> key(4);
    for (int i = 0; i < 4; ++i) {
      key[i].m_Position[0] = corners[i][0];
      key[i].m_Position[2] = corners[i][1];
    }
    node.m_Keys.push_back(key);
    node.m_Frames.push_back({k, 0.0f});
  }
  node.m_Uv = {0, 0, 1, 0, 0, 1, 1, 1};
  node.m_IndexBuffers.push_back({0, 2, 1, 1, 2, 3});
  nModelWrite::ST_GDL_MATERIAL_DESC material;
  material.m_nPrimitiveCount = 2;
  node.m_Groups.push_back({material});
  ST_GDL_MODEL_DESC model;
  model.m_Nodes.push_back(node);
  const std::vector<unsigned char> bytes = nModelWrite::WriteGdl(model);
  return std::string(bytes.begin(), bytes.end());
}

// A red square of side 4 lying level at height 4, from z = 4 to 8, drawn only into the
// reflection.
class CRedSquareAboveWater : public CReflRenderObject {
 public:
  void RenderReflection() override {
    ++m_nDrawn;
    struct {
      float x, y, z;
      DWORD colour;
    } vertices[4] = {{-2, 4, 4, 0xFFFF0000u}, {2, 4, 4, 0xFFFF0000u}, {-2, 4, 8, 0xFFFF0000u}, {2, 4, 8, 0xFFFF0000u}};
    CSingleton<CCamera>::Instance()->Apply3D();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    g_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
    g_pD3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    g_pD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_pD3DDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
    g_pD3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    g_pD3DDevice->SetTexture(0, nullptr);
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    g_pD3DDevice->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(vertices[0]));
  }
  int m_nDrawn = 0;
};

class WaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env.Render());
    m_Env.Add("WaterPlane.gdl", WaterPlaneModel());
  }
  void TearDown() override { m_pWater.reset(); }

  void MakeWater() {
    m_Env.Mount();
    m_pWater = std::make_unique<CWater>("WaterPlane", 128, &m_Env.Scene(), &m_Reflected);
  }

  // Draws the water in a frame of its own and reads the picture back; with a cover, an
  // opaque grey rectangle of the screen (left, top, right, bottom) is drawn first, nearer
  // than the water.
  ST_PIXELS DrawFrame(const RECT* cover = nullptr) {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    if (cover != nullptr) DrawCover(*cover);
    m_pWater->Render();
    g_pD3DDevice->EndScene();
    return m_Env.Render().ReadBack();
  }

  static void DrawCover(const RECT& r) {
    const float x0 = static_cast<float>(r.left) - 0.5f, x1 = static_cast<float>(r.right) - 0.5f;
    const float y0 = static_cast<float>(r.top) - 0.5f, y1 = static_cast<float>(r.bottom) - 0.5f;
    struct {
      float x, y, z, rhw;
      DWORD colour;
    } band[4] = {{x0, y0, 0.0f, 1.0f, 0xFF808080u},
                 {x1, y0, 0.0f, 1.0f, 0xFF808080u},
                 {x0, y1, 0.0f, 1.0f, 0xFF808080u},
                 {x1, y1, 0.0f, 1.0f, 0xFF808080u}};
    g_pD3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    g_pD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_pD3DDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
    g_pD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    g_pD3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    g_pD3DDevice->SetTexture(0, nullptr);
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    g_pD3DDevice->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, band, sizeof(band[0]));
  }

  // Where the camera shows the point, in pixels.
  static void ScreenOf(const D3DXVECTOR3& point, unsigned& x, unsigned& y) {
    const CCamera* camera = CSingleton<CCamera>::Instance();
    const D3DXMATRIX viewProjection = camera->GetView() * camera->GetProjection();
    D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, &point, &viewProjection);
    x = static_cast<unsigned>((clip.x * 0.5f + 0.5f) * CWaterTestEnv::SIDE);
    y = static_cast<unsigned>((0.5f - clip.y * 0.5f) * CWaterTestEnv::SIDE);
  }

  static bool Reddish(std::uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 140 && g < 60 && b < 80;
  }

  CWaterTestEnv m_Env;
  std::list<CReflRenderObject*> m_Reflected;
  std::unique_ptr<CWater> m_pWater;
};

TEST_F(WaterTest, ProjectionIsRebuiltOnceWhenTheFieldOfViewChanges) {
  MakeWater();
  const int builds = CWater::GetProjectionBuildCount();
  for (int i = 0; i < 3; ++i) m_pWater->Update(0);
  EXPECT_EQ(CWater::GetProjectionBuildCount(), builds);

  CSingleton<CCamera>::Instance()->m_fFov = 45.0f;
  for (int i = 0; i < 3; ++i) m_pWater->Update(0);
  EXPECT_EQ(CWater::GetProjectionBuildCount(), builds + 1);
  D3DXMATRIX applied;
  m_pWater->GetEffect()->GetMatrix("mProj", &applied);
  const float t = std::tan(45.0f * 0.0174533f * 0.5f);
  EXPECT_NEAR(applied._11, 0.99f / t, 1e-4f);  // a square screen
  EXPECT_NEAR(applied._22, 0.99f / t, 1e-4f);
  EXPECT_FLOAT_EQ(applied._31, 1.0f);
  EXPECT_FLOAT_EQ(applied._32, 1.0f);
  EXPECT_FLOAT_EQ(applied._33, 2.0f);
  EXPECT_FLOAT_EQ(applied._44, 1.0f);
}

// The script counts its runs in the caustic radius.
TEST_F(WaterTest, FixedStepsAnimateTurnTheBumpAndReadTheScriptAgainAfterAKeyPress) {
  m_Env.Add("Water.lua", "WaterRuns = (WaterRuns or 0) + 1\nWater = { CausticRadius = WaterRuns, CausticKoeff = 2 }\n");
  MakeWater();
  EXPECT_EQ(m_pWater->GetCausticRadius(), 1.0f);
  EXPECT_EQ(m_pWater->GetCausticKoeff(), 2.0f);
  // Fixed steps run inside the update: 510 ms hold 15 of them; the bump turns by
  // 0.51 s * 2 radians a second.
  m_pWater->Update(510.0f);
  EXPECT_EQ(m_pWater->GetFrame(), 15 % kWaterFrames);
  const D3DXMATRIX& bump = m_pWater->GetBump();
  EXPECT_NEAR(bump._11, std::cos(1.02f), 1e-5f);
  EXPECT_NEAR(bump._12, -std::sin(1.02f), 1e-5f);
  EXPECT_NEAR(bump._21, std::sin(1.02f), 1e-5f);
  EXPECT_NEAR(bump._22, std::cos(1.02f), 1e-5f);
  EXPECT_EQ(m_pWater->GetCausticRadius(), 1.0f);  // no input: nothing read

  CInput* input = CSingleton<CInput>::Instance();
  input->m_Keys.Push({30, 0});  // a key going up is no reason
  m_pWater->FixedUpdate();
  EXPECT_EQ(m_pWater->GetCausticRadius(), 1.0f);
  input->m_Keys.Push({31, 1});
  m_pWater->FixedUpdate();
  EXPECT_EQ(m_pWater->GetCausticRadius(), 2.0f);
  input->m_Keys.Clear();
  m_pWater->FixedUpdate();
  EXPECT_EQ(m_pWater->GetCausticRadius(), 2.0f);
  KillSingleton<CInput>();
}

// The red square is drawn into the reflection only: the water shows it where the camera
// sees the square's mirror image (x, -y, z), and the sky colour elsewhere. The camera is
// the player's again afterwards. So too with the camera held above the ground higher than
// its orbit puts it: it then looks past its target, and the mirror follows the way it looks.
TEST_F(WaterTest, AnObjectAboveTheWaterShowsMirrored) {
  CRedSquareAboveWater square;
  m_Reflected.push_back(&square);
  MakeWater();
  const struct {
    const char* name;
    float heldAbove;  // the camera's lowest height; 0: not held
  } views[] = {{"looking at its target", 0.0f}, {"held above the ground", 40.0f}};
  for (const auto& view : views) {
    SCOPED_TRACE(view.name);
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->m_bOnGround = view.heldAbove > 0.0f;
    camera->m_fHeight = view.heldAbove;
    camera->m_bOrbitChanged = true;
    camera->UpdateNow();
    if (view.heldAbove > 0.0f) ASSERT_FLOAT_EQ(camera->m_vPosition.y, view.heldAbove);
    const D3DXMATRIX viewBefore = camera->GetView();
    const int drawn = square.m_nDrawn;
    const ST_PIXELS pixels = DrawFrame();
    CRenderTestEnv::SaveScreenshot("water_reflection");
    EXPECT_EQ(square.m_nDrawn, drawn + 1);
    EXPECT_EQ(std::memcmp(&viewBefore, &camera->GetView(), sizeof(D3DXMATRIX)), 0);

    unsigned x = 0, y = 0;
    ScreenOf(D3DXVECTOR3(0, -4, 6), x, y);
    ASSERT_LT(x, CWaterTestEnv::SIDE);
    ASSERT_LT(y, CWaterTestEnv::SIDE);
    EXPECT_TRUE(Reddish(pixels.At(x, y))) << std::hex << pixels.At(x, y) << " at " << std::dec << x << ", " << y;
    // Where the square itself would be seen, and to the side of its image: open water.
    for (const D3DXVECTOR3& elsewhere : {D3DXVECTOR3(0, 4, 6), D3DXVECTOR3(12, -4, 6)}) {
      ScreenOf(elsewhere, x, y);
      ASSERT_LT(x, CWaterTestEnv::SIDE);
      ASSERT_LT(y, CWaterTestEnv::SIDE);
      EXPECT_FALSE(Reddish(pixels.At(x, y))) << std::hex << pixels.At(x, y) << " at " << std::dec << x << ", " << y;
    }
  }
}

// Off, the water skips its reflection pass: the square is not drawn again and its image is
// gone from the water (not frozen from the last frame); on again, it is back.
TEST_F(WaterTest, ReflectionSwitchedOffShowsNoReflection) {
  CRedSquareAboveWater square;
  m_Reflected.push_back(&square);
  MakeWater();
  unsigned x = 0, y = 0;
  ScreenOf(D3DXVECTOR3(0, -4, 6), x, y);
  ASSERT_LT(x, CWaterTestEnv::SIDE);
  ASSERT_LT(y, CWaterTestEnv::SIDE);
  const struct {
    bool on;
    int drawn;
    bool red;
  } frames[] = {{true, 1, true}, {false, 1, false}, {false, 1, false}, {true, 2, true}};
  for (const auto& f : frames) {
    m_pWater->SetReflection(f.on);
    EXPECT_EQ(m_pWater->IsReflectionOn(), f.on);
    const ST_PIXELS pixels = DrawFrame();
    EXPECT_EQ(square.m_nDrawn, f.drawn) << f.on;
    EXPECT_EQ(Reddish(pixels.At(x, y)), f.red) << f.on << " " << std::hex << pixels.At(x, y);
  }
}

// Each view is drawn without the skip of hidden water, then twice with it: the second
// picture, drawn with the counts of the first, is the same pixel for pixel, the reflection
// drawn only into the rows the shown water reads. Only the water wholly behind the cover
// skips its reflection then (the square is not drawn into it).
TEST_F(WaterTest, HiddenWaterSkipsItsReflectionOrItsHiddenRowsWithTheSamePicture) {
  CRedSquareAboveWater square;
  m_Reflected.push_back(&square);
  MakeWater();
  constexpr LONG side = CWaterTestEnv::SIDE;
  const struct {
    const char* name;
    RECT cover;
    bool hidden;
  } cases[] = {{"open", {0, 0, 0, 0}, false},
               {"the left half covered", {0, 0, side / 2, side}, false},
               {"the upper half covered", {0, 0, side, side / 2}, false},
               {"the lower half covered", {0, side / 2, side, side}, false},
               {"all but a strip of rows covered", {0, 0, side, side - 20}, false},
               {"all covered", {0, 0, side, side}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CWater::SetSkipWhenHidden(false);
    const ST_PIXELS always = DrawFrame(&c.cover);
    CWater::SetSkipWhenHidden(true);
    DrawFrame(&c.cover);  // counts this view's bands
    const int drawn = square.m_nDrawn;
    const int hiddenFrames = CWater::GetHiddenFrameCount();
    const ST_PIXELS skipping = DrawFrame(&c.cover);
    EXPECT_EQ(CWater::GetHiddenFrameCount() - hiddenFrames, c.hidden ? 1 : 0);
    EXPECT_EQ(square.m_nDrawn - drawn, c.hidden ? 0 : 1);
    ASSERT_EQ(skipping.m_Data.size(), always.m_Data.size());
    int differing = 0;
    for (std::size_t i = 0; i < always.m_Data.size(); ++i) differing += always.m_Data[i] == skipping.m_Data[i] ? 0 : 1;
    EXPECT_EQ(differing, 0);
  }
  // With the half of the screen away from the square's image covered, the image still shows
  // in the rows that are drawn.
  unsigned x = 0, y = 0;
  ScreenOf(D3DXVECTOR3(0, -4, 6), x, y);
  ASSERT_LT(y, static_cast<unsigned>(side));
  const RECT away = y < side / 2 ? RECT{0, side / 2, side, side} : RECT{0, 0, side, side / 2};
  DrawFrame(&away);
  EXPECT_TRUE(Reddish(DrawFrame(&away).At(x, y)));
}

// The water never waits for the device's counts: a frame uses the counts of the frame
// before, and a water not counted yet counts as shown. So the water is left out from the
// second frame all behind the cover, and back (with its reflection) from the second frame
// after the cover is gone.
TEST_F(WaterTest, HiddenWaterIsToldByTheCountsOfTheFrameBefore) {
  CRedSquareAboveWater square;
  m_Reflected.push_back(&square);
  MakeWater();
  constexpr LONG side = CWaterTestEnv::SIDE;
  const RECT all{0, 0, side, side}, none{0, 0, 0, 0};
  CWater::SetSkipWhenHidden(false);
  const ST_PIXELS open = DrawFrame(&none);
  CWater::SetSkipWhenHidden(true);
  m_pWater.reset();  // a new water has counted nothing
  MakeWater();
  const int drawnBefore = square.m_nDrawn;
  const struct {
    RECT cover;
    bool hidden;  // skipped: counted hidden the frame before
  } frames[] = {{all, false}, {all, true}, {none, true}, {none, false}, {all, false}, {all, true}};
  int drawn = drawnBefore;
  for (std::size_t i = 0; i < std::size(frames); ++i) {
    SCOPED_TRACE(i);
    const int hiddenFrames = CWater::GetHiddenFrameCount();
    const ST_PIXELS pixels = DrawFrame(&frames[i].cover);
    EXPECT_EQ(CWater::GetHiddenFrameCount() - hiddenFrames, frames[i].hidden ? 1 : 0);
    EXPECT_EQ(square.m_nDrawn - drawn, frames[i].hidden ? 0 : 1);
    drawn = square.m_nDrawn;
    if (i == 3) {
      EXPECT_TRUE(pixels.m_Data == open.m_Data);
    }
  }
}

// Each water counts its own pixels: a water left alone when another goes is not told hidden
// by the other's counts. The first is counted all behind the cover; the second, made beside
// it and drawn in the open once the first is gone, draws its reflection.
TEST_F(WaterTest, AWaterLeftAloneIsNotToldHiddenByTheCountsOfAnother) {
  CRedSquareAboveWater square;
  m_Reflected.push_back(&square);
  MakeWater();
  constexpr LONG side = CWaterTestEnv::SIDE;
  const RECT all{0, 0, side, side}, none{0, 0, 0, 0};
  DrawFrame(&all);
  const int hiddenFrames = CWater::GetHiddenFrameCount();
  DrawFrame(&all);
  ASSERT_EQ(CWater::GetHiddenFrameCount() - hiddenFrames, 1) << "the first water was not counted hidden";
  auto second = std::make_unique<CWater>("WaterPlane", 128, &m_Env.Scene(), &m_Reflected);
  m_pWater = std::move(second);  // the first goes
  ASSERT_EQ(CWater::GetInstanceCount(), 1);
  const int drawn = square.m_nDrawn;
  const ST_PIXELS pixels = DrawFrame(&none);
  EXPECT_EQ(CWater::GetHiddenFrameCount() - hiddenFrames, 1) << "the second water was skipped as hidden";
  EXPECT_EQ(square.m_nDrawn, drawn + 1);
  unsigned x = 0, y = 0;
  ScreenOf(D3DXVECTOR3(0, -4, 6), x, y);
  ASSERT_LT(y, static_cast<unsigned>(side));
  EXPECT_TRUE(Reddish(pixels.At(x, y)));
}

TEST_F(WaterTest, DrawsTheSamePictureAfterADeviceLossAndReset) {
  CRedSquareAboveWater square;
  m_Reflected.push_back(&square);
  MakeWater();
  const ST_PIXELS before = DrawFrame();

  auto* cache = CSingleton<CManager<CTextureNode>>::Instance();
  PlatformSimulateDeviceLoss(g_pD3DDevice);
  m_pWater->OnLostDevice();
  m_Env.Scene().LostDeviceAll();
  CSingleton<CMO3DManager>::Instance()->OnLostDevice();
  EffectManager::Instance()->OnLostDevice();
  cache->OnLostDevice();
  ASSERT_EQ(g_pD3DDevice->Reset(&m_Env.Render().m_Params), D3D_OK);
  cache->OnResetDevice();
  EffectManager::Instance()->OnResetDevice();
  CSingleton<CMO3DManager>::Instance()->OnResetDevice();
  m_Env.Scene().ResetDeviceAll();
  m_pWater->OnResetDevice();
  CSingleton<CCamera>::Instance()->ResetMode();

  const ST_PIXELS after = DrawFrame();
  EXPECT_EQ(square.m_nDrawn, 2);
  ASSERT_EQ(after.m_Data.size(), before.m_Data.size());
  int differing = 0;
  for (std::size_t i = 0; i < before.m_Data.size(); ++i) differing += RgbNear(before.m_Data[i], after.m_Data[i], 2) ? 0 : 1;
  EXPECT_EQ(differing, 0);
}

}  // namespace
