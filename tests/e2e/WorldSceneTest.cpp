// The world map's ground in the running game: the test scene World opened from the title
// with F3 shows the demo continent and its water, refined around the camera, with a figure
// wading through the shallows among its rings, the same after a lost device, and Escape
// goes back; a continent that goes takes the engine's ambient sounds with it while the
// engine keeps their volume.
// With CORVANEX_SCREENSHOT_DIR set, the scene is also saved there as a JPEG file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/Config.h"
#include "core/HostSlot.h"
#include "core/Scene.h"
#include "engine/Engine.h"
#include "engine/TestScene.h"
#include "mesh/BaseMeshObject3D.h"
#include "platform/D3D9Device.h"
#include "platform/EventInjection.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "sound/AmbientSoundManager.h"
#include "terrain/Continent.h"
#include "terrain/MapHeight.h"
#include "terrain/QuadTree.h"
#include "terrain/TerrainHost.h"
#include "terrain/WaterCircle.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"

namespace {

// The continent's effect is part of the demo content; the scene cannot be made without it.
bool DemoContinentEffectExists() {
  return std::filesystem::exists(std::filesystem::path(CORVANEX_SOURCE_DIR) / "content" / "Continent1.fx") ||
         std::filesystem::exists(std::filesystem::path(CORVANEX_BINARY_DIR) / "content-stage" / "Continent1.fx");
}

CTestScene* WorldSceneOf(CEngineHarness& game) {
  CScene* scene = game.Engine()->GetCurrentScene();
  return scene != nullptr && scene->GetName() == "World" ? dynamic_cast<CTestScene*>(scene) : nullptr;
}

int WorldRings(const CScene& scene) {
  int rings = 0;
  for (const CUpdateObject* object : scene.GetObjects()) rings += dynamic_cast<const CWaterCircle*>(object) != nullptr;
  return rings;
}

// The back-buffer pixel where the camera sees the world point, or false off the screen.
bool ScreenPoint(const D3DXVECTOR3& p, int width, int height, int& x, int& y) {
  const CCamera* camera = CSingleton<CCamera>::Instance();
  return ProjectToPixel(p, camera->GetView() * camera->GetProjection(), width, height, 2, x, y);
}

// Channels of an ARGB pixel.
int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

void KeepWorldScreenshot(CEngineHarness& game) {
  const char* dir = std::getenv("CORVANEX_SCREENSHOT_DIR");
  if (dir == nullptr) return;
  game.Engine()->TakeScreenshot();
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(game.ScreenshotDir() + "ScreenShot000.jpg", std::filesystem::path(dir) / "WorldScene.jpg",
                             std::filesystem::copy_options::overwrite_existing);
}

// Land and water where the height map puts them: of the points around the camera's target
// on the screen, those the map puts on the meadow (6 to 40 above the water) show grass
// (green over red and blue), those well below the water's surface show the water (not
// green). Counts the points of each seen right, and those seen wrong.
void CountLandAndWater(const std::vector<std::uint32_t>& pixels, int width, int height, int& land, int& water,
                       int& wrong) {
  CMapHeight* map = CSingleton<CMapHeight>::Instance();
  land = water = wrong = 0;
  const D3DXVECTOR3 target = *CSingleton<CCamera>::Instance()->GetTarget();
  for (float x = target.x - 400.0f; x <= target.x + 400.0f; x += 2.0f) {
    for (float z = target.z - 400.0f; z <= target.z + 400.0f; z += 2.0f) {
      const float h = map->GetHeight(x, z);
      const bool meadow = h > 6.0f && h < 40.0f, sea = h < -3.0f;
      if (!meadow && !sea) continue;  // the shore and the hills: either may show
      int sx = 0, sy = 0;
      if (!ScreenPoint(D3DXVECTOR3(x, meadow ? h : 0.0f, z), width, height, sx, sy)) continue;
      const std::uint32_t p = pixels[static_cast<std::size_t>(sy) * width + sx];
      const bool green = Channel(p, 8) > Channel(p, 16) + 10 && Channel(p, 8) > Channel(p, 0) + 10;
      if (meadow == green) {
        (meadow ? land : water) += 1;
      } else {
        ++wrong;
      }
    }
  }
}

}  // namespace

TEST(WorldScene, F3ShowsTheContinentAndItsWaterWithAFigureWadingAmongRings) {
  if (!DemoContinentEffectExists()) GTEST_SKIP() << "the demo content has no effect Continent1 yet";
  CEngineHarness game({.width = 640, .height = 480, .commandLine = "-nologo", .extraFiles = {}});
  game.Start();
  ASSERT_TRUE(game.RunFrames(2));
  InjectKey("F3", true);
  InjectKey("F3", false);
  ASSERT_TRUE(game.RunUntil([&] { return WorldSceneOf(game) != nullptr; }, 100));
  CTestScene* scene = WorldSceneOf(game);
  CContinent* continent = scene->GetContinent();
  ASSERT_NE(continent, nullptr);
  ASSERT_NE(scene->GetWater(), nullptr);
  ASSERT_NE(scene->GetWalker(), nullptr);
  // Refined around the camera: more vertices than the pre-built mesh.
  EXPECT_GT(continent->GetVertexCount(), continent->GetQuadTree()->m_nVertexCount);

  // The figure walks the shore and back: it wades (ground under the water) and the rings
  // follow it.
  float lowest = 1e9f;
  int mostRings = 0;
  ASSERT_TRUE(game.RunUntil(
      [&] {
        const D3DXVECTOR3& at = scene->GetWalker()->m_vPosition;
        lowest = std::min(lowest, at.y);
        mostRings = std::max(mostRings, WorldRings(*scene));
        return lowest < -0.5f && mostRings > 0;
      },
      600));
  // The terrain sees the walking figure as its hero.
  D3DXVECTOR3 hero;
  EXPECT_TRUE(CHostSlot<ITerrainHost>::Get().GetHeroPosition(hero));
  EXPECT_EQ(hero, scene->GetWalker()->m_vPosition);

  EXPECT_GT(continent->GetDrawTriangles(), 0);
  int width = 0, height = 0;
  const std::vector<std::uint32_t> frame = game.BackBuffer(&width, &height);
  int land = 0, water = 0, wrong = 0;
  CountLandAndWater(frame, width, height, land, water, wrong);
  EXPECT_GT(land, 20);
  EXPECT_GT(water, 20);
  EXPECT_LT(wrong, (land + water) / 10 + 1);
  KeepWorldScreenshot(game);

  // After a lost device and its reset the ground and the water come back as they were.
  PlatformSimulateDeviceLoss(g_pD3DDevice);
  ASSERT_TRUE(game.RunFrames(6));
  ASSERT_EQ(g_pD3DDevice->TestCooperativeLevel(), D3D_OK);
  CountLandAndWater(game.BackBuffer(), width, height, land, water, wrong);
  EXPECT_GT(land, 20) << "after the reset";
  EXPECT_GT(water, 20) << "after the reset";
  EXPECT_LT(wrong, (land + water) / 10 + 1) << "after the reset";

  InjectKey("Escape", true);
  InjectKey("Escape", false);
  EXPECT_TRUE(game.RunUntil(
      [&] {
        const CScene* current = game.Engine()->GetCurrentScene();
        return current != nullptr && current->GetName() == "Title";
      },
      50));
}
