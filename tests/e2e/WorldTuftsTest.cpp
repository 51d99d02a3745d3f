// The grass tufts of the world test scene in the running game: F3 from the title makes both
// layers from the world configuration's records, the layers place tufts around the walker
// wherever the grass map has grass, and a lost device takes the layers' buffers, which the
// reset builds again. With CORVANEX_SCREENSHOT_DIR set, the tufts are also saved there as
// a JPEG file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/Scene.h"
#include "engine/Engine.h"
#include "engine/TestScene.h"
#include "platform/D3D9Device.h"
#include "platform/EventInjection.h"
#include "render/RenderDevice.h"
#include "terrain/GrassMap.h"
#include "terrain/InctancedGrass/GrassObject.h"
#include "terrain/InctancedGrass/InstancedGeometry.h"
#include "terrain/InctancedGrass/InstancedGrass.h"
#include "terrain/MapHeight.h"
#include "tests/e2e/support/EngineHarness.h"

namespace {

CTestScene* TuftWorldSceneOf(CEngineHarness& game) {
  CScene* scene = game.Engine()->GetCurrentScene();
  return scene != nullptr && scene->GetName() == "World" ? dynamic_cast<CTestScene*>(scene) : nullptr;
}

// Tufts the layer would draw: the counts of its visible batches.
int TuftsShown(const GrassObject& layer) {
  int tufts = 0;
  for (int b = 0; b < 9; ++b)
    for (int q = 0; q < 4 && layer.IsBatchVisible(b); ++q) tufts += layer.GetQuarterCount(b, q);
  return tufts;
}

void KeepTuftsScreenshot(CEngineHarness& game) {
  const char* dir = std::getenv("CORVANEX_SCREENSHOT_DIR");
  if (dir == nullptr) return;
  game.Engine()->TakeScreenshot();
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(game.ScreenshotDir() + "ScreenShot000.jpg", std::filesystem::path(dir) / "WorldTufts.jpg",
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

TEST(WorldTufts, F3MakesBothLayersThatFollowTheWalkerOverGrassAndSurviveADeviceLoss) {
  if (!std::filesystem::exists(std::filesystem::path(CORVANEX_SOURCE_DIR) / "content" / "Continent1.fx"))
    GTEST_SKIP() << "the demo content has no continent yet";
  CEngineHarness game({.width = 320, .height = 240, .commandLine = "-nologo", .extraFiles = {}});
  game.Start();
  ASSERT_TRUE(game.RunFrames(2));
  InjectKey("F3", true);
  InjectKey("F3", false);
  ASSERT_TRUE(game.RunUntil([&] { return TuftWorldSceneOf(game) != nullptr; }, 100));
  InstancedGrass* tufts = TuftWorldSceneOf(game)->GetTufts();
  ASSERT_NE(tufts, nullptr);
  EXPECT_TRUE(tufts->IsCreated());
  EXPECT_TRUE(tufts->IsEnabled());
  for (int layer = 0; layer < 2; ++layer) {
    ASSERT_NE(tufts->GetLayer(layer), nullptr);
    EXPECT_EQ(tufts->GetLayer(layer)->GetVariantCount(), 3) << "layer " << layer;
  }

  // Grass everywhere: the walker's next block is placed with tufts.
  CMapHeight* map = CSingleton<CMapHeight>::Instance();
  CBitSetArray& bits = CSingleton<CGrassMap>::Instance()->GetMap();
  bits.Resize(static_cast<std::uint32_t>(map->m_fMaxX - map->m_fMinX), static_cast<std::uint32_t>(map->m_fMaxZ - map->m_fMinZ));
  for (std::uint32_t r = 0; r < bits.GetCount(); ++r)
    for (std::uint32_t c = 0; c < bits.GetBitCount(); ++c) bits.Set(c, r, true);
  const int placed = tufts->GetLayer(0)->GetPlacementCount();
  ASSERT_TRUE(game.RunUntil([&] { return TuftsShown(*tufts->GetLayer(0)) > 0; }, 600));
  EXPECT_GT(tufts->GetLayer(0)->GetPlacementCount(), placed);
  ASSERT_TRUE(game.RunFrames(2));
  KeepTuftsScreenshot(game);

  PlatformSimulateDeviceLoss(g_pD3DDevice);
  ASSERT_TRUE(game.RunFrames(6));
  ASSERT_EQ(g_pD3DDevice->TestCooperativeLevel(), D3D_OK);
  EXPECT_TRUE(tufts->IsCreated()) << "the reset builds the layers again";
  EXPECT_EQ(InstancedGeometry::GetLiveCount(), 2);
}
