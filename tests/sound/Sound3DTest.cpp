// Positional sounds on the loopback output: left and right, distance, the decibel volume
// scale, the 5-second idle buffer cache aged by the listener updater's fixed steps, the
// listener following the camera, and the start and stop of the 3D part.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "sound/BufferCache.h"
#include "sound/ListenerUpdater.h"
#include "sound/Sound2D.h"
#include "sound/Sound3D.h"
#include "tests/sound/SoundFixture.h"
#include "tests/support/FakeSoundHost.h"

namespace {

using NSound::Sound3D;

class Sound3DTest : public CSoundFixture {
 protected:
  void SetUp() override {
    CSoundFixture::SetUp();
    MountFiles({{"step.wav", MakeWave(1, 22050, 16, 22050)},
                {"blow.wav", MakeWave(1, 11025, 8, 5512)},
                {"broken.wav", "RIFF\x04\0\0\0WAVE"}});
    // The listener at the origin looking along +z (the game's forward), +y up.
    Sound3D::SetListenerPosition(D3DXVECTOR3(0, 0, 0), false);
    Sound3D::SetListenerOrientation(D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0), false);
  }

  // Left and right levels of a sound at a place, after the output settles.
  std::pair<double, double> LevelsAt(Sound3D& sound, float x, float y, float z) {
    sound.SetSoundPositionXYZ(x, y, z, false);
    sound.Play(0, 0);
    Render(RATE / 20);
    const std::vector<std::int16_t> mix = Render(RATE / 10);
    sound.Stop();
    return {Rms(mix, 0), Rms(mix, 1)};
  }
};

TEST_F(Sound3DTest, SoundOnTheLeftIsLouderOnTheLeft) {
  Sound3D sound("step.wav");
  ASSERT_TRUE(sound.IsLoaded());
  sound.SetMinMaxDistance(1.0f, 100.0f, false);
  const auto left = LevelsAt(sound, -3.0f, 0.0f, 0.0f);
  const auto right = LevelsAt(sound, 3.0f, 0.0f, 0.0f);
  EXPECT_GT(left.first, 2.0 * left.second);
  EXPECT_GT(right.second, 2.0 * right.first);
  // Turned round (looking along -z), the same sound is on the other side.
  Sound3D::SetListenerOrientation(D3DXVECTOR3(0, 0, -1), D3DXVECTOR3(0, 1, 0), false);
  const auto turned = LevelsAt(sound, -3.0f, 0.0f, 0.0f);
  EXPECT_GT(turned.second, 2.0 * turned.first);
}

TEST_F(Sound3DTest, LevelFallsWithDistanceBeyondTheMinimum) {
  Sound3D sound("step.wav");
  sound.SetMinMaxDistance(2.0f, 16.0f, false);
  const double inside = LevelsAt(sound, 0, 0, 1.0f).first;
  const double atMin = LevelsAt(sound, 0, 0, 2.0f).first;
  const double twice = LevelsAt(sound, 0, 0, 4.0f).first;
  const double atMax = LevelsAt(sound, 0, 0, 16.0f).first;
  const double beyond = LevelsAt(sound, 0, 0, 64.0f).first;
  ASSERT_GT(atMin, 0.05);
  EXPECT_NEAR(inside / atMin, 1.0, 0.03);
  EXPECT_NEAR(twice / atMin, 0.5, 0.03);
  EXPECT_NEAR(atMax / atMin, 0.125, 0.02);
  EXPECT_NEAR(beyond / atMax, 1.0, 0.05);
}

TEST_F(Sound3DTest, VolumesFollowTheDecibelScale) {
  struct {
    float volume, factor;
    std::int32_t level;
  } const cases[] = {{0.049f, 1.0f, -10000}, {1.0f, 1.0f, 0}, {0.5f, 1.0f, -2500},
                     {0.05f, 1.0f, -4750},   {1.0f, 0.0f, -5000}, {1.0f, 3.0f, 0}};
  for (const auto& c : cases) EXPECT_EQ(Sound3D::VolumeToLevel(c.volume, c.factor), c.level) << c.volume;
  EXPECT_FLOAT_EQ(Sound3D::LevelToGain(0), 1.0f);
  EXPECT_NEAR(Sound3D::LevelToGain(-2000), 0.1f, 1e-6f);
  EXPECT_EQ(Sound3D::LevelToGain(-10000), 0.0f);

  Sound3D sound("step.wav");
  EXPECT_EQ(sound.GetSentLevel(), 0);
  const double full = LevelsAt(sound, 0, 0, 0.5f).first;
  sound.SetVolume(0.5f, false);
  EXPECT_EQ(sound.GetSentLevel(), -2500);
  // -25 dB: a gain of 10^(-2500/2000).
  EXPECT_NEAR(LevelsAt(sound, 0, 0, 0.5f).first / full, 0.0562, 0.004);
  // The same volume again is not sent, unless forced.
  sound.SetFactor(0.5f);
  sound.SetVolume(0.5f, false);
  EXPECT_EQ(sound.GetSentLevel(), -2500);
  sound.SetVolume(0.5f, true);
  EXPECT_EQ(sound.GetSentLevel(), -3750);
}

TEST_F(Sound3DTest, IdleBuffersAreReusedForFiveSecondsOfFixedSteps) {
  NSound::BufferCache* cache = Sound3D::GetBufferCache();
  ASSERT_NE(cache, nullptr);
  NSound::ListenerUpdater updater;
  const CFakeSoundHost host;  // no camera: the listener stays
  {
    // Two sounds of one file alive at once have two buffers.
    Sound3D a("step.wav");
    Sound3D b("step.wav");
    EXPECT_EQ(cache->GetCreatedCount(), 2u);
    EXPECT_EQ(cache->GetIdleCount(), 0u);
  }
  EXPECT_EQ(cache->GetIdleCount("step.wav"), 2u);
  // Taken again within the time to live: reused, placed again.
  updater.Update(100.0f * 33.333332f);
  {
    Sound3D c("step.wav");
    EXPECT_EQ(cache->GetCreatedCount(), 2u);
    EXPECT_EQ(cache->GetIdleCount("step.wav"), 1u);
    EXPECT_GT(LevelsAt(c, 0, 0, 0.5f).first, 0.05);
  }
  // The older one has 50 steps left and goes; the one given back just now stays.
  for (int i = 0; i < 51; ++i) updater.Update(33.333332f);
  EXPECT_EQ(cache->GetIdleCount("step.wav"), 1u);
  for (int i = 0; i < 100; ++i) updater.Update(33.333332f);
  EXPECT_EQ(cache->GetIdleCount(), 0u);
  // The next one is made anew, from the image read at the first miss.
  Sound3D d("step.wav");
  EXPECT_EQ(cache->GetCreatedCount(), 3u);
}

TEST_F(Sound3DTest, PositionsAndLengthInMilliseconds) {
  Sound3D sound("step.wav");
  EXPECT_EQ(sound.GetLength(), 1000);
  EXPECT_EQ(sound.MsToBytes(500), 22050);
  EXPECT_EQ(sound.BytesToMs(22050), 500);
  sound.Play(0, 250);
  EXPECT_TRUE(sound.IsStarted());
  EXPECT_NEAR(sound.GetPosition(), 250, 2);
  // A 3D sound plays once, whatever loop count it is given.
  Render(RATE);
  EXPECT_FALSE(sound.IsPlaying());
  Sound3D blow("blow.wav");
  EXPECT_EQ(blow.GetLength(), 499);
  sound.Unload();
  EXPECT_FALSE(sound.IsStarted());
  EXPECT_EQ(sound.GetLength(), 0);
}

TEST_F(Sound3DTest, ListenerFollowsTheCamera) {
  NSound::ListenerUpdater updater;
  CFakeSoundHost host;
  host.PlaceCamera(D3DXVECTOR3(10, 5, -20), D3DXVECTOR3(10, 5, -10));
  updater.Update(1.0f);
  EXPECT_EQ(Sound3D::GetListenerPosition(), D3DXVECTOR3(10, 5, -20));
  D3DXVECTOR3 front(0, 0, 0), top(0, 0, 0);
  Sound3D::GetListenerOrientation(front, top);
  EXPECT_EQ(front, D3DXVECTOR3(0, 0, 10));
  EXPECT_EQ(top, D3DXVECTOR3(0, 1, 0));
  // Without a camera the listener stays where it was.
  host.m_bCamera = false;
  updater.Update(1.0f);
  EXPECT_EQ(Sound3D::GetListenerPosition(), D3DXVECTOR3(10, 5, -20));
  // A sound 3 units to the camera's left is heard on the left.
  Sound3D sound("step.wav");
  const auto level = LevelsAt(sound, 7.0f, 5.0f, -20.0f);
  EXPECT_GT(level.first, 2.0 * level.second);
}

// Out of focus every positional sound falls silent, the 2D ones' master volume aside;
// back in focus it is heard at its level again.
TEST_F(Sound3DTest, PositionalSoundsFallSilentOutOfFocus) {
  Sound3D sound("step.wav");
  sound.SetMinMaxDistance(1.0f, 100.0f, false);
  const double heard = LevelsAt(sound, 0, 0, 2.0f).first;
  ASSERT_GT(heard, 0.05);
  Sound3D::SetFocused(false);
  EXPECT_LT(LevelsAt(sound, 0, 0, 2.0f).first, 0.001);
  EXPECT_FLOAT_EQ(NSound::Sound::GetMasterVolume(), 1.0f);
  Sound3D::SetFocused(true);
  EXPECT_NEAR(LevelsAt(sound, 0, 0, 2.0f).first / heard, 1.0, 0.03);
}

TEST_F(Sound3DTest, StartAndStopOfThePositionalPart) {
  EXPECT_TRUE(Sound3D::IsInitialized());
  try {
    Sound3D::Init();
    ADD_FAILURE() << "a second Init must raise";
  } catch (const CGameException& e) {
    EXPECT_EQ(std::string(e).rfind("\"Sound3D::Init()\" already called", 0), 0u);
  }
  const std::string badFile = [] {
    try {
      Sound3D broken("broken.wav");
    } catch (const CGameException& e) {
      return std::string(e);
    }
    return std::string();
  }();
  EXPECT_NE(badFile.find("broken.wav"), std::string::npos) << badFile;
  try {
    Sound3D missing("missing.wav");
    ADD_FAILURE();
  } catch (const CGameException& e) {
    EXPECT_EQ(std::string(e).rfind("Error opening wave file 'missing.wav'", 0), 0u);
  }

  auto sound = std::make_unique<Sound3D>("step.wav");
  sound.reset();
  Sound3D::Shutdown();
  EXPECT_FALSE(Sound3D::IsInitialized());
  Sound3D::Shutdown();  // stopping again is harmless
  EXPECT_THROW(Sound3D::CheckInit(), CGameException);
  // While the part is off a sound stays unloaded and does nothing.
  Sound3D off("step.wav");
  EXPECT_FALSE(off.IsLoaded());
  off.Play(0, 0);
  off.SetVolume(0.5f, true);
  EXPECT_FALSE(off.IsPlaying());
  EXPECT_EQ(off.GetVolume(), 0.0f);
  EXPECT_EQ(off.GetSoundPosition(), D3DXVECTOR3(0, 0, 0));
  Sound3D::SetListenerPositionXYZ(1, 2, 3, false);
  EXPECT_EQ(Sound3D::GetListenerPosition(), D3DXVECTOR3(0, 0, 0));
  Sound3D::Init();
  EXPECT_TRUE(Sound3D::IsInitialized());
}

// With no output device the game still starts: the 3D part stays off and the 2D sounds load
// and play silently. (With a device, it opens and everything starts; neither raises.)
TEST(SoundWithoutDeviceTest, StartsAndStopsSilently) {
  CAudioDevice::Close();
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture(200).Add("tone.wav", CSoundFixture::MakeWave(1, 8000, 16, 800)).Build());
  env.Mount();
  NSound::Sound::Init("MSS", 44100, 16, 2, nullptr);
  const bool open = CAudioDevice::IsOpen();
  NSound::Sound3D::Init();
  EXPECT_EQ(NSound::Sound3D::IsInitialized(), open);
  auto* sound = new NSound::Sound2D("tone.wav");
  sound->Play(1, 0);
  EXPECT_EQ(sound->GetLength(), 100);
  {
    NSound::Sound3D unit("tone.wav");
    EXPECT_EQ(unit.IsLoaded(), open);
    unit.Play(0, 0);
  }
  NSound::Sound3D::Shutdown();
  NSound::Sound::Shutdown();  // deletes the 2D sound
  CAudioDevice::Close();
}

}  // namespace
