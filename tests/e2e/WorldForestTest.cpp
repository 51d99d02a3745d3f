// The world's forest in the running game: with a forest configured for the demo continent
// (fixture trees: red in 3D, green as planes), the test scene World opened with F3 makes it,
// finishes it, and shows the trees near the camera in 3D and the far ones as planes, the
// same after a lost device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Scene.h"
#include "engine/Engine.h"
#include "engine/TestScene.h"
#include "platform/D3D9Device.h"
#include "platform/EventInjection.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "terrain/Forest.h"
#include "terrain/ForestFile.h"
#include "terrain/TreeMassive.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"
#include "tests/render/DdsFixture.h"
#include "tests/support/ContentFile.h"
#include "tests/terrain/ForestTestModels.h"

namespace {

constexpr float kWorldTreeScale = 5.0f;    // trunks 10 x 20 around the tree's foot
constexpr float kWorldPlaneScale = 10.0f;  // planes 100 x 100 around it, out of the sea

// A grid of trees over the western coast and the sea, which the scene's camera looks at,
// reaching past the cross-fade band.
std::string WorldForestFile() {
  std::vector<ST_FOREST_RECORD> records;
  for (float x = -1300.0f; x <= -400.0f; x += 30.0f) {
    for (float z = -150.0f; z <= 450.0f; z += 30.0f) {
      ST_FOREST_RECORD record;
      D3DXMatrixTranslation(&record.m_Matrix, x, 0.0f, z);
      records.push_back(record);
    }
  }
  return CForestFile::Write(records);
}

ST_ENGINE_RUN WorldForestRun() {
  ST_ENGINE_RUN run{.width = 480, .height = 360, .commandLine = "-nologo", .extraFiles = {}};
  run.extraFiles["worldlevel.lua"] = ContentFile("worldlevel.lua") +
                                     "\nWorldLevel.Forest = { [1] = { {\"TestWood\", \"Wood\", 0, 0, 0, {}} } }\n"
                                     "WorldLevel.TreesProperties = { wood = { {\"Fir1\", 0, 0, 0, 0, 4} } }\n";
  run.extraFiles["testwood.fst"] = WorldForestFile();
  run.extraFiles["fulltree.fx"] = FOREST_TEST_FULL_TREE;
  run.extraFiles["treeneedles.dds"] = SolidDds4x4(0xFF00FF00u);
  for (const auto& [name, bytes] : ForestTestTreeType("fir1", 1, kWorldTreeScale, kWorldPlaneScale)) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    run.extraFiles[lower] = bytes;
  }
  return run;
}

NForest::Forest* ForestOf(const CScene& scene) {
  for (CUpdateObject* object : scene.GetObjects())
    if (auto* forest = dynamic_cast<NForest::Forest*>(object)) return forest;
  return nullptr;
}

// Of the trees the camera sees (a point of each on the screen, above the water), how many
// near ones show red and far ones green (far ones behind a near tree's red left out), and
// how many near and far trees were looked at.
struct ST_WORLD_TREES_SEEN {
  int near = 0, nearRed = 0, far = 0, farGreen = 0;
};

ST_WORLD_TREES_SEEN LookAtTrees(const NForest::Forest& forest, const std::vector<std::uint32_t>& pixels, int width,
                                int height) {
  ST_WORLD_TREES_SEEN seen;
  const CCamera* camera = CSingleton<CCamera>::Instance();
  const D3DXMATRIX m = camera->GetView() * camera->GetProjection();
  const NForest::ST_TREE_BAND_SETTINGS& bands = forest.GetMassive()->GetSettings();
  for (const NForest::Forest::ST_INSTANCE& tree : forest.GetInstances()) {
    // A point of the tree above the water: up to 10 over the foot on the trunk, up to 50 on
    // the plane.
    const float foot = tree.m_mWorld._42;
    const D3DXVECTOR3 middle(tree.m_mWorld._41, std::max(foot + 5.0f, 3.0f), tree.m_mWorld._43);
    int x = 0, y = 0;
    if (!ProjectToPixel(middle, m, width, height, 2, x, y)) continue;
    const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    const float d = std::hypot(middle.x - camera->m_vPosition.x, middle.z - camera->m_vPosition.z);
    const bool red = r > 200 && g < 60 && b < 60;
    if (d < bands.m_fCrossFadeStart && middle.y < foot + 10.0f) {
      ++seen.near;
      seen.nearRed += red;
    } else if (d > bands.m_fCrossFadeEnd && d < bands.m_fVisible - bands.m_fVisibleFade && middle.y < foot + 45.0f &&
               !red) {
      ++seen.far;
      seen.farGreen += g > 100 && r < 60 && b < 60;
    }
  }
  return seen;
}

}  // namespace

TEST(WorldForest, F3ShowsNearTreesIn3DAndFarTreesAsPlanes) {
  CEngineHarness game(WorldForestRun());
  game.Start();
  ASSERT_TRUE(game.RunFrames(2));
  InjectKey("F3", true);
  InjectKey("F3", false);
  ASSERT_TRUE(game.RunUntil(
      [&] {
        const CScene* scene = game.Engine()->GetCurrentScene();
        return scene != nullptr && scene->GetName() == "World";
      },
      100));
  const NForest::Forest* forest = ForestOf(*game.Engine()->GetCurrentScene());
  ASSERT_NE(forest, nullptr);
  ASSERT_TRUE(forest->IsFinished());
  ASSERT_EQ(forest->GetInstances().size(), 31u * 21u);
  ASSERT_TRUE(game.RunFrames(3));

  for (const char* when : {"", "after the reset"}) {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = game.BackBuffer(&width, &height);
    const ST_WORLD_TREES_SEEN seen = LookAtTrees(*forest, pixels, width, height);
    EXPECT_GT(seen.near, 0) << when;
    EXPECT_GE(seen.nearRed * 4, seen.near * 3) << when;
    EXPECT_GT(seen.far, 2) << when;
    EXPECT_GE(seen.farGreen * 2, seen.far) << when;
    PlatformSimulateDeviceLoss(g_pD3DDevice);
    ASSERT_TRUE(game.RunFrames(6));
    ASSERT_EQ(g_pD3DDevice->TestCooperativeLevel(), D3D_OK);
  }
}
