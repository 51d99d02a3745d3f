// Butterflies in the running game: in the test scene World (F3 from the title), with the
// walker strolling on the meadow, butterflies are released around him by day; at night the
// clock stops the releases, so their number never grows.
#include <gtest/gtest.h>

#include "core/Scene.h"
#include "engine/Engine.h"
#include "platform/EventInjection.h"
#include "terrain/Butterfly.h"
#include "terrain/Clock.h"
#include "terrain/GrassMap.h"
#include "tests/e2e/support/EngineHarness.h"

namespace {

const CScene* ButterflyWorldScene(CEngineHarness& game) {
  const CScene* scene = game.Engine()->GetCurrentScene();
  return scene != nullptr && scene->GetName() == "World" ? scene : nullptr;
}

int ButterflyCount(const CScene& scene) {
  int count = 0;
  for (const CUpdateObject* object : scene.GetObjects()) count += dynamic_cast<const CButterfly*>(object) != nullptr;
  return count;
}

// Stops the clock at the hour; the time of day follows at once.
void ButterflyClockAt(CEngineHarness& game, unsigned hour) {
  game.LuaRun("Clock_SetCoefTime(0)");
  CClock::m_instance->SetTime(hour, 0, 0, 0);
  game.LuaRun("Clock_AddMin(0)");
}

}  // namespace

TEST(WorldButterflies, ReleasedAroundTheWalkerOnTheMeadowByDayOnly) {
  CEngineHarness game({.width = 480, .height = 360, .commandLine = "-nologo", .extraFiles = {}});
  game.Start();
  ASSERT_TRUE(game.RunFrames(2));
  // The walker strolls along the northern meadow instead of the beach, in a world of sky
  // (which brings the clock and the time of day), ground and grass only.
  game.LuaRun("TestScenes.World.Walker[4] = {{-330, 560}, {-290, 560}} "
              "TestScenes.World.World = {'sky', 'continent', 'grass'}");
  InjectKey("F3", true);
  InjectKey("F3", false);
  ASSERT_TRUE(game.RunUntil([&] { return ButterflyWorldScene(game) != nullptr; }, 100));
  const CScene& scene = *ButterflyWorldScene(game);
  ASSERT_NE(CClock::m_instance, nullptr);
  const CGrassMap* grass = CSingleton<CGrassMap>::m_instance;
  ASSERT_NE(grass, nullptr);
  ASSERT_TRUE(grass->IsGrassAt(-330.0f, 560.0f) && grass->IsGrassAt(-290.0f, 560.0f)) << "the path is not on grass";

  ButterflyClockAt(game, 12);
  ASSERT_TRUE(game.RunUntil([&] { return ButterflyCount(scene) > 0; }, 1500)) << "no butterfly by day";

  ButterflyClockAt(game, 23);
  int previous = ButterflyCount(scene);
  bool grew = false;
  for (int frame = 0; frame < 200 && !grew; ++frame) {
    ASSERT_TRUE(game.RunFrames(1));
    const int count = ButterflyCount(scene);
    grew = count > previous;
    previous = count;
  }
  EXPECT_FALSE(grew) << "a butterfly was released at night";
}
