// A camera path flown through a scene of the running game: the view changes while the
// camera flies, each segment ends with the eye on its key, and at the end the first picture
// comes back exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/RefPtr.h"
#include "render/Camera.h"
#include "render/CameraInterpolator.h"
#include "render/CameraScript.h"
#include "script/LOTable.h"
#include "script/LuaLayer.h"
#include "tests/e2e/support/EngineHarness.h"

namespace {

// Still models only, so that the same camera gives the same picture.
const char* const PATH_SCENES = R"(
TestScenes = {
  First = "Yard",
  Yard = {
    Camera = { Target = {0, 3, 0}, Rotation = {-15, 0, 0}, Distance = 24 },
    Models = {
      {"House", "Creature", {0, 0, 0}, 200, 2},
      {"Tree", "Creature", {7, 0, 2}, 0, 2},
    },
  },
}
CameraPath = {
  { pos = {20, 12, -20}, rot = {-20, -45, 0}, {0, 12} },
  { pos = {-20, 8, -15}, rot = {-10, 50, 0}, {0, 12} },
}
)";

int Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  int count = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i] ? 1 : 0;
  return count;
}

}  // namespace

TEST(CameraPath, FlightChangesTheViewAndComesBack) {
  CEngineHarness game({.extraFiles = {{"testscenes.lua", PATH_SCENES}}});
  game.Start();
  ASSERT_TRUE(game.RunFrames(3));
  const std::vector<std::uint32_t> before = game.BackBuffer();

  CCamera* camera = CSingleton<CCamera>::Instance();
  CameraInterpolator* interpolator = CSingleton<CameraInterpolator>::Instance();
  CameraScript* player = CSingleton<CameraScript>::Instance();
  {
    const CRefPtr<lua::CLOTable> path = lua::GetGlobalTable()->GetTable("CameraPath");
    player->Play(path.Get());
  }
  const D3DXVECTOR3 keys[] = {D3DXVECTOR3(20, 12, -20), D3DXVECTOR3(-20, 8, -15)};
  int landed = 0;
  int mostChanged = 0;
  for (int frame = 0; frame < 100 && player->IsPlaying(); ++frame) {
    player->Update(33.0f);
    interpolator->Update(33.0f);
    // Two turns of the loop, so that an engine update surely placed the camera.
    ASSERT_TRUE(game.RunFrames(2));
    if (player->IsPlaying() && !interpolator->IsInterpolating()) {
      // The engine's camera update has placed the eye exactly on the key.
      ASSERT_LT(landed, 2);
      EXPECT_EQ(camera->m_vPosition, keys[landed])
          << camera->m_vPosition.x << " " << camera->m_vPosition.y << " " << camera->m_vPosition.z;
      ++landed;
    }
    const int changed = Differing(before, game.BackBuffer());
    if (changed > mostChanged) mostChanged = changed;
  }
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(landed, 2);
  EXPECT_GT(mostChanged, static_cast<int>(before.size() / 10));

  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(Differing(before, game.BackBuffer()), 0);

  KillSingleton<CameraScript>();
  KillSingleton<CameraInterpolator>();
}
