// The world map's first view as a new game opens it: the camera behind the hero looks at
// Riverford, and the sea beside the beach reads as water (blue), from there and from the
// views over the open sea (keys 1 and 2 with the hero facing west, as a player turns to it).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "mesh/MeshObject3D.h"
#include "render/Camera.h"
#include "render/StaticObjectManager.h"
#include "render/iHeightMap.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/PictureShares.h"
#include "tests/e2e/support/ScreenProjection.h"
#include "world/GizmoContourObject.h"
#include "world/WorldLevel.h"

namespace {

constexpr int kViewWidth = 480;
constexpr int kViewHeight = 360;

// The pixel where the camera shows the world point, above the bar of screen buttons.
bool ViewPixel(const D3DXVECTOR3& p, int& x, int& y) {
  const CCamera* camera = CSingleton<CCamera>::Instance();
  return ProjectToPixel(p, camera->GetView() * camera->GetProjection(), kViewWidth, kViewHeight, 4, x, y) &&
         y < kViewHeight - kWorldBarHeight;
}

struct ST_SEA_PIXELS {
  int m_nSea = 0;    // points of the open sea on the screen
  int m_nWater = 0;  // of them, those that read as water: blue over red and green
};

// Whether the ground rises across the line of sight from the eye to the point.
bool GroundHides(const D3DXVECTOR3& eye, const D3DXVECTOR3& point) {
  for (int i = 1; i < 64; ++i) {
    const D3DXVECTOR3 at = eye + (point - eye) * (static_cast<float>(i) / 64.0f);
    if (iHeightMap::GetTerrainHeight(at.x, at.z) > at.y) return true;
  }
  return false;
}

// The compass dial over the map's top right corner (worldlevel.lua's icons, in 800 x 600 units).
bool UnderTheCompass(int x, int y) { return x >= 712 * kViewWidth / 800 && y < 88 * kViewHeight / 600; }

// The water's surface over the open sea (the ground 1 or more below it) within 200 of the
// camera's target, where the camera shows it and nothing stands before it.
ST_SEA_PIXELS SeaPixels(const std::vector<std::uint32_t>& screen) {
  ST_SEA_PIXELS s;
  CCamera* camera = CSingleton<CCamera>::Instance();
  const D3DXVECTOR3 target = *camera->GetTarget();
  for (float x = target.x - 200.0f; x <= target.x + 200.0f; x += 3.0f) {
    for (float z = target.z - 200.0f; z <= target.z + 200.0f; z += 3.0f) {
      const D3DXVECTOR3 point(x, 0.0f, z);
      if (iHeightMap::GetTerrainHeight(x, z) > -1.0f || GroundHides(camera->m_vPosition, point)) continue;
      int sx = 0, sy = 0;
      if (!ViewPixel(point, sx, sy) || UnderTheCompass(sx, sy)) continue;
      const std::uint32_t p = screen[static_cast<std::size_t>(sy) * kViewWidth + sx];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      ++s.m_nSea;
      s.m_nWater += b > r + 20 && b > g ? 1 : 0;
    }
  }
  return s;
}

void ExpectTheSeaReadsAsWater(CEngineHarness& game, const char* view) {
  const ST_SEA_PIXELS sea = SeaPixels(game.BackBuffer());
  EXPECT_GT(sea.m_nSea, 100) << view << ": little sea in view";
  EXPECT_GE(sea.m_nWater, sea.m_nSea * 95 / 100) << view << ": " << sea.m_nWater << " of " << sea.m_nSea
                                                 << " points of the sea read as water";
}

}  // namespace

TEST(WorldFirstView, TheGameOpensOnTheTownAndTheSeaReadsAsWater) {
  ST_ENGINE_RUN run = WorldRunHeroStanding();
  run.width = kViewWidth;
  run.height = kViewHeight;
  CEngineHarness game(run);
  game.Start();
  ASSERT_TRUE(game.RunUntilFadeEnds());
  game.KeepScreenshot("WorldFirstView");

  // Riverford's buildings (the smithy, the mill and its shed, the guardhouse, the banner's
  // pole) stand in the picture, above the bar.
  int shown = 0, buildings = 0;
  for (CRenderObject3D* object : CEngine::GetWorldLevel()->m_pStaticObjects->GetCells().GetAllObjects()) {
    auto* scenery = dynamic_cast<GizmoContourObject*>(object);
    if (scenery == nullptr || scenery->GetModel() == nullptr) continue;
    const D3DXVECTOR3* box = scenery->GetModel()->GetBoxCorners();
    D3DXVECTOR3 middle;
    const D3DXVECTOR3 local = (box[0] + box[7]) * 0.5f;
    D3DXVec3TransformCoord(&middle, &local, &scenery->GetLocalWorld());
    int x = 0, y = 0;
    ++buildings;
    shown += ViewPixel(middle, x, y) ? 1 : 0;
  }
  EXPECT_GE(buildings, 4);
  EXPECT_GE(shown, 3) << "of " << buildings << " buildings in view";
  ExpectTheSeaReadsAsWater(game, "the first view");

  // Facing the open sea from the beach, with the camera as key 1 and then key 2 put it.
  game.LuaRun("WorldHero:SetPos(-570, 60, 90)");
  for (const char* key : {"1", "2"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(game.TapKey(key));
    game.RunUndrawnUntil([] { return !CameraMoves(); }, 300);
    ASSERT_TRUE(game.Step());
    game.KeepScreenshot(std::string("WorldSeaView") + key);
    ExpectTheSeaReadsAsWater(game, key);
  }
}
