// The sound system in the running engine: the menu music playing on the first scene, the
// managers as the scripts' globals, the engine's 2D sound functions, the master volume that
// follows the window's activation, and the buttons' sounds.
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "platform/AudioDevice.h"
#include "sound/MusicManager.h"
#include "sound/Sound.h"
#include "sound/Sound2D.h"
#include "tests/e2e/support/EngineHarness.h"

TEST(EngineSound, TheFirstSceneFadesTheMenuMusicInAndScriptsReachTheManagers) {
  CEngineHarness game;
  game.Start();
  CEngine* engine = game.Engine();
  ASSERT_NE(engine->m_pMusicManager, nullptr);
  ASSERT_NE(engine->m_pUnitSoundManager, nullptr);
  ASSERT_NE(engine->m_pAmbientSoundManager, nullptr);
  EXPECT_EQ(engine->m_pMusicManager->GetState(), "MainMenu");
  // The first scene holds the music manager: its fade runs with the scene's fixed steps.
  NSound::MusicManager* music = engine->m_pMusicManager;
  const unsigned framesLeft = music->GetFramesLeft();
  ASSERT_TRUE(music->IsFading());
  ASSERT_TRUE(game.RunUntil([&] { return music->GetFramesLeft() + 2 < framesLeft; }, 2000));
  const NSound::Sound2D* track = music->GetNextTrack() != nullptr ? music->GetNextTrack() : music->GetCurrentTrack();
  ASSERT_NE(track, nullptr);
  EXPECT_TRUE(const_cast<NSound::Sound2D*>(track)->IsStarted());

  // The globals are the managers themselves.
  game.LuaRun("MusicManager:SetVolume(0.25)");
  EXPECT_FLOAT_EQ(engine->m_pMusicManager->GetMasterVolume(), 0.25f);
  EXPECT_FLOAT_EQ(static_cast<float>(game.LuaNumber("UnitSoundManager:GetVolume()")), 1.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(game.LuaNumber("AmbientSoundManager:GetVolume()")), 1.0f);

  // "_PlaySound" shares one sound per file; "_StopSound" stops it.
  game.LuaRun("_PlaySound('press1.wav', 1)");
  NSound::Sound2D* press = engine->m_pLastSound;
  ASSERT_NE(press, nullptr);
  EXPECT_TRUE(press->IsStarted());
  game.LuaRun("_StopSound('press1.wav')");
  EXPECT_EQ(engine->m_pLastSound, press);
  EXPECT_FALSE(press->IsPlaying());
  // Any number is a loop count, NaN and the infinities too.
  for (const char* loops : {"0/0", "1/0", "-1/0", "-1e300"}) {
    game.LuaRun(std::string("_PlaySound('press1.wav', ") + loops + ") _StopSound('press1.wav')");
    EXPECT_EQ(engine->m_pLastSound, press) << loops;
  }
  EXPECT_EQ(lua_gettop(game.Lua()), 0);
  // A missing file is a script error, not the end of the game.
  game.LuaRun("ok = pcall(_PlaySound, 'NoSuchSound.wav', 1)");
  EXPECT_EQ(game.LuaString("tostring(ok)"), "false");

  // All sounds fall silent while the window is inactive, the positional ones included.
  engine->SetActive(false);
  EXPECT_FLOAT_EQ(NSound::Sound::GetMasterVolume(), 0.0f);
  EXPECT_FLOAT_EQ(CAudioDevice::GetGroupGain(E_AUDIO_GROUP_3D), 0.0f);
  engine->SetActive(true);
  EXPECT_FLOAT_EQ(NSound::Sound::GetMasterVolume(), NSound::g_fMasterVolume);
  EXPECT_FLOAT_EQ(CAudioDevice::GetGroupGain(E_AUDIO_GROUP_3D), 1.0f);
  EXPECT_TRUE(game.RunFrames(2));
}
