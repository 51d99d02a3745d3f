#include "core/Config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "core/Console.h"
#include "tests/support/TempDir.h"

namespace {

template <class T>
T At(const std::string& bytes, std::size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { CSingleton<CConsole>::Instance()->m_sExeDir = m_Dir.Dir(); }
  void TearDown() override {
    KillSingleton<CConfig>();
    KillSingleton<CConsole>();
  }
  std::filesystem::path CfgPath() const { return m_Dir.Path() / "graphic.cfg"; }
  CConfig& Load() {
    CConfig* config = CSingleton<CConfig>::Instance();
    config->Load("game.cfg");
    return *config;
  }

  TempDir m_Dir;
};

}  // namespace

TEST_F(ConfigTest, RecordLayoutHasNoPadding) {
  ST_GRAPHIC_SETTINGS s;
  s.m_nWidth = 800;
  s.m_nHeight = 600;
  s.m_dwDepthFormat = 77;
  s.m_fMusicVolume = 0.25f;
  s.m_bShadowUnits = 1;
  s.m_fTreeDist[0] = 11.0f;
  s.m_fTreeDist[3] = 44.0f;
  s.m_dGamma = 1.5;
  const GraphicRecordBytes b = s.Encode();
  const std::string bytes(b.begin(), b.end());
  EXPECT_EQ(At<std::uint32_t>(bytes, 0), 800u);
  EXPECT_EQ(At<std::uint32_t>(bytes, 4), 600u);
  EXPECT_EQ(At<std::uint32_t>(bytes, 18), 77u);
  EXPECT_EQ(At<float>(bytes, 27), 0.25f);
  EXPECT_EQ(bytes[41], 1);
  EXPECT_EQ(At<float>(bytes, 42), 11.0f);
  EXPECT_EQ(At<float>(bytes, 54), 44.0f);
  EXPECT_EQ(At<double>(bytes, 58), 1.5);

  ST_GRAPHIC_SETTINGS back;
  ASSERT_TRUE(back.Decode(b));
  EXPECT_EQ(back.Encode(), b);
}

TEST_F(ConfigTest, MissingFileGetsProbedDefaults) {
  const CConfig& config = Load();
  const std::string bytes = ReadWholeFile(CfgPath());
  ASSERT_EQ(bytes.size(), GRAPHIC_CFG_SIZE);
  EXPECT_EQ(At<std::uint32_t>(bytes, 0), 1024u);
  EXPECT_EQ(At<std::uint32_t>(bytes, 4), 768u);
  EXPECT_EQ(At<double>(bytes, 58), 1.0);
  EXPECT_EQ(At<float>(bytes, 27), 0.6f);
  EXPECT_EQ(g_nScreenWidth, 1024);
  EXPECT_EQ(g_fScreenHeight, 768.0f);
  EXPECT_EQ(config.m_sExeDir, m_Dir.Dir());
  // Full screen by default: the window sits at the origin.
  EXPECT_EQ(config.m_nWindowX, 0);
  EXPECT_EQ(config.m_nWindowY, 0);
  EXPECT_TRUE(config.m_dwBackBufferFormat == 21 || config.m_dwBackBufferFormat == 22);
  EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "graphic.cfg.tmp"));
}

TEST_F(ConfigTest, StoredRecordIsReadBack) {
  ST_GRAPHIC_SETTINGS stored;
  stored.m_nWidth = 1280;
  stored.m_nHeight = 1024;
  stored.m_bFullScreen = 0;
  stored.m_fAmbientVolume = 0.5f;
  ASSERT_TRUE(stored.WriteFile(CfgPath().string()));
  const CConfig& config = Load();
  EXPECT_EQ(config.m_nWidth, 1280u);
  EXPECT_EQ(config.m_fAmbientVolume, 0.5f);
  EXPECT_EQ(g_nScreenHeight, 1024);
  EXPECT_EQ(ReadWholeFile(CfgPath()).size(), GRAPHIC_CFG_SIZE);
}

TEST_F(ConfigTest, DamagedFilesAreReplacedByDefaults) {
  const GraphicRecordBytes good = ST_GRAPHIC_SETTINGS{}.Encode();
  const std::string record(good.begin(), good.end());
  auto patched = [&record](std::size_t offset, const void* value, std::size_t size) {
    std::string bytes = record;
    std::memcpy(bytes.data() + offset, value, size);
    return bytes;
  };
  const std::uint32_t zero = 0;
  const std::uint32_t huge = 100000;
  const std::uint32_t badFormat = 99;
  const std::uint8_t two = 2;
  const float loud = 3.0f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const double badGamma = -1.0;
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"short", record.substr(0, 40)},
      {"long", record + "x"},
      {"zero width", patched(0, &zero, 4)},
      {"huge height", patched(4, &huge, 4)},
      {"unknown back buffer", patched(8, &badFormat, 4)},
      {"switch of 2", patched(16, &two, 1)},
      {"unknown depth format", patched(18, &badFormat, 4)},
      {"loud music", patched(27, &loud, 4)},
      {"tree distance NaN", patched(46, &nan, 4)},
      {"negative gamma", patched(58, &badGamma, 8)},
  };
  for (const auto& [what, bytes] : cases) {
    WriteBytes(CfgPath(), bytes);
    const CConfig& config = Load();
    EXPECT_EQ(config.m_nWidth, 1024u) << what;
    EXPECT_EQ(config.m_dGamma, 1.0) << what;
    EXPECT_TRUE(config.IsValid()) << what;
    EXPECT_EQ(ReadWholeFile(CfgPath()).size(), GRAPHIC_CFG_SIZE) << what;
    KillSingleton<CConfig>();
  }
}

TEST_F(ConfigTest, WindowPosition) {
  CConfig config;
  config.m_nWidth = 800;
  config.m_nHeight = 600;
  config.m_bFullScreen = 0;
  config.ComputeWindowPos(1280, 1024);
  EXPECT_EQ(config.m_nWindowX, 240);
  EXPECT_EQ(config.m_nWindowY, 212);
  config.m_nWidth = 1600;
  config.ComputeWindowPos(1280, 1024);
  EXPECT_EQ(config.m_nWindowX, -160);
  config.m_bFullScreen = 1;
  config.ComputeWindowPos(1280, 1024);
  EXPECT_EQ(config.m_nWindowX, 0);
  EXPECT_EQ(config.m_nWindowY, 0);
}

TEST_F(ConfigTest, ProbeWithoutAnAdapterChoosesSafeFormats) {
  CConfig config;
  config.ProbeDefaults(nullptr);
  EXPECT_EQ(config.m_dwBackBufferFormat, 22u);
  EXPECT_EQ(config.m_bDxtSupported, 0);
  EXPECT_EQ(config.m_dwDepthFormat, 75u);
  EXPECT_TRUE(config.IsValid());
}
