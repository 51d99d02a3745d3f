#pragma once
// A sound system on OpenAL Soft's loopback device, for tests that listen to what the game
// would play: the output is rendered to memory (stereo, 16-bit, RATE frames a second), so
// levels, fades and panning are measured with no sound card. Sound files go into a
// resource archive of a temporary game folder (MountFiles) and are read as the game does.
//
// Usage:
//   class MyTest : public CSoundFixture {};
//   TEST_F(MyTest, ...) { MountFiles({{"beep.wav", CSoundFixture::MakeWave(1, 22050, 16, 2205)}});
//                         ...; auto mix = Render(4410); EXPECT_GT(Rms(mix, 0), ...); }
// SetUp opens the loopback device and starts the sound system (2D and 3D); TearDown stops
// the 3D part, the sound system (deleting every sound left) and closes the device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/AudioDevice.h"
#include "sound/Sound.h"
#include "sound/Sound3D.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/core/FileSystemTestEnv.h"

class CSoundFixture : public ::testing::Test {
 public:
  static constexpr int RATE = 44100;

  // A RIFF/WAVE PCM file: a sine of hz at amplitude (0..1 of full scale) in every channel.
  static std::string MakeWave(int channels, int rate, int bits, int frames, double hz = 440.0,
                              double amplitude = 0.5) {
    std::string data;
    for (int i = 0; i < frames; ++i) {
      const double v = amplitude * std::sin(2.0 * 3.14159265358979 * hz * i / rate);
      for (int c = 0; c < channels; ++c) {
        if (bits == 8) {
          data.push_back(static_cast<char>(static_cast<int>(std::lround(128.0 + 127.0 * v))));
        } else {
          const auto s = static_cast<std::int16_t>(std::lround(32767.0 * v));
          data.push_back(static_cast<char>(s & 0xFF));
          data.push_back(static_cast<char>((s >> 8) & 0xFF));
        }
      }
    }
    const int block = channels * bits / 8;
    std::string fmt;
    PutU16(fmt, 1);
    PutU16(fmt, static_cast<std::uint16_t>(channels));
    PutU32(fmt, static_cast<std::uint32_t>(rate));
    PutU32(fmt, static_cast<std::uint32_t>(rate * block));
    PutU16(fmt, static_cast<std::uint16_t>(block));
    PutU16(fmt, static_cast<std::uint16_t>(bits));
    std::string body = "WAVE";
    body += "fmt ";
    PutU32(body, static_cast<std::uint32_t>(fmt.size()));
    body += fmt;
    body += "data";
    PutU32(body, static_cast<std::uint32_t>(data.size()));
    body += data;
    std::string file = "RIFF";
    PutU32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
  }

  // The root mean square of one channel (0 left, 1 right) of an interleaved stereo mix,
  // as a fraction of full scale.
  static double Rms(const std::vector<std::int16_t>& mix, int channel, std::size_t firstFrame = 0,
                    std::size_t frames = SIZE_MAX) {
    double sum = 0.0;
    std::size_t n = 0;
    for (std::size_t f = firstFrame; f < mix.size() / 2 && n < frames; ++f, ++n) {
      const double v = mix[f * 2 + static_cast<std::size_t>(channel)] / 32768.0;
      sum += v * v;
    }
    return n != 0 ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
  }

 protected:
  void SetUp() override {
    ASSERT_TRUE(CAudioDevice::OpenLoopback(RATE));
    NSound::Sound::Init("MSS", 44100, 16, 2, nullptr);
    NSound::Sound3D::Init();
  }
  void TearDown() override {
    NSound::Sound3D::Shutdown();
    NSound::Sound::Shutdown();
    CAudioDevice::Close();
  }

  // Puts the files into the game folder's first archive and mounts it (once per test).
  void MountFiles(const std::vector<std::pair<std::string, std::string>>& files) {
    CArchiveFixture archive(200);
    for (const auto& [name, bytes] : files) archive.Add(name, bytes);
    m_Env.WriteArchive(0, archive.Build());
    m_Env.Mount();
  }

  // The next frames of the mix (stereo, interleaved).
  static std::vector<std::int16_t> Render(int frames) {
    std::vector<std::int16_t> mix(static_cast<std::size_t>(frames) * 2);
    CAudioDevice::RenderLoopback(mix.data(), frames);
    return mix;
  }

  CFileSystemEnv m_Env;

 private:
  static void PutU16(std::string& s, std::uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
  }
  static void PutU32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
};
