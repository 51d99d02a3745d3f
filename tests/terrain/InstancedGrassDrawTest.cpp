// The two tuft layers drawn on the offscreen device from straight above the hero: green
// tufts where the grass map has grass, the ground colour where it has none; nothing while
// disabled; and the same picture after a device loss, which deletes the layers, and the
// reset that builds them again.
#include "terrain/InctancedGrass/InstancedGrass.h"

#include <gtest/gtest.h>

#include "platform/BufferCounts.h"
#include "render/RenderDevice.h"
#include "terrain/InctancedGrass/GrassObject.h"
#include "terrain/InctancedGrass/InstancedGeometry.h"
#include "tests/terrain/TuftTestEnv.h"

namespace {

class InstancedGrassDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("DrawTuftA0.gdl", TuftTestModel(1.0f)).Add("DrawTuftA1.gdl", TuftTestModel(1.0f));
    m_Env.Add("DrawTuftB0.gdl", TuftTestModel(2.0f));
    m_Env.Mount();
    // Grass west of x = 0 only.
    CTuftTestEnv::Grow([](float x, float) { return x < 0.0f; });
    m_Env.PlaceHero(0, 0);
    m_pGrass = std::make_unique<InstancedGrass>();
    const char* tufts[2] = {"DrawTuftA", "DrawTuftB"};
    for (int layer = 0; layer < 2; ++layer) {
      m_pGrass->SetTuftName(layer, tufts[layer]);
      m_pGrass->SetTuftTexture(layer, CTuftTestEnv::TEXTURE);
      m_pGrass->SetFadeDistance(layer, 100);
    }
    m_pGrass->SetEffectName(CTuftTestEnv::EFFECT);
    m_pGrass->CreateLayers();
    m_pGrass->SetEnabled(true);
  }
  void TearDown() override { m_pGrass.reset(); }

  ST_PIXELS DrawFrame() {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF402010u, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    CSingleton<CCamera>::Instance()->Apply3D();
    m_pGrass->Render();
    g_pD3DDevice->EndScene();
    return m_Env.Render().ReadBack();
  }
  // Draws the frame a draw per quarter, then placed (kept in `placed`); the pixels whose bits
  // differ (all of them when the pictures differ in size).
  int PlacedAgainstPerQuarter(ST_PIXELS& placed) {
    m_pGrass->SetPlacedDraws(false);
    const ST_PIXELS perQuarter = DrawFrame();
    m_pGrass->SetPlacedDraws(true);
    placed = DrawFrame();
    if (placed.m_Data.size() != perQuarter.m_Data.size()) return static_cast<int>(placed.m_Data.size() + 1);
    int differing = 0;
    for (std::size_t i = 0; i < placed.m_Data.size(); ++i) differing += placed.m_Data[i] == perQuarter.m_Data[i] ? 0 : 1;
    return differing;
  }
  // Pixels of the column band [x0, x1) that are tuft green (green well over red and blue).
  static int GreenIn(const ST_PIXELS& p, unsigned x0, unsigned x1) {
    int green = 0;
    for (unsigned y = 0; y < p.m_nHeight; ++y) {
      for (unsigned x = x0; x < x1; ++x) {
        const std::uint32_t c = p.At(x, y);
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        green += g > 90 && r < 40 && b < 30 ? 1 : 0;
      }
    }
    return green;
  }

  CTuftTestEnv m_Env;
  std::unique_ptr<InstancedGrass> m_pGrass;
};

TEST_F(InstancedGrassDrawTest, TuftsShowWhereTheMapHasGrassOnly) {
  const ST_PIXELS pixels = DrawFrame();
  CRenderTestEnv::SaveScreenshot("InstancedGrass");
  const unsigned side = CTuftTestEnv::SIDE, band = side / 3;
  // x grows to the right on the screen: the west third is covered, the east third bare.
  EXPECT_GT(GreenIn(pixels, 0, band), static_cast<int>(band * side * 9 / 10));
  EXPECT_EQ(GreenIn(pixels, side - band, side), 0);
  EXPECT_EQ(pixels.At(side - 4, side / 2), 0xFF402010u);

  m_pGrass->SetEnabled(false);
  EXPECT_EQ(GreenIn(DrawFrame(), 0, side), 0) << "a disabled grass draws nothing";
}

// Drawn placed, a layer takes a few draws where a draw per quarter takes up to 36, and the
// picture is the same to the last bit: the same tufts, fades and order. Seen from a low
// camera beside the hero, part of the tufts are faded, part behind the eye and part of the
// ground has no grass, so the quarters draw unequal numbers of tufts.
TEST_F(InstancedGrassDrawTest, PlacedDrawsGiveThePictureOfADrawPerQuarter) {
  for (int layer = 0; layer < 2; ++layer) m_pGrass->SetFadeDistance(layer, 60 + 10 * layer);
  m_pGrass->OnLostDevice();
  m_pGrass->OnResetDevice();
  CCamera* camera = CSingleton<CCamera>::Instance();
  camera->SetOrbit(D3DXVECTOR3(-6.0f, CTuftTestEnv::GROUND, 0.0f), D3DXVECTOR3(-20.0f, 60.0f, 0), 20.0f);
  camera->UpdateNow();
  ST_PIXELS placed;
  EXPECT_EQ(PlacedAgainstPerQuarter(placed), 0);
  EXPECT_GT(GreenIn(placed, 0, CTuftTestEnv::SIDE), static_cast<int>(CTuftTestEnv::SIDE * CTuftTestEnv::SIDE / 10));
  for (int layer = 0; layer < 2; ++layer) {
    const GrassObject* grass = m_pGrass->GetLayer(layer);
    int quarters = 0, partial = 0;
    for (int b = 0; b < InstancedGrass::BATCHES; ++b) {
      for (int q = 0; q < GrassObject::QUARTERS && grass->IsBatchVisible(b); ++q) {
        quarters += grass->GetQuarterDrawCount(b, q) > 0 ? 1 : 0;
        partial += grass->GetQuarterDrawCount(b, q) < grass->GetQuarterCount(b, q) ? 1 : 0;
      }
    }
    SCOPED_TRACE("layer " + std::to_string(layer) + ": " + std::to_string(quarters) + " quarters drawn, " +
                 std::to_string(partial) + " of them in part");
    EXPECT_GT(partial, 0) << "every quarter drew all its tufts";
    EXPECT_GE(grass->GetPlacedDrawCount(), 1) << "layer " << layer;
    EXPECT_LT(grass->GetPlacedDrawCount(), quarters) << "layer " << layer;
  }
}

// The placed tufts keep what they wrote and send only what changed: the picture of each step
// of a walk (the hero into other blocks of both layers and back, the camera turned, standing
// still) is the one a draw per quarter gives of that step, and a frame that changed nothing
// writes nothing.
TEST_F(InstancedGrassDrawTest, PlacedDrawsFollowTheHeroIntoOtherBlocks) {
  enum EChange { E_START, E_BLOCKS, E_CAMERA, E_NOTHING };
  struct SStep {
    float heroX, heroZ;
    float pitch, yaw;
    EChange change;
    const char* what;
  };
  const SStep steps[] = {
      {0, 0, -20, 0, E_START, "the start"},
      {-50, 30, -20, 0, E_BLOCKS, "other blocks of both layers"},
      {-50, 30, -35, 40, E_CAMERA, "the camera turned"},
      {-50, 30, -35, 40, E_NOTHING, "standing still"},
      {-10, -20, -30, 270, E_BLOCKS, "back to the first blocks"},
      {-30, 20, -30, 270, E_BLOCKS, "a block north, quarters of fewer tufts"},
      {-30, 20, -30, 180, E_CAMERA, "turned round"},
      {0, 0, -20, 0, E_BLOCKS, "back to the start"},
  };

  for (int layer = 0; layer < 2; ++layer) m_pGrass->SetFadeDistance(layer, 60 + 10 * layer);
  m_pGrass->OnLostDevice();
  m_pGrass->OnResetDevice();
  CCamera* camera = CSingleton<CCamera>::Instance();
  GrassObject::SBlock centres[2];
  long long placesBefore[2] = {}, fadesBefore[2] = {}, listsBefore[2] = {};
  for (const SStep& step : steps) {
    SCOPED_TRACE(step.what);
    m_Env.PlaceHero(step.heroX, step.heroZ);
    camera->SetOrbit(D3DXVECTOR3(step.heroX - 6.0f, CTuftTestEnv::GROUND, step.heroZ),
                     D3DXVECTOR3(step.pitch, step.yaw, 0), 20.0f);
    camera->UpdateNow();
    const ST_BUFFER_COUNTS buffersBefore = PlatformBufferCounts(g_pD3DDevice);
    ST_PIXELS placed;
    EXPECT_EQ(PlacedAgainstPerQuarter(placed), 0);
    // The tufts' buffers are only written: each reads GL once at most, when first rewritten
    // (the copy that keeps its bytes), and never again.
    if (&step - steps >= 2) {
      EXPECT_EQ(PlatformBufferCounts(g_pD3DDevice).readBacks, buffersBefore.readBacks);
      EXPECT_EQ(PlatformBufferCounts(g_pD3DDevice).waits, buffersBefore.waits);
    }
    EXPECT_GT(GreenIn(placed, 0, CTuftTestEnv::SIDE), static_cast<int>(CTuftTestEnv::SIDE * CTuftTestEnv::SIDE / 20));
    for (int layer = 0; layer < 2; ++layer) {
      const GrassObject* grass = m_pGrass->GetLayer(layer);
      const CPlacedTufts* tufts = grass->GetPlacedTufts();
      ASSERT_NE(tufts, nullptr);
      const long long places = tufts->GetWrittenPlaces() - placesBefore[layer];
      const long long fades = tufts->GetWrittenFades() - fadesBefore[layer];
      const long long lists = tufts->GetWrittenIndexLists() - listsBefore[layer];
      if (step.change == E_BLOCKS) {
        EXPECT_FALSE(grass->GetCentre() == centres[layer]) << "layer " << layer << " kept its blocks";
        EXPECT_GT(places, 0) << "layer " << layer;
      }
      if (step.change == E_NOTHING) {
        EXPECT_EQ(places, 0) << "layer " << layer;
        EXPECT_EQ(fades, 0) << "layer " << layer;
        EXPECT_EQ(lists, 0) << "layer " << layer;
      }
      centres[layer] = grass->GetCentre();
      placesBefore[layer] = tufts->GetWrittenPlaces();
      fadesBefore[layer] = tufts->GetWrittenFades();
      listsBefore[layer] = tufts->GetWrittenIndexLists();
    }
  }
}

TEST_F(InstancedGrassDrawTest, DrawsTheSamePictureAfterADeviceLossAndReset) {
  const ST_PIXELS before = DrawFrame();
  PlatformSimulateDeviceLoss(g_pD3DDevice);
  m_pGrass->OnLostDevice();
  EXPECT_FALSE(m_pGrass->IsCreated());
  EXPECT_EQ(m_pGrass->GetLayer(0), nullptr);
  EXPECT_EQ(InstancedGeometry::GetLiveCount(), 0);
  auto* textures = CSingleton<CManager<CTextureNode>>::Instance();
  textures->OnLostDevice();
  ASSERT_EQ(g_pD3DDevice->Reset(&m_Env.Render().m_Params), D3D_OK);
  textures->OnResetDevice();
  m_pGrass->OnResetDevice();
  ASSERT_TRUE(m_pGrass->IsCreated());
  EXPECT_EQ(InstancedGeometry::GetLiveCount(), 2);
  CSingleton<CCamera>::Instance()->ResetMode();
  const ST_PIXELS after = DrawFrame();
  ASSERT_EQ(after.m_Data.size(), before.m_Data.size());
  int differing = 0;
  for (std::size_t i = 0; i < before.m_Data.size(); ++i) differing += RgbNear(before.m_Data[i], after.m_Data[i], 2) ? 0 : 1;
  EXPECT_EQ(differing, 0);
  EXPECT_GT(GreenIn(after, 0, CTuftTestEnv::SIDE / 3), 0);
}

}  // namespace
