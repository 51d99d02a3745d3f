// The ambient sound manager on the loopback device: zone weights over a generated colour
// map, as set and as heard; random emitters; the volume; and refused descriptions.
#include "sound/AmbientSoundManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/FileSystemArchive.h"
#include "core/Input.h"
#include "platform/CRuntime.h"
#include "platform/DIKeyCodes.h"
#include "script/ConsoleOutput.h"
#include "script/LuaLayer.h"
#include "script/VM.h"
#include "tests/sound/SoundFixture.h"

using NSound::AmbientSoundManager;

namespace {

constexpr int kSide = 20;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kRed = 0xFFFF0000u;

// The zone map: columns 0-9 green, 10-17 blue, 18-19 red (a colour of no zone).
std::uint32_t MapColour(int column) { return column < 10 ? kGreen : column < 18 ? kBlue : kRed; }

void PutLE(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A 24-bit bottom-up BMP of the zone map.
std::string ZoneMapBmp() {
  const std::uint32_t imageSize = kSide * kSide * 3;  // rows of 60 bytes need no padding
  std::string bmp = "BM";
  PutLE(bmp, 54 + imageSize, 4);
  PutLE(bmp, 0, 4);
  PutLE(bmp, 54, 4);
  for (std::uint32_t v : {40u, std::uint32_t(kSide), std::uint32_t(kSide)}) PutLE(bmp, v, 4);
  PutLE(bmp, 1, 2);
  PutLE(bmp, 24, 2);
  for (std::uint32_t v : {0u, imageSize, 2835u, 2835u, 0u, 0u}) PutLE(bmp, v, 4);
  for (int row = 0; row < kSide; ++row)
    for (int column = 0; column < kSide; ++column) PutLE(bmp, MapColour(column) & 0xFFFFFF, 3);
  return bmp;
}

// The share of a colour in the circle of radius r around a cell, counted the way the zones
// are weighed: i and j from -r to r - 1, inside i*i + j*j <= r*r, clamped to the map. Every
// row of the map is alike, so only the column matters.
double Share(std::uint32_t colour, int column, int r) {
  double total = 0.0;
  double hits = 0.0;
  for (int i = -r; i < r; ++i)
    for (int j = -r; j < r; ++j) {
      if (i * i + j * j > r * r) continue;
      total += 1.0;
      if (MapColour(std::clamp(column + j, 0, kSide - 1)) == colour) hits += 1.0;
    }
  return hits / total;
}

// World 200 x 200 over the 20 x 20 map: 10 units a pixel, so 30 units are 3 pixels.
const char* const kConfig =
    "AmbientSound = { ColorMapFileName = 'zones.bmp', CheckedZoneRadius = 30, Zones = {\n"
    "  { MainSound = 'meadow.wav', Color = 'FF00FF00',\n"
    "    RandomSounds = { { FileName = 'chirp.wav', MaxRandomEmitRange = 1, RandomEmitKeyValue = 0 },\n"
    "                     { FileName = 'owl.wav', MaxRandomEmitRange = 5, RandomEmitKeyValue = 7 } } },\n"
    "  { MainSound = 'lake.wav', Color = 'ff0000ff',\n"
    "    RandomSounds = { { FileName = 'splash.wav', MaxRandomEmitRange = 1, RandomEmitKeyValue = 0 } } },\n"
    "  'not a zone',\n"
    "} }\n";

class AmbientSoundManagerTest : public CSoundFixture {
 protected:
  void SetUp() override {
    CSoundFixture::SetUp();
    m_pVM = std::make_unique<nScript::VM>();
    g_pfnConsoleOutput = [](const char* text) { std::fputs(text, stderr); };  // a panic shows why
    CSingleton<lua::CLua>::Instance();
    // 441 Hz and 882 Hz: whole periods in 1000 frames, so their mix adds as powers.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"testzones.lua", kConfig},
        // The shipped description and colour map, with stand-ins for the generated sounds.
        {"continent0ambientsoundcfg.lua", Shipped("Continent0AmbientSoundCfg.lua")},
        {"sound/continent0zones.bmp", Shipped("sound/Continent0Zones.bmp")},
        {"ambientwind.wav", MakeWave(2, RATE, 16, RATE / 10, 441.0)},
        {"ambientwater.wav", MakeWave(2, RATE, 16, RATE / 10, 882.0)},
        {"birdchirp.wav", MakeWave(1, RATE, 16, RATE / 10, 2000.0)},
        {"nocolour.lua", "AmbientSound = { ColorMapFileName = 'zones.bmp', CheckedZoneRadius = 30,"
                         " Zones = { { MainSound = 'lake.wav', Color = 'zz' } } }"},
        {"hugeradius.lua", "AmbientSound = { ColorMapFileName = 'zones.bmp', CheckedZoneRadius = 1e30,"
                           " Zones = { { MainSound = 'lake.wav', Color = 'FF0000FF' } } }"},
        {"nozones.lua", "AmbientSound = { ColorMapFileName = 'zones.bmp', CheckedZoneRadius = 30, Zones = { 1, 'x' } }"},
        {"nomap.lua", "AmbientSound = { CheckedZoneRadius = 30, Zones = { } }"},
        {"badmap.lua", "AmbientSound = { ColorMapFileName = 'gone.bmp', CheckedZoneRadius = 30, Zones = { } }"},
        {"zones.bmp", ZoneMapBmp()},
        {"meadow.wav", MakeWave(2, RATE, 16, RATE, 441.0)},
        {"lake.wav", MakeWave(2, RATE, 16, RATE, 882.0)},
        // The emitters are silent, so that they do not disturb the measured zone levels.
        {"chirp.wav", MakeWave(2, RATE, 16, RATE / 2, 2000.0, 0.0)},
        {"owl.wav", MakeWave(2, RATE, 16, RATE / 2, 300.0, 0.0)},
        {"splash.wav", MakeWave(2, RATE, 16, RATE / 2, 1500.0, 0.0)},
    };
    CArchiveFixture archive;
    for (const auto& [name, bytes] : files) archive.Add(name, bytes);
    m_Env.WriteArchive(0, archive.Build());
    m_Env.Mount();
    new fs::FileSystemArchive;  // the scripts' reader, deleted by the file system set-up
    m_pAmbient = std::make_unique<AmbientSoundManager>();
  }
  void TearDown() override {
    m_pAmbient.reset();
    KillSingleton<lua::CLua>();
    m_pVM.reset();
    g_pfnConsoleOutput = ConsoleOutputNothing;
    CSoundFixture::TearDown();
  }

  void Load() const { m_pAmbient->Load(D3DXVECTOR2(200.0f, 200.0f), "TestZones"); }
  static std::string Shipped(const std::string& name) {
    return ReadWholeFile(std::string(CORVANEX_SOURCE_DIR) + "/content/" + name);
  }
  const AmbientSoundManager::Zone& Zone(std::uint32_t colour) const { return m_pAmbient->GetZones().at(colour); }

  std::unique_ptr<nScript::VM> m_pVM;
  std::unique_ptr<AmbientSoundManager> m_pAmbient;
};

}  // namespace

TEST_F(AmbientSoundManagerTest, ZoneWeightsFollowTheColourMapAsHeard) {
  Load();
  ASSERT_EQ(m_pAmbient->GetRadius(), 3u);
  ASSERT_EQ(m_pAmbient->GetZones().size(), 2u);
  EXPECT_TRUE(Zone(kGreen).mainSound->IsPlaying());  // every main sound starts, silent

  struct Case {
    D3DXVECTOR3 point;
    int column;
    int row;
  };
  // Inside the meadow, on the border, beside the no-zone strip, far outside the map.
  for (const Case& c : {Case{{-60, 0, 0}, 4, 10}, Case{{0, 7, 5}, 10, 9}, Case{{75, 0, -95}, 17, 19},
                        Case{{-5000, 0, 9999}, 0, 0}}) {
    m_pAmbient->UpdateInPoint(c.point);
    int column = -1;
    int row = -1;
    m_pAmbient->WorldToMapCell(c.point, column, row);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(row, c.row);
    const double green = Share(kGreen, c.column, 3);
    const double blue = Share(kBlue, c.column, 3);
    EXPECT_NEAR(Zone(kGreen).mainSound->GetVolume(), green, 1e-6) << c.column;
    EXPECT_NEAR(Zone(kBlue).mainSound->GetVolume(), blue, 1e-6) << c.column;
    EXPECT_EQ(Zone(kGreen).mainSound->IsPlaying(), green > 0.0);
    EXPECT_EQ(Zone(kBlue).mainSound->IsPlaying(), blue > 0.0);
    EXPECT_EQ(Zone(kBlue).active, blue > 0.0);

    const auto mix = Render(4000);
    const double full = 0.5 / std::sqrt(2.0);  // a sine at half scale
    EXPECT_NEAR(Rms(mix, 0, 3000, 1000), full * std::sqrt(green * green + blue * blue), 0.01) << c.column;
  }
  // The border case really mixes both, and the no-zone strip leaves the sum short of 1.
  EXPECT_GT(Share(kGreen, 10, 3) * Share(kBlue, 10, 3), 0.0);
  EXPECT_LT(Share(kBlue, 17, 3), 1.0);
}

TEST_F(AmbientSoundManagerTest, ShippedDescriptionPutsTheLakeWhereTheMapHasIt) {
  m_pAmbient->Load(D3DXVECTOR2(1000.0f, 1000.0f), "Continent0AmbientSoundCfg");
  ASSERT_EQ(m_pAmbient->GetZones().size(), 2u);
  m_pAmbient->UpdateInPoint({195, 0, 180});  // the lake's centre pixel (44, 20) of 64 x 64
  EXPECT_FLOAT_EQ(Zone(kBlue).mainSound->GetVolume(), 1.0f);
  EXPECT_FALSE(Zone(kGreen).mainSound->IsPlaying());
  m_pAmbient->UpdateInPoint({-400, 0, -400});  // meadow
  EXPECT_FLOAT_EQ(Zone(kGreen).mainSound->GetVolume(), 1.0f);
}

TEST_F(AmbientSoundManagerTest, WeightsChangeOnlyWhenTheCellChanges) {
  Load();
  m_pAmbient->UpdateInPoint({-60, 0, 0});
  ASSERT_TRUE(Zone(kGreen).mainSound->IsPlaying());
  Zone(kGreen).mainSound->Stop();
  m_pAmbient->UpdateInPoint({-58, 3, -4});  // the same cell: nothing is weighed again
  EXPECT_FALSE(Zone(kGreen).mainSound->IsPlaying());
  m_pAmbient->UpdateInPoint({-50, 0, 0});
  EXPECT_TRUE(Zone(kGreen).mainSound->IsPlaying());
}

TEST_F(AmbientSoundManagerTest, EmittersFireOnlyInActiveZonesWithAReachableKey) {
  Load();
  CrtSrand(7);
  m_pAmbient->UpdateInPoint({-60, 0, 0});  // zones become active after this update's roll
  const AmbientSoundManager::Zone& meadow = Zone(kGreen);
  EXPECT_FALSE(meadow.emitters[0].sound->IsPlaying());
  m_pAmbient->UpdateInPoint({-60, 0, 0});
  EXPECT_TRUE(meadow.emitters[0].sound->IsPlaying());   // range 1, key 0: every roll hits
  EXPECT_FLOAT_EQ(meadow.emitters[0].sound->GetVolume(), 1.0f);
  for (int i = 0; i < 200; ++i) m_pAmbient->UpdateInPoint({-60, 0, 0});
  EXPECT_FALSE(meadow.emitters[1].sound->IsPlaying());  // key 7 beyond range 5
  EXPECT_FALSE(Zone(kBlue).emitters[0].sound->IsPlaying());  // the lake is not heard here
}

TEST_F(AmbientSoundManagerTest, VolumeFromLuaAndKeysScalesEveryZone) {
  Load();
  CSingleton<CConfig>::Instance();
  m_pVM->DoString("AmbientSoundManager:UpdateSoundInPoint(-60, 0, 0) AmbientSoundManager:SetVolume(0.5)");
  EXPECT_FLOAT_EQ(Zone(kGreen).mainSound->GetSentLevel(), 0.5f);
  EXPECT_FLOAT_EQ(CSingleton<CConfig>::m_instance->m_fAmbientVolume, 0.5f);
  m_pVM->DoString("assert(AmbientSoundManager:GetVolume() == 0.5)");

  auto input = std::make_unique<CInput>();
  CSingleton<CInput>::m_instance = input.get();
  input->m_KeyState[DIK_NUMPAD4] = 0x80;
  for (int i = 0; i < 12; ++i) m_pAmbient->UpdateInPoint({-60, 0, 0});
  EXPECT_FLOAT_EQ(m_pAmbient->GetMasterVolume(), 0.0f);  // clamped
  input->m_KeyState[DIK_NUMPAD4] = 0;
  input->m_KeyState[DIK_NUMPAD6] = 0x80;
  m_pAmbient->UpdateInPoint({-60, 0, 0});
  EXPECT_NEAR(m_pAmbient->GetMasterVolume(), 0.05f, 1e-6);
  CSingleton<CInput>::m_instance = nullptr;
  input.reset();
  KillSingleton<CConfig>();
}

TEST_F(AmbientSoundManagerTest, RadiusIsBoundedAndAZeroRadiusSilencesEveryZone) {
  struct Case {
    const char* script;
    D3DXVECTOR2 world;
    unsigned radius;
  };
  for (const Case& c : {Case{"HugeRadius", {200, 200}, AmbientSoundManager::MAX_RADIUS},
                        Case{"HugeRadius", {0, 0}, 0u}, Case{"TestZones", {1e9f, 1e9f}, 0u}}) {
    m_pAmbient->Load(c.world, c.script);
    EXPECT_EQ(m_pAmbient->GetRadius(), c.radius) << c.script;
    m_pAmbient->UpdateInPoint({0, 0, 0});
    const float lake = m_pAmbient->GetZones().at(kBlue).mainSound->GetVolume();
    EXPECT_FALSE(std::isnan(lake)) << c.script;
    if (c.radius == 0) {
      EXPECT_FALSE(m_pAmbient->GetZones().at(kBlue).mainSound->IsPlaying()) << c.script;
    }
  }
}

TEST_F(AmbientSoundManagerTest, BadDescriptionsAreRefused) {
  struct Case {
    const char* script;
    const char* message;
  };
  for (const Case& c : {Case{"NoColour", "Error color value"}, Case{"NoZones", "No sound zones found in file NoZones"},
                        Case{"NoMap", "ColorMapFileName"}, Case{"BadMap", "gone.bmp"}}) {
    std::string text;
    // A missing file is first reported to the game's missing-file filter, which goes on.
    RecordMissingFiles([&] { text = GameExceptionText([&] { m_pAmbient->Load(D3DXVECTOR2(200.0f, 200.0f), c.script); }); });
    EXPECT_NE(text.find(c.message), std::string::npos) << c.script << ": " << text;
  }
}
