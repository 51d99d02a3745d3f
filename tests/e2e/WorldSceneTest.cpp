// The world map's ground in the running game: a continent that goes takes the engine's
// ambient sounds with it while the engine keeps their volume.
#include <gtest/gtest.h>

#include "core/Config.h"
#include "engine/Engine.h"
#include "sound/AmbientSoundManager.h"
#include "terrain/Continent.h"
#include "tests/e2e/support/EngineHarness.h"

namespace {

TEST(WorldScene, AContinentThatGoesTakesTheAmbientSoundsAndTheEngineKeepsTheirVolume) {
  CEngineHarness game;
  game.Start();
  ASSERT_TRUE(game.RunFrames(2));
  CEngine* engine = game.Engine();
  NSound::AmbientSoundManager* manager = engine->m_pAmbientSoundManager;
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(NSound::AmbientSoundManager::Instance(), manager);
  manager->SetMasterVolume(0.25f);
  ASSERT_NE(CContinent::s_pfnReleaseAmbientSound, nullptr) << "the engine installs the hook";
  CContinent::s_pfnReleaseAmbientSound(manager);
  EXPECT_EQ(engine->m_pAmbientSoundManager, nullptr);
  EXPECT_EQ(NSound::AmbientSoundManager::Instance(), nullptr);
  EXPECT_FLOAT_EQ(engine->m_pConfig->m_fAmbientVolume, 0.25f);
  EXPECT_TRUE(game.RunFrames(2)) << "the game goes on without them";
}

}  // namespace
