// The continent on the offscreen device over the demo continent's terrain data and a flat
// test effect: seen from above, the ground fills the view in the colour of the technique the
// shadow manager chooses; close over the ground the culled cells add nothing; buffers smaller than the refined mesh grow to it; the picture is the
// same after a device loss and reset; the clouds scroll; and the continent clears the
// height map and the face finder when it goes. The shadow texture is drawn again only when
// the camera's cell, the light or the casters change, and over the demo's own effect a kept
// shadow texture shows the same ground as a fresh one.
#include "terrain/Continent.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "render/Camera.h"
#include "render/EffectManager.h"
#include "render/ShadowManager.h"
#include "render/ShadowObject.h"
#include "render/TextureManager.h"
#include "terrain/FindFace.h"
#include "terrain/MapHeight.h"
#include "terrain/QuadTree.h"
#include "tests/render/RenderTestEnv.h"

namespace {

constexpr std::uint32_t kShadowedGround = 0xFF30C060u;
constexpr std::uint32_t kPlainGround = 0xFFC08030u;
constexpr std::uint32_t kContinentClear = 0xFF000000u;

// The demo continent's effect numbers, but buffers of 16 vertices and 3 indices: the refined
// mesh must make them grow.
constexpr const char* kContinentEffect = R"(
string   sName = "Continent1";
int      dwLevel = 1;
int      dwShadowTexSize = 64;
int      dwVertexBufferSize = 16;
int      dwIndexBufferSize = 3;
float    fCloudsSpeed = 0.3;
float4x4 mAnim;
float4x4 mMaskCircle;
float4x4 mShadow;
texture  tShadow;
technique GF3 {
  pass P0 {
    ZEnable = True; ZWriteEnable = True; CullMode = None; Lighting = False; AlphaBlendEnable = False;
    TextureFactor = 0xFF30C060;
    ColorOp[0] = SelectArg1; ColorArg1[0] = TFactor;
    AlphaOp[0] = SelectArg1; AlphaArg1[0] = TFactor;
    ColorOp[1] = Disable;
  }
}
technique WithoutShadows {
  pass P0 {
    ZEnable = True; ZWriteEnable = True; CullMode = None; Lighting = False; AlphaBlendEnable = False;
    TextureFactor = 0xFFC08030;
    ColorOp[0] = SelectArg1; ColorArg1[0] = TFactor;
    AlphaOp[0] = SelectArg1; AlphaArg1[0] = TFactor;
    ColorOp[1] = Disable;
  }
}
)";

constexpr const char* kContinentReflectionEffect = R"(
technique T0 { pass P0 { ZEnable = False; CullMode = None; Lighting = False; } }
)";

std::string DemoTerrainFile(const std::string& name) {
  return ReadWholeFile(std::filesystem::path(CORVANEX_BINARY_DIR) / "content-stage" / name);
}

// A caster that counts its draws into the light's view and, when asked, draws a white
// triangle over the middle of the shadow picture.
class CCountingCaster : public CShadowObject {
 public:
  CCountingCaster() : CShadowObject(false) {}
  void RenderShadow() override {}
  void UpdateShadow() override {
    ++m_nDrawn;
    if (!m_bDraws) return;
    struct ST_VERTEX {
      float x, y, z, rhw;
      D3DCOLOR colour;
    };
    const ST_VERTEX triangle[] = {{200, 150, 0, 1, 0xFFFFFFFFu}, {330, 250, 0, 1, 0xFFFFFFFFu},
                                  {180, 330, 0, 1, 0xFFFFFFFFu}};
    g_pD3DDevice->SetVertexShader(nullptr);
    g_pD3DDevice->SetTexture(0, nullptr);
    g_pD3DDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    g_pD3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    g_pD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_pD3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    g_pD3DDevice->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ST_VERTEX));
  }
  std::uint64_t GetShadowStamp() const override { return m_nStamp; }

  int m_nDrawn = 0;
  std::uint64_t m_nStamp = 0;
  bool m_bDraws = false;
};

// Light 0 shining along the direction.
void SetLight(const D3DXVECTOR3& direction) {
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {direction.x, direction.y, direction.z};
  light.Diffuse = {0.8f, 0.8f, 0.8f, 1.0f};
  light.Ambient = {0.2f, 0.2f, 0.2f, 1.0f};
  g_pD3DDevice->SetLight(0, &light);
  g_pD3DDevice->LightEnable(0, TRUE);
}

class ContinentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    for (const char* name :
         {"Continent1_QuadTree.dat", "Continent1_QuadTree.dat.arr", "Continent1_Horizone.dat",
          "Continent1Reflection_QuadTree.dat", "Continent1Reflection_Horizone.dat", "Continent1_HeightMap.nmph",
          "Continent1_TesselationRadiuses.dat", "Continent1_TesselationKoeff.dat",
          "Continent1_TesselationFacesByBoxes.dat", "Continent1_TesselationLevels.dat",
          "Continent1_TesselationNeighboursMap.dat"}) {
      const std::string bytes = DemoTerrainFile(name);
      ASSERT_FALSE(bytes.empty()) << name << " was not made by the build";
      std::string stored = name;
      for (char& c : stored) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      m_Env.Add(stored, bytes);
    }
    m_Env.Add("continent1.fx", Effect()).Add("continent1reflection_effect.fx", kContinentReflectionEffect);
    m_Env.Mount();
  }
  void TearDown() override {
    m_pContinent.reset();
    m_pShadows.reset();
    CContinent::s_bRedrawShadowEachFrame = false;
    CContinent::s_bNearGroundInTwoPasses = false;
  }

  // The continent's effect, with what it reads added to the archive.
  virtual std::string Effect() { return kContinentEffect; }

  // The orbit camera the continent's shadow pass restores: over (x, z) at `distance`.
  static void LookAt(float x, float z, float pitch, float distance, float y = 0.0f) {
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->m_fFov = 60.0f;
    camera->m_fAspect = 1.0f;
    camera->m_fZNear = 1.0f;
    camera->m_fZFar = 10000.0f;
    camera->m_bProjectionChanged = true;
    camera->m_bNeedTgHeight = false;
    camera->SetOrbit(D3DXVECTOR3(x, y, z), D3DXVECTOR3(pitch, 0, 0), distance);
    camera->UpdateNow();
    camera->ResetMode();
  }

  void Make(bool shadows) {
    if (shadows) m_pShadows = std::make_unique<CShadowManager>();
    m_pContinent = std::make_unique<CContinent>(nullptr, m_pShadows.get(), "Continent1");
  }

  ST_PIXELS Draw() {
    EXPECT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kContinentClear, 1.0f, 0);
    m_pContinent->Render();
    g_pD3DDevice->EndScene();
    return m_Env.ReadBack();
  }

  static int PixelsOf(const ST_PIXELS& shot, std::uint32_t colour) {
    int count = 0;
    for (const std::uint32_t p : shot.m_Data) count += RgbNear(p, colour, 8) ? 1 : 0;
    return count;
  }

  CRenderTestEnv m_Env{64, 64};
  std::unique_ptr<CShadowManager> m_pShadows;
  std::unique_ptr<CContinent> m_pContinent;
};

// The demo's own ground effect and its textures.
class ContinentDemoEffectTest : public ContinentTest {
 protected:
  std::string Effect() override {
    for (const char* name : {"Continent1Grass.dds", "Continent1Rock.dds", "Continent1Sand.dds", "Continent1Clouds.dds",
                             "Continent1Mask.tga"}) {
      std::string stored = name;
      for (char& c : stored) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      m_Env.Add(stored, DemoTerrainFile(name));
    }
    return DemoTerrainFile("Continent1.fx");
  }
};

TEST_F(ContinentTest, SeenFromAboveTheRefinedGroundFillsTheViewInTheChosenTechniqueAndCulledCellsAddNothing) {
  struct Case {
    const char* name;
    bool shadows;
    std::uint32_t colour;
  };
  for (const Case& c : {Case{"with a shadow manager: GF3", true, kShadowedGround},
                        Case{"without one: WithoutShadows", false, kPlainGround}}) {
    SCOPED_TRACE(c.name);
    Make(c.shadows);
    const int start = m_pContinent->GetVertexCount();
    LookAt(100, -200, -80, 1200);
    const int refined = m_pContinent->Retesselate();
    EXPECT_GT(refined, start) << "refined around the camera";
    EXPECT_GE(m_pContinent->GetVertexBufferSize(), refined) << "the vertex buffers grew";
    const ST_PIXELS shot = Draw();
    CRenderTestEnv::SaveScreenshot(c.shadows ? "continent-gf3" : "continent-plain");
    EXPECT_GT(m_pContinent->GetDrawTriangles(), 0);
    EXPECT_GE(m_pContinent->GetIndexBufferSize(), 3 * m_pContinent->GetDrawTriangles()) << "the index buffer grew";
    EXPECT_EQ(PixelsOf(shot, c.colour), 64 * 64);

    // Close over the ground only the cells in view (and their listed neighbours) are drawn:
    // the culled ones add nothing.
    const int allFaces = static_cast<int>(m_pContinent->GetFaces().size());
    LookAt(600, 600, -89, 60);
    const ST_PIXELS close = Draw();
    EXPECT_GT(m_pContinent->GetDrawTriangles(), 0);
    EXPECT_LT(m_pContinent->GetDrawTriangles(), allFaces / 4);
    EXPECT_EQ(PixelsOf(close, c.colour), 64 * 64);
    m_pContinent.reset();
    m_pShadows.reset();
  }
}

TEST_F(ContinentTest, TheShadowTextureIsDrawnAgainOnlyWhenTheCellTheLightOrTheCastersChange) {
  Make(true);
  CCountingCaster caster, second;
  m_pShadows->Register(&caster);
  SetLight(D3DXVECTOR3(0.5f, -0.8f, 0.3f));
  LookAt(600, 600, -89, 60);
  m_pContinent->Retesselate();
  struct Step {
    const char* what;
    std::function<void()> change;
    int drawn;
  };
  const Step steps[] = {
      {"the first frame", [] {}, 1},
      {"the same view", [] {}, 1},
      {"a step inside the cell", [] { LookAt(601, 600, -89, 60); }, 1},
      {"the caster's own change", [&] { caster.m_nStamp = 7; }, 2},
      {"another cell", [] { LookAt(1000, 600, -89, 60); }, 3},
      {"another light", [] { SetLight(D3DXVECTOR3(-0.5f, -0.8f, 0.3f)); }, 4},
      {"a new caster", [&] { m_pShadows->Register(&second); }, 5},
      {"the same again", [] {}, 5},
      {"the switch to draw every frame", [] { CContinent::s_bRedrawShadowEachFrame = true; }, 6},
      {"the switch still on", [] {}, 7},
      {"the switch off", [] { CContinent::s_bRedrawShadowEachFrame = false; }, 7},
  };
  for (const Step& step : steps) {
    step.change();
    Draw();
    EXPECT_EQ(caster.m_nDrawn, step.drawn) << step.what;
    EXPECT_TRUE(m_pContinent->IsShadowKept()) << step.what;
  }
  EXPECT_EQ(second.m_nDrawn, 3) << "drawn with the first from its registration on";
}

TEST_F(ContinentDemoEffectTest, AKeptShadowTextureShowsTheSameGroundAsAFreshOne) {
  Make(true);
  CCountingCaster caster;
  caster.m_bDraws = true;
  m_pShadows->Register(&caster);
  SetLight(D3DXVECTOR3(0.4f, -0.8f, 0.2f));
  LookAt(600, 600, -60, 250);
  m_pContinent->Retesselate();

  CContinent::s_bRedrawShadowEachFrame = true;
  const ST_PIXELS fresh = Draw();
  CRenderTestEnv::SaveScreenshot("continent-shadow-fresh");
  CContinent::s_bRedrawShadowEachFrame = false;
  const ST_PIXELS kept = Draw();
  ASSERT_EQ(caster.m_nDrawn, 1) << "the second frame kept the texture";
  const auto differing = [](const ST_PIXELS& a, const ST_PIXELS& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.m_Data.size(); ++i) count += RgbNear(a.m_Data[i], b.m_Data[i], 2) ? 0 : 1;
    return count;
  };
  ASSERT_EQ(kept.m_Data.size(), fresh.m_Data.size());
  EXPECT_EQ(differing(fresh, kept), 0);

  // The comparison means something: without the caster's triangle the ground is lighter.
  caster.m_bDraws = false;
  caster.m_nStamp = 1;
  const ST_PIXELS bare = Draw();
  EXPECT_EQ(caster.m_nDrawn, 2);
  EXPECT_GT(differing(fresh, bare), 64 * 64 / 20);
}

// The near cells through the single pass (and the plain grass through its own passes) show
// what the ground and the blended detail show, in both techniques, with and without fog,
// within the 8-bit rounding of the blending.
TEST_F(ContinentDemoEffectTest, TheNearCellsDrawnAtOnceShowWhatTwoPassesShow) {
  struct Case {
    const char* name;
    bool shadows;
    bool fog;
  };
  for (const Case& c : {Case{"GF3 without fog", true, false}, Case{"GF3 in fog", true, true},
                        Case{"WithoutShadows in fog", false, true}}) {
    SCOPED_TRACE(c.name);
    Make(c.shadows);
    CCountingCaster caster;
    caster.m_bDraws = true;
    if (m_pShadows) m_pShadows->Register(&caster);
    SetLight(D3DXVECTOR3(0.4f, -0.8f, 0.2f));
    g_pD3DDevice->SetRenderState(D3DRS_FOGENABLE, c.fog ? TRUE : FALSE);
    g_pD3DDevice->SetRenderState(D3DRS_FOGCOLOR, 0xFFAAC8E8u);
    g_pD3DDevice->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    const float start = 100.0f, end = 600.0f;
    g_pD3DDevice->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(start));
    g_pD3DDevice->SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(end));
    LookAt(600, 600, -35, 220);
    m_pContinent->Retesselate();
    CContinent::s_bNearGroundInTwoPasses = true;
    const ST_PIXELS two = Draw();
    CContinent::s_bNearGroundInTwoPasses = false;
    const ST_PIXELS one = Draw();
    CRenderTestEnv::SaveScreenshot(std::string("continent-near-at-once-") + (c.fog ? "fog" : "clear"));
    ASSERT_GT(m_pContinent->GetNearTriangles(), 0);
    // Both kinds of face in both groups: the grass passes and the others are compared.
    EXPECT_GT(m_pContinent->GetNearGrassTriangles(), 0);
    EXPECT_LT(m_pContinent->GetNearGrassTriangles(), m_pContinent->GetNearTriangles());
    EXPECT_GT(m_pContinent->GetFarGrassTriangles(), 0);
    EXPECT_LT(m_pContinent->GetFarGrassTriangles(), m_pContinent->GetDrawTriangles() - m_pContinent->GetNearTriangles());
    ASSERT_EQ(one.m_Data.size(), two.m_Data.size());
    int differing = 0, ground = 0;
    for (std::size_t i = 0; i < one.m_Data.size(); ++i) {
      differing += RgbNear(one.m_Data[i], two.m_Data[i], 3) ? 0 : 1;
      ground += RgbNear(one.m_Data[i], kContinentClear, 2) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(ground, 64 * 64 / 2);
    g_pD3DDevice->SetRenderState(D3DRS_FOGENABLE, FALSE);
    m_pContinent.reset();
    m_pShadows.reset();
  }
}

TEST_F(ContinentTest, ACameraFarBeyondTheGroundHasNoCellsNearIt) {
  Make(true);
  LookAt(600, 600, -89, 60);
  m_pContinent->Retesselate();
  Draw();
  ASSERT_GT(m_pContinent->GetNearTriangles(), 0);
  for (const float far : {1e30f, -1e30f}) {
    LookAt(far, -far, -89, 60);
    Draw();
    EXPECT_EQ(m_pContinent->GetNearTriangles(), 0) << far;
  }
}

TEST_F(ContinentTest, DrawsTheSamePictureAfterADeviceLossAndResetScrollsItsCloudsAndTakesTheHeightMapAlong) {
  Make(true);
  LookAt(300, 300, -50, 400);
  m_pContinent->Retesselate();
  const ST_PIXELS before = Draw();
  ASSERT_GT(PixelsOf(before, kShadowedGround), 100);

  auto* cache = CSingleton<CManager<CTextureNode>>::Instance();
  PlatformSimulateDeviceLoss(g_pD3DDevice);
  m_pContinent->OnLostDevice();
  EffectManager::Instance()->OnLostDevice();
  cache->OnLostDevice();
  ASSERT_EQ(g_pD3DDevice->Reset(&m_Env.m_Params), D3D_OK);
  cache->OnResetDevice();
  EffectManager::Instance()->OnResetDevice();
  m_pContinent->OnResetDevice();
  CSingleton<CCamera>::Instance()->ResetMode();

  const ST_PIXELS after = Draw();
  ASSERT_EQ(after.m_Data.size(), before.m_Data.size());
  int differing = 0;
  for (std::size_t i = 0; i < before.m_Data.size(); ++i) differing += RgbNear(before.m_Data[i], after.m_Data[i], 2) ? 0 : 1;
  EXPECT_EQ(differing, 0);

  // The clouds scroll once per fixed step.
  const float expected[] = {0.3f, 0.6f, 0.9f, 0.0f};
  for (const float e : expected) {
    m_pContinent->FixedUpdate();
    EXPECT_NEAR(m_pContinent->GetAnimMatrix()._32, e, 1e-6f);
  }

  // The height map and the face finder go with the continent.
  EXPECT_EQ(iHeightMap::GetInstance(), CSingleton<CMapHeight>::m_instance);
  EXPECT_GT(CSingleton<CMapHeight>::Instance()->GetHeight(0, 0), -10000.0f);
  EXPECT_NE(CSingleton<CFindFace>::m_instance, nullptr);
  EXPECT_FLOAT_EQ(m_pContinent->GetWidth(), 2000.0f);
  m_pContinent.reset();
  EXPECT_EQ(CSingleton<CFindFace>::m_instance, nullptr);
  EXPECT_EQ(iHeightMap::GetInstance(), nullptr);
  EXPECT_EQ(CSingleton<CMapHeight>::Instance()->GetHeight(0, 0), -10000.0f);
  KillSingleton<CMapHeight>();
}

}  // namespace
