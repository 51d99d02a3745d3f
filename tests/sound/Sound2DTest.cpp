// The sound objects and the 2D sounds: the live list and the per-class caches, levels and
// group factors as heard on the loopback output, positions, the not-loaded rules, the file
// bridge, filters and the text of failed steps.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/DxErr.h"
#include "script/VM.h"
#include "sound/DXErrorText.h"
#include "sound/Filter.h"
#include "sound/SimpleSound.h"
#include "sound/Sound2D.h"
#include "sound/SoundFiles.h"
#include "sound/SoundGroup.h"
#include "sound/SoundGui2D.h"
#include "sound/UnitSoundManager.h"
#include "tests/sound/SoundFixture.h"

namespace {

// One second of a 440 Hz tone in several formats.
const std::string kMono16 = CSoundFixture::MakeWave(1, 22050, 16, 22050);

// Files that must be refused, each with the reason in its name.
std::vector<std::pair<std::string, std::string>> BadFiles() {
  // Each broken copy changes the low byte of one little-endian header field: offset 20 holds the
  // format tag, 22 the channel count and 34 the bits per sample. The offsets hold only while the
  // fmt chunk directly follows the 12-byte RIFF header.
  std::string notPcm = kMono16;
  notPcm[20] = 3;  // format tag: float
  std::string threeChannels = kMono16;
  threeChannels[22] = 3;
  std::string bits24 = kMono16;
  bits24[34] = 24;
  return {
      {"empty.wav", ""},
      {"short.wav", "RIFF"},
      {"form.wav", "RIFX" + kMono16.substr(4)},
      {"notpcm.wav", notPcm},
      {"three.wav", threeChannels},
      {"bits24.wav", bits24},
      {"text.wav", "this is not a sound file at all"},
  };
}

// Mounts good and bad files side by side. A bad file does no harm until a test makes a sound of
// it, so the refusal test can use the same mount as the others.
class Sound2DTest : public CSoundFixture {
 protected:
  void SetUp() override {
    CSoundFixture::SetUp();
    std::vector<std::pair<std::string, std::string>> files = BadFiles();
    // The fourth argument of MakeWave counts frames, not samples or bytes: 11025 stereo frames at
    // 11025 Hz last one second, and 2205 frames at 22050 Hz last 100 ms.
    files.insert(files.end(), {{"tone.wav", kMono16},
                               {"stereo8.wav", MakeWave(2, 11025, 8, 11025)},
                               {"other.wav", MakeWave(1, 22050, 16, 2205)}});
    MountFiles(files);
  }

  // The level of the left and right channels over the next tenth of a second.
  static std::pair<double, double> Listen() {
    // Rendering moves the output on, so each call hears the next 100 ms and uses up that much of a
    // playing sound. Tests also call this and drop the result, to get past the ramp that follows a
    // gain change.
    const std::vector<std::int16_t> mix = Render(RATE / 10);
    return {Rms(mix, 0), Rms(mix, 1)};
  }
};

// Returns the text of the raised CGameException. The fixed text for "nothing raised" makes a
// prefix check fail with a readable message; exceptions of other types pass through and fail the
// test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const CGameException& e) {
    return e;
  }
  return "(nothing raised)";
}

TEST_F(Sound2DTest, CachesHandOutOneSoundPerNameUntilItIsDestroyed) {
  const std::size_t live = NSound::Sound::GetLiveCount();
  NSound::Sound2D* first = NSound::GetSound2D("tone.wav");
  EXPECT_EQ(NSound::GetSound2D("tone.wav"), first);
  EXPECT_TRUE(first->IsOwnedByCache());
  // The GUI class has its own cache.
  NSound::SoundGui2D* gui = NSound::GetSoundGui2D("tone.wav");
  // The cast brings both pointers to the same base type, so the comparison is of the objects
  // themselves.
  EXPECT_NE(static_cast<NSound::Sound2D*>(gui), first);
  EXPECT_EQ(NSound::Sound::GetLiveCount(), live + 2);

  // Deleting a cached sound must also drop its cache entry, or the next request for the name would
  // hand out a dangling pointer. The new address isn't compared with the old one, since the
  // allocator may reuse it.
  delete first;
  EXPECT_EQ(NSound::Sound::GetLiveCount(), live + 1);
  NSound::Sound2D* second = NSound::GetSound2D("tone.wav");
  EXPECT_TRUE(second->IsLoaded());
  EXPECT_EQ(NSound::GetSoundGui2D("tone.wav"), gui);
  delete gui;
  EXPECT_NE(NSound::GetSoundGui2D("tone.wav"), nullptr);
  // Shutdown deletes whatever is left, owned by a cache or not.
  new NSound::Sound2D("other.wav");
  NSound::Sound::Shutdown();
  EXPECT_EQ(NSound::Sound::GetLiveCount(), 0u);
  EXPECT_FALSE(NSound::Sound::IsSystemStarted());
  NSound::Sound::Init("MSS", 44100, 16, 2, nullptr);
  EXPECT_TRUE(NSound::Sound::IsSystemStarted());
  EXPECT_NE(NSound::GetSound2D("tone.wav"), nullptr);
}

TEST_F(Sound2DTest, VolumeTimesGroupFactorIsWhatIsHeard) {
  NSound::Sound2D sound("tone.wav");
  // A loop count of 0 repeats without end, so the tone can't run out during the measurements
  // below.
  sound.Play(0, 0);
  const auto full = Listen();
  ASSERT_GT(full.first, 0.1);
  EXPECT_NEAR(full.first, full.second, 0.01);  // centred

  // Declared after the sound, so the group is destroyed first, while its member is still alive.
  NSound::SoundGroup group;
  group.AddSound(&sound);
  // The level sent is volume times factor, 0.5 * 0.6 = 0.3, while GetVolume still reports the
  // sound's own 0.5.
  sound.SetFactor(0.6f);
  sound.SetVolume(0.5f, false);
  EXPECT_FLOAT_EQ(sound.GetSentLevel(), 0.3f);
  EXPECT_FLOAT_EQ(sound.GetVolume(), 0.5f);
  Listen();  // let the output's gain ramp settle
  EXPECT_NEAR(Listen().first / full.first, 0.3, 0.02);

  // The group's factor changes without the owner calling anything.
  group.SetVolumeFactor(1.0f);
  // The group's 1.0 replaces the 0.6 set by hand: 0.5 * 1.0 = 0.5.
  EXPECT_FLOAT_EQ(sound.GetSentLevel(), 0.5f);
  Listen();
  EXPECT_NEAR(Listen().second / full.second, 0.5, 0.02);

  // Child groups follow their parent.
  NSound::SoundGroup parent;
  parent.AddGroup(&group);
  parent.AddGroup(&parent);  // ignored
  parent.SetVolumeFactor(0.0f);
  // The parent's 0 reaches the sound through the child group, and the sound's own volume survives
  // it.
  EXPECT_FLOAT_EQ(sound.GetSentLevel(), 0.0f);
  EXPECT_FLOAT_EQ(sound.GetVolume(), 0.5f);
  Listen();
  EXPECT_LT(Listen().first, 0.001);
}

TEST_F(Sound2DTest, DriverMasterVolumeSilencesTheTwoDimensionalSounds) {
  NSound::Sound2D sound("tone.wav");
  sound.Play(0, 0);
  const double full = Listen().first;
  NSound::Sound::SetDriverMasterVolume(0.0f);
  EXPECT_FLOAT_EQ(NSound::Sound::GetMasterVolume(), 0.0f);
  Listen();
  EXPECT_LT(Listen().first, 0.001);
  // The driver call leaves g_fMasterVolume alone, so that value can be used to restore the level.
  NSound::Sound::SetDriverMasterVolume(NSound::g_fMasterVolume);
  EXPECT_FLOAT_EQ(NSound::g_fMasterVolume, 1.0f);
  Listen();
  EXPECT_NEAR(Listen().first, full, 0.02);
}

TEST_F(Sound2DTest, GuiSoundStartsAtUnitVolumeButPlaysAtDefaultLevel) {
  EXPECT_FLOAT_EQ(NSound::SoundGui2D::StartVolume(), 1.0f) << "without unit sounds, the full volume";
  // Must outlive the unit sounds, which use the Lua state it provides.
  const nScript::VM vm;  // the unit sounds register their Lua functions
  auto units = std::make_unique<NSound::UnitSoundManager>();
  units->SetMasterVolume(0.25f);
  NSound::SoundGui2D gui("tone.wav");
  // The GUI sound took its 0.25 when it was constructed, so it keeps it after the manager is gone.
  units.reset();
  EXPECT_FLOAT_EQ(gui.GetVolume(), 0.25f);
  EXPECT_FLOAT_EQ(gui.GetSentLevel(), 1.0f);
  gui.Play(1, 0);
  const auto level = Listen();
  // Setting the volume to the value it already has still sends it: the level drops from 1.0 to
  // 0.25, which is the ratio measured below.
  gui.SetVolume(gui.GetVolume(), false);
  Listen();
  const auto lowered = Listen();
  EXPECT_NEAR(lowered.first / level.first, 0.25, 0.02);
  EXPECT_NEAR(lowered.first, lowered.second, 0.01);
}

TEST_F(Sound2DTest, PositionsLoopsStopAndResume) {
  NSound::Sound2D sound("tone.wav");
  EXPECT_EQ(sound.GetLength(), 1000);
  sound.Play(1, 500);
  EXPECT_TRUE(sound.IsStarted());
  EXPECT_NEAR(sound.GetPosition(), 500, 5);
  Render(RATE / 10);
  EXPECT_NEAR(sound.GetPosition(), 600, 10);
  // Stop keeps the place; Resume goes on from it.
  sound.Stop();
  EXPECT_FALSE(sound.IsPlaying());
  Render(RATE / 10);
  sound.Resume();
  EXPECT_TRUE(sound.IsPlaying());
  EXPECT_NEAR(sound.GetPosition(), 600, 10);
  // Played once, it ends by itself; loops 0 plays on past the end.
  Render(RATE / 2);
  // Resumed at 600 ms, the 1000 ms tone ends within the 500 ms rendered.
  EXPECT_FALSE(sound.IsPlaying());
  sound.Play(0, 900);
  Render(RATE / 5);
  EXPECT_TRUE(sound.IsPlaying());
  // 900 ms plus 200 ms rendered is 1100 ms, which wraps round to 100 ms.
  EXPECT_NEAR(sound.GetPosition(), 100, 10);

  NSound::Sound2D stereo("stereo8.wav");
  EXPECT_EQ(stereo.GetLength(), 1000);
}

TEST_F(Sound2DTest, NotLoadedSoundsRaiseOrStayQuietAsTheirClassSays) {
  const std::string notLoaded = "Error in sound module: You must load sound before use it";
  NSound::Sound2D sample("tone.wav");
  sample.Unload();
  sample.Play(0, 0);
  sample.Stop();
  sample.Resume();
  sample.SetVolume(0.5f, false);
  EXPECT_FALSE(sample.IsPlaying());
  EXPECT_EQ(sample.GetVolume(), 0.0f);
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(ErrorOf([&] { sample.SetPosition(10); }).rfind(notLoaded, 0), 0u);
  EXPECT_EQ(ErrorOf([&] { sample.GetLength(); }).rfind(notLoaded, 0), 0u);
  EXPECT_EQ(ErrorOf([&] { sample.RemoveFilter(); }).rfind(notLoaded, 0), 0u);
  sample.Load("tone.wav");
  EXPECT_EQ(sample.GetLength(), 1000);

  NSound::SimpleSound quick("tone.wav");
  EXPECT_FLOAT_EQ(quick.GetSentLevel(), 1.0f);
  quick.Unload();
  // One lambda per call, because the first exception would skip whatever followed it.
  const std::vector<std::function<void()>> raising = {
      [&] { quick.Play(1, 0); },       [&] { quick.Stop(); },         [&] { quick.Resume(); },
      [&] { quick.SetVolume(1, false); }, [&] { quick.GetVolume(); }, [&] { quick.IsPlaying(); },
      [&] { quick.GetPosition(); },    [&] { quick.GetLength(); }};
  for (const auto& f : raising) EXPECT_EQ(ErrorOf(f).rfind(notLoaded, 0), 0u);
  quick.Load("tone.wav");
  quick.Play(1, 0);
  EXPECT_TRUE(quick.IsPlaying());
  quick.Stop();  // halts: Resume starts again from the beginning
  quick.Resume();
  EXPECT_LT(quick.GetPosition(), 5);
}

TEST_F(Sound2DTest, FilesThatCannotBePlayedAreRefusedNamingTheFile) {
  for (const auto& [name, bytes] : BadFiles()) {
    const std::string text = ErrorOf([&] { NSound::Sound2D sound(name); });
    EXPECT_NE(text.find(name), std::string::npos) << text;
  }
  EXPECT_EQ(ErrorOf([] { NSound::Sound2D sound("missing.wav"); }).rfind("File not found :missing.wav", 0), 0u);
  // A constructor that raises must leave nothing on the live list.
  EXPECT_EQ(NSound::Sound::GetLiveCount(), 0u);
}

TEST_F(Sound2DTest, FileCursorReadsAndSeeksWithinTheImage) {
  NSound::SoundFiles file;
  EXPECT_FALSE(file.Open("missing.wav"));
  EXPECT_EQ(file.Seek(0, SEEK_SET), -1);
  ASSERT_TRUE(file.Open("other.wav"));
  const long size = static_cast<long>(NSound::SoundFiles::GetImage("other.wav")->size());
  // The failed open of missing.wav left no image behind.
  EXPECT_EQ(NSound::SoundFiles::GetImageCount(), 1u);
  char bytes[16] = {};
  EXPECT_EQ(file.Read(bytes, 4), 4u);
  EXPECT_EQ(std::string(bytes, 4), "RIFF");
  // The order matters, as each seek starts where the last one ended: 10, then 10 + 5 = 15, then 15
  // - 20 held at 0. Seeking past the end is held at the size, and an unknown origin gives -1.
  struct {
    long offset;
    int origin;
    long expected;
  } const seeks[] = {{10, SEEK_SET, 10},   {5, SEEK_CUR, 15},       {-20, SEEK_CUR, 0},
                     {-4, SEEK_END, size - 4}, {8, SEEK_END, size}, {-1, 99, -1}};
  for (const auto& s : seeks) EXPECT_EQ(file.Seek(s.offset, s.origin), s.expected);
  // A read larger than what is left returns only what is left; at the end, nothing.
  file.Seek(-4, SEEK_END);
  EXPECT_EQ(file.Read(bytes, sizeof(bytes)), 4u);
  EXPECT_EQ(file.Read(bytes, sizeof(bytes)), 0u);
  EXPECT_EQ(file.Tell(), size);
}

TEST_F(Sound2DTest, FiltersKeepTheirSoundsWithoutChangingTheOutput) {
  auto filter = std::make_unique<NSound::Filter>("Reverb");
  EXPECT_EQ(filter->GetProvider(), 0u);
  NSound::Sound2D sound("tone.wav");
  sound.SetFilter(filter.get());
  // Setting the same filter twice must not list the sound twice.
  sound.SetFilter(filter.get());
  EXPECT_EQ(filter->GetSounds().size(), 1u);
  EXPECT_EQ(sound.GetFilter(), filter.get());
  filter->SetPreference("Mix", 1);
  sound.Unload();  // leaves the filter
  EXPECT_TRUE(filter->GetSounds().empty());
  EXPECT_EQ(sound.GetFilter(), nullptr);
  sound.Load("tone.wav");
  {
    NSound::Sound2D other("tone.wav");
    other.SetFilter(filter.get());
  }
  EXPECT_TRUE(filter->GetSounds().empty());
  sound.SetFilter(filter.get());
  // Here the filter goes first, so it has to clear the pointer in the sound that outlives it.
  filter.reset();
  EXPECT_EQ(sound.GetFilter(), nullptr);
}

TEST(DXErrorTextTest, NamesTheStepTheCodeAndThePlace) {
  EXPECT_EQ(NSound::DXErrorText("mmioDescend", E_FAIL, "Wave.cpp", 42),
            "mmioDescendDX Error:E_FAIL\nDX Description:An undetermined error occurred\n"
            "\n---in file - 'Wave.cpp'\n---line = 42");
  EXPECT_NE(NSound::DXErrorText("x", E_INVALIDARG, "f", 1).find("E_INVALIDARG"), std::string::npos);
  // HRESULT is a signed 32-bit type and this code has the top bit set, hence the cast.
  EXPECT_NE(NSound::DXErrorText("x", static_cast<HRESULT>(0x800401F0u), "f", 1).find("CO_E_NOTINITIALIZED"),
            std::string::npos);
  EXPECT_STREQ(NSound::DXErrorDescription(12345), "Unknown");
}

}  // namespace
