// The sound device layer heard through OpenAL Soft's loopback device: the mix is rendered
// into memory and measured per channel, so the tests check what a listener would hear.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioBuffer.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSource.h"
#include "platform/DebugOutput.h"

namespace {

constexpr int kRate = 44100;

// A mono 16-bit tone of the given length.
std::shared_ptr<CAudioBuffer> Tone(double seconds, int rate = 22050, int channels = 1) {
  const std::size_t frames = static_cast<std::size_t>(seconds * rate);
  std::vector<std::int16_t> samples(frames * channels);
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples[i * channels + c] = static_cast<std::int16_t>(12000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate));
  auto buffer = std::make_shared<CAudioBuffer>();
  EXPECT_TRUE(buffer->Create(samples.data(), samples.size() * 2, 16, channels, rate));
  return buffer;
}

struct SLevel {
  double left = 0.0, right = 0.0;
};

// RMS of each channel over the next frames of the mix.
SLevel Listen(int frames = 4410) {
  std::vector<std::int16_t> mix(static_cast<std::size_t>(frames) * 2);
  CAudioDevice::RenderLoopback(mix.data(), frames);
  SLevel level;
  for (int i = 0; i < frames; ++i) {
    level.left += double(mix[2 * i]) * mix[2 * i];
    level.right += double(mix[2 * i + 1]) * mix[2 * i + 1];
  }
  level.left = std::sqrt(level.left / frames);
  level.right = std::sqrt(level.right / frames);
  return level;
}

// side -1: clearly louder on the left; 1: on the right; 0: even.
void ExpectSide(const SLevel& level, int side) {
  if (side < 0) {
    EXPECT_GT(level.left, 1.5 * level.right);
  } else if (side > 0) {
    EXPECT_GT(level.right, 1.5 * level.left);
  } else {
    EXPECT_NEAR(level.left / level.right, 1.0, 0.05);
  }
}

class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CAudioDevice::OpenLoopback(kRate));
    CAudioDevice::SetMasterGain(1.0f);
    for (int g = 0; g < E_AUDIO_GROUP_COUNT; ++g) CAudioDevice::SetGroupGain(E_AUDIO_GROUP(g), 1.0f);
    CAudioDevice::SetRolloffFactor(1.0f);
    CAudioDevice::SetListenerPosition(0, 0, 0);
    CAudioDevice::SetListenerOrientation(0, 0, 1, 0, 1, 0);
  }
  void TearDown() override { CAudioDevice::Close(); }

  // The level of a looping tone played by a source set up by the caller.
  static SLevel LevelOf(CAudioSource& source) {
    source.SetBuffer(Tone(0.5));
    source.Play(0);
    Listen(1024);  // past the first mixing step
    return Listen();
  }
};

TEST_F(AudioDeviceTest, PanPutsTheSoundOnItsSide) {
  struct {
    float pan;
    int side;  // -1 left louder, 0 even, 1 right louder
  } const cases[] = {{0.0f, -1}, {0.2f, -1}, {0.5f, 0}, {0.8f, 1}, {1.0f, 1}};
  for (const auto& c : cases) {
    CAudioSource source;
    source.SetPan(c.pan);
    const SLevel level = LevelOf(source);
    SCOPED_TRACE(c.pan);
    ASSERT_GT(level.left + level.right, 1000.0);
    ExpectSide(level, c.side);
  }
}

// Game coordinates are left-handed (x right, y up, z forward): the listener's left side
// must be the one OpenAL plays on the left channel, whichever way the listener faces.
TEST_F(AudioDeviceTest, PositionedSoundIsHeardFromItsSideInGameCoordinates) {
  struct {
    float front[3];
    float at[3];
    int side;
  } const cases[] = {
      {{0, 0, 1}, {-5, 0, 0}, -1}, {{0, 0, 1}, {5, 0, 0}, 1},  {{0, 0, 1}, {0, 0, 5}, 0},
      {{1, 0, 0}, {0, 0, 5}, -1},  {{1, 0, 0}, {0, 0, -5}, 1}, {{0, 0, -1}, {-5, 0, 0}, 1},
  };
  for (const auto& c : cases) {
    CAudioDevice::SetListenerOrientation(c.front[0], c.front[1], c.front[2], 0, 1, 0);
    CAudioSource source(E_AUDIO_GROUP_3D);
    source.SetPosition3D(c.at[0], c.at[1], c.at[2]);
    const SLevel level = LevelOf(source);
    SCOPED_TRACE(testing::Message() << "facing " << c.front[0] << "," << c.front[2] << " at " << c.at[0] << ","
                                    << c.at[2]);
    ASSERT_GT(level.left + level.right, 500.0);
    ExpectSide(level, c.side);
  }
}

TEST_F(AudioDeviceTest, GainsMultiplyIntoTheLevel) {
  CAudioSource reference;
  const SLevel full = LevelOf(reference);
  reference.Stop();
  struct {
    float source, group, master, expected;
  } const cases[] = {{0.5f, 1, 1, 0.5f}, {1, 0.5f, 1, 0.5f}, {1, 1, 0.5f, 0.5f}, {0.5f, 0.5f, 1, 0.25f}, {0, 1, 1, 0}};
  for (const auto& c : cases) {
    CAudioSource source;
    source.SetGain(c.source);
    CAudioDevice::SetGroupGain(E_AUDIO_GROUP_2D, c.group);
    CAudioDevice::SetMasterGain(c.master);
    const SLevel level = LevelOf(source);
    EXPECT_NEAR(level.left / full.left, c.expected, 0.02) << c.source << " " << c.group << " " << c.master;
  }
}

TEST_F(AudioDeviceTest, LevelFallsWithDistanceAsDirectSoundDoes) {
  // min 2, max 16: full inside 2, then 2 / (2 + (d - 2)) = 2 / d, held beyond 16.
  struct {
    float distance, gain;
  } const cases[] = {{1, 1.0f}, {4, 0.5f}, {8, 0.25f}, {16, 0.125f}, {32, 0.125f}};
  CAudioSource near(E_AUDIO_GROUP_3D);
  near.SetDistances(2, 16);
  near.SetPosition3D(0, 0, 0.5f);
  const SLevel full = LevelOf(near);
  near.Stop();
  for (const auto& c : cases) {
    CAudioSource source(E_AUDIO_GROUP_3D);
    source.SetDistances(2, 16);
    source.SetPosition3D(0, 0, c.distance);
    EXPECT_NEAR(LevelOf(source).left / full.left, c.gain, 0.02) << c.distance;
  }
  // No rolloff: distance no longer matters.
  CAudioDevice::SetRolloffFactor(0.0f);
  CAudioSource far(E_AUDIO_GROUP_3D);
  far.SetDistances(2, 16);
  far.SetPosition3D(0, 0, 8);
  EXPECT_NEAR(LevelOf(far).left / full.left, 1.0, 0.02);
}

TEST_F(AudioDeviceTest, HundredthsOfDecibelsMapOntoGain) {
  EXPECT_FLOAT_EQ(CAudioDevice::GainFromHundredthsDb(0), 1.0f);
  EXPECT_FLOAT_EQ(CAudioDevice::GainFromHundredthsDb(-10000), 0.0f);
  EXPECT_NEAR(CAudioDevice::GainFromHundredthsDb(-600), 0.501f, 0.001f);  // -6 dB: half
  EXPECT_NEAR(CAudioDevice::GainFromHundredthsDb(-2000), 0.1f, 1e-6f);
  EXPECT_FLOAT_EQ(CAudioDevice::GainFromLinear(0.3f), 0.3f);
  EXPECT_FLOAT_EQ(CAudioDevice::GainFromLinear(2.0f), 1.0f);
  EXPECT_FLOAT_EQ(CAudioDevice::GainFromLinear(std::nanf("")), 0.0f);
}

TEST_F(AudioDeviceTest, CountedLoopsEndByThemselvesAndEndlessOnesDoNot) {
  auto tone = Tone(0.1);  // 4410 output frames a pass
  CAudioSource counted, endless;
  counted.SetBuffer(tone);
  endless.SetBuffer(tone);
  counted.Play(3);
  endless.Play(0);
  Listen(4410 * 2 + 2205);  // two and a half passes
  EXPECT_TRUE(counted.IsPlaying());
  EXPECT_NEAR(double(counted.GetPlayFrame()), 1102.0, 200.0);  // half-way through the third pass
  Listen(4410);
  EXPECT_FALSE(counted.IsPlaying());
  Listen(44100);
  EXPECT_TRUE(endless.IsPlaying());
}

TEST_F(AudioDeviceTest, PlayPositionStartsWhereSetAndSurvivesPause) {
  CAudioSource source;
  source.SetBuffer(Tone(1.0));  // 22050 frames
  source.SetPlayFrame(11025);
  EXPECT_EQ(source.GetPlayFrame(), 11025u);
  source.Play();
  Listen(4410);  // 2205 frames of the buffer
  EXPECT_NEAR(double(source.GetPlayFrame()), 13230.0, 200.0);
  source.Pause();
  const std::size_t paused = source.GetPlayFrame();
  Listen(4410);
  EXPECT_TRUE(source.IsPaused());
  EXPECT_EQ(source.GetPlayFrame(), paused);
  EXPECT_LT(Listen().left, 1.0);  // nothing heard while paused
  source.Resume();
  EXPECT_TRUE(source.IsPlaying());
  source.SetPlayFrame(100);
  EXPECT_LT(source.GetPlayFrame(), 400u);
  source.Stop();
  EXPECT_EQ(source.GetPlayFrame(), 0u);
  source.SetPlayFrame(1u << 30);  // beyond the end: the last frame
  EXPECT_EQ(source.GetPlayFrame(), 22049u);
}

TEST_F(AudioDeviceTest, BuffersTakeEveryPlayableFormatAndRefuseOthers) {
  const std::vector<std::uint8_t> bytes(1000, 0x80);
  struct {
    int bits, channels, rate;
    bool ok;
    std::size_t frames;
  } const cases[] = {{8, 1, 8000, true, 1000},   {8, 2, 11025, true, 500},  {16, 1, 22050, true, 500},
                     {16, 2, 44100, true, 250},  {16, 2, 96000, true, 250}, {24, 1, 44100, false, 0},
                     {16, 3, 44100, false, 0},   {16, 0, 44100, false, 0},  {16, 1, 0, false, 0},
                     {16, 1, -5, false, 0}};
  for (const auto& c : cases) {
    CAudioBuffer buffer;
    EXPECT_EQ(buffer.Create(bytes.data(), bytes.size(), c.bits, c.channels, c.rate), c.ok) << c.bits << c.channels;
    EXPECT_EQ(buffer.GetFrames(), c.frames);
    EXPECT_EQ(buffer.GetId() != 0, c.ok);
  }
  CAudioBuffer odd;  // a partial last frame is left out
  ASSERT_TRUE(odd.Create(bytes.data(), 999, 16, 2, 1000));
  EXPECT_EQ(odd.GetFrames(), 249u);
  EXPECT_EQ(odd.GetLengthMs(), 249u);
}

TEST_F(AudioDeviceTest, SourcesOutlivingTheDeviceFallSilent) {
  auto tone = Tone(0.2);
  auto source = std::make_unique<CAudioSource>();
  source->SetBuffer(tone);
  source->Play(0);
  CAudioDevice::Close();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->GetId(), 0u);
  EXPECT_EQ(tone->GetId(), 0u);
  source->Play();
  source->SetGain(0.5f);
  source.reset();
  tone.reset();
  // A new device does not take over the old names.
  ASSERT_TRUE(CAudioDevice::OpenLoopback(kRate));
  EXPECT_LT(Listen().left, 1.0);
}

// Without a sound device the program goes on: nothing opens, a debug line says so, and
// sounds are silent objects. Run in a fresh process, where OpenAL reads its drivers.
void RunWithoutDevice() {
  setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
  static std::string s_Lines;
  SetDebugOutputHook([](const char* text) { s_Lines += text; });
  bool ok = !CAudioDevice::Open() && !CAudioDevice::IsOpen() && s_Lines.find("silently") != std::string::npos;
  CAudioBuffer buffer;
  const std::int16_t samples[4] = {1, 2, 3, 4};
  ok = ok && buffer.Create(samples, sizeof samples, 16, 1, 1000) && buffer.GetId() == 0 && buffer.GetFrames() == 4;
  CAudioSource source;
  source.SetBuffer(std::make_shared<CAudioBuffer>());
  source.Play();
  ok = ok && !source.IsPlaying() && source.GetId() == 0;
  CAudioDevice::Close();
  std::exit(ok ? 0 : 1);
}

TEST(AudioDeviceFallback, NoDeviceRunsSilently) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunWithoutDevice(), testing::ExitedWithCode(0), "");
}

}  // namespace
