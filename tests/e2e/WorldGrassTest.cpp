// The node grass of the world map in the running game: the test scene World opened from the
// title with F3 builds the demo continent's grass map and both node grasses; the cells drawn
// lie on grass of the map above the water line, and they change the picture where they are
// drawn (a frame with the grass switched off differs there), the same after a lost device.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/Scene.h"
#include "engine/Engine.h"
#include "engine/TestScene.h"
#include "platform/D3D9Device.h"
#include "platform/EventInjection.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "terrain/Grass.h"
#include "terrain/GrassMap.h"
#include "terrain/MapHeight.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"

namespace {

CTestScene* GrassWorldSceneOf(CEngineHarness& game) {
  CScene* scene = game.Engine()->GetCurrentScene();
  return scene != nullptr && scene->GetName() == "World" ? dynamic_cast<CTestScene*>(scene) : nullptr;
}

// The screen pixel of every drawn cell's centre (on the ground), and how many cells lie on
// ground without grass or under the water line.
void GrassDrawnCells(const CTestScene& scene, int width, int height, std::vector<std::size_t>& pixels, int& misplaced) {
  const CGrassMap* map = CSingleton<CGrassMap>::m_instance;
  CMapHeight* heights = CSingleton<CMapHeight>::Instance();
  const CCamera* camera = CSingleton<CCamera>::Instance();
  const D3DXMATRIX m = camera->GetView() * camera->GetProjection();
  pixels.clear();
  misplaced = 0;
  for (const CGrass* grass : scene.GetNodeGrass())
    for (std::uint32_t r = 0; r < grass->GetGridCount(); ++r)
      for (std::uint32_t c = 0; c < grass->GetGridCount(); ++c) {
        const CGrassNode& cell = grass->GetCell(r, c);
        if (!cell.m_bVisible || !cell.HasGeometry()) continue;
        if (!map->IsGrassAt(cell.m_fX, cell.m_fZ) || !(heights->GetHeight(cell.m_fX, cell.m_fZ) > 1.5f)) ++misplaced;
        const D3DXVECTOR3 at(cell.m_fX, cell.m_mWorld._42 + 0.2f, cell.m_fZ);
        int x = 0, y = 0;
        if (ProjectToPixel(at, m, width, height, 0, x, y)) pixels.push_back(static_cast<std::size_t>(y) * width + x);
      }
}

}  // namespace

TEST(WorldGrass, NodeGrassGrowsWhereTheMapHasGrassAndShows) {
  if (!std::filesystem::exists(std::filesystem::path(CORVANEX_SOURCE_DIR) / "content" / "NodeGrass.fx"))
    GTEST_SKIP() << "the demo content has no node grass effect";
  CEngineHarness game({.width = 640, .height = 480, .commandLine = "-nologo", .extraFiles = {}});
  game.Start();
  ASSERT_TRUE(game.RunFrames(2));
  InjectKey("F3", true);
  InjectKey("F3", false);
  ASSERT_TRUE(game.RunUntil([&] { return GrassWorldSceneOf(game) != nullptr; }, 100));
  CTestScene* scene = GrassWorldSceneOf(game);
  ASSERT_EQ(scene->GetNodeGrass().size(), 2u);
  for (const CGrass* grass : scene->GetNodeGrass()) EXPECT_TRUE(grass->IsReady());
  const CGrassMap* map = CSingleton<CGrassMap>::m_instance;
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetMap().GetBitCount(), 2000u);

  const auto check = [&](const char* when) {
    // Each picture is read after the frame that drew it, and the cells are placed with the
    // camera it was drawn with.
    ASSERT_TRUE(game.RunFrames(2) && game.Step());
    int width = 0, height = 0;
    const std::vector<std::uint32_t> with = game.BackBuffer(&width, &height);
    std::vector<std::size_t> pixels;
    int misplaced = 0;
    GrassDrawnCells(*scene, width, height, pixels, misplaced);
    EXPECT_EQ(misplaced, 0) << when;
    int drawn = 0;
    for (const CGrass* grass : scene->GetNodeGrass()) drawn += grass->GetDrawnCells();
    EXPECT_GT(drawn, 0) << when;
    ASSERT_GT(pixels.size(), 4u) << when << ": " << drawn << " cells drawn, a back buffer of " << width << " x "
                                 << height << " read";
    for (CGrass* grass : scene->GetNodeGrass()) grass->m_bEnabled = false;
    ASSERT_TRUE(game.Step());
    const std::vector<std::uint32_t> without = game.BackBuffer();
    for (CGrass* grass : scene->GetNodeGrass()) grass->m_bEnabled = true;
    int changed = 0;
    for (std::size_t p : pixels) changed += with[p] != without[p];
    EXPECT_GT(changed, static_cast<int>(pixels.size()) / 2) << when << ": " << changed << " of " << pixels.size();
  };
  check("at first");
  PlatformSimulateDeviceLoss(g_pD3DDevice);
  ASSERT_TRUE(game.RunFrames(6));
  check("after a lost device");
}
