// The continent on the offscreen device over the demo continent's terrain data and a flat
// test effect: seen from above, the ground fills the view in the colour of the technique the
// shadow manager chooses; close over the ground the culled cells add nothing; buffers smaller than the refined mesh grow to it; the picture is the
// same after a device loss and reset; the clouds scroll; and the continent clears the
// height map and the face finder when it goes.
#include "terrain/Continent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "render/Camera.h"
#include "render/EffectManager.h"
#include "render/ShadowManager.h"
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
    m_Env.Add("continent1.fx", kContinentEffect).Add("continent1reflection_effect.fx", kContinentReflectionEffect);
    m_Env.Mount();
  }
  void TearDown() override {
    m_pContinent.reset();
    m_pShadows.reset();
  }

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
