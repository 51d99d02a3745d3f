/*
 * Checks the graphic settings on their whole way from fields to a packed byte record, to
 * graphic.cfg and back. Tests that load a file put raw bytes into a temporary directory, let the
 * config singleton load them, then compare its fields or its re-encoded record, and often the file
 * on disk as well. The config is a singleton, so a loop has to kill it after each case or the next
 * load would start from the previous object. Where whole default records are compared, the test
 * probes the display adapter itself, so the expected bytes follow the machine it runs on.
 */
#include "core/Config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/Console.h"
#include "platform/D3D9.h"
#include "tests/support/TempDir.h"

namespace {

// Copies with memcpy because fields sit at unaligned offsets such as 18 and 27, where reading
// through a cast pointer would be undefined. The caller must keep offset + sizeof(T) within the
// string; nothing checks it here.
template <class T>
T At(const std::string& bytes, std::size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete before a following Load. Binary mode keeps bytes that look like line ends unchanged.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ConfigTest : public ::testing::Test {
 protected:
  // Has to come before any Load: the config takes over this directory, and graphic.cfg is read and
  // written there.
  void SetUp() override { CSingleton<CConsole>::Instance()->m_sExeDir = m_Dir.Dir(); }
  // Several loops have already killed the config when this runs, and some tests never create it,
  // so the call also happens with no instance left.
  void TearDown() override {
    KillSingleton<CConfig>();
    KillSingleton<CConsole>();
  }
  std::filesystem::path CfgPath() const { return m_Dir.Path() / "graphic.cfg"; }
  // Returns the singleton itself, so the reference dangles after KillSingleton<CConfig>. Calling
  // it again without a kill loads into the same object.
  CConfig& Load() {
    CConfig* config = CSingleton<CConfig>::Instance();
    config->Load("game.cfg");
    return *config;
  }

  // GoogleTest builds a new fixture for every test, so each one starts with its own directory. As
  // a member it outlives TearDown.
  TempDir m_Dir;
};

}  // namespace

// Pins the byte offsets of the stored record, so that reordering fields or letting the compiler
// pad them fails here instead of making existing files unreadable.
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
  // Four 4-byte fields and two 1-byte switches come first: 4 x 4 + 2 = 18. An aligned struct would
  // have put this field at 20.
  EXPECT_EQ(At<std::uint32_t>(bytes, 18), 77u);
  EXPECT_EQ(At<float>(bytes, 27), 0.25f);
  EXPECT_EQ(bytes[41], 1);
  EXPECT_EQ(At<float>(bytes, 42), 11.0f);
  EXPECT_EQ(At<float>(bytes, 54), 44.0f);
  // The four tree distances fill bytes 42 to 57, so the gamma starts at 42 + 4 x 4 = 58 and ends
  // the record at 66 bytes.
  EXPECT_EQ(At<double>(bytes, 58), 1.5);

  ST_GRAPHIC_SETTINGS back;
  ASSERT_TRUE(back.Decode(b));
  // Comparing the encoded bytes also covers the fields this test never set, without naming them
  // one by one.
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
  // Loading also publishes the screen size in globals, as an integer and as a float, and both have
  // to follow the record.
  EXPECT_EQ(g_nScreenWidth, 1024);
  EXPECT_EQ(g_fScreenHeight, 768.0f);
  EXPECT_EQ(config.m_sExeDir, m_Dir.Dir());
  // Full screen by default: the window sits at the origin.
  EXPECT_EQ(config.m_nWindowX, 0);
  EXPECT_EQ(config.m_nWindowY, 0);
  // Which of the two is chosen depends on the adapter of the machine, so either passes.
  EXPECT_TRUE(config.m_dwBackBufferFormat == 21 || config.m_dwBackBufferFormat == 22);
  // A successful save must not leave its temporary file behind.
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
  // Works on a copy, so the cases stay independent of each other. Overwriting keeps the length,
  // which means these cases test the value checks and not the size check.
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
  // NaN compares false with everything, so a check written as "below the minimum or above the
  // maximum" would let it through.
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
    // Ends the life of config too; the next case must load into a new object, or values left from
    // this one could hide a failure.
    KillSingleton<CConfig>();
  }
}

namespace {

// A player's record: every field holds a value in range that differs from the table's
// default, so a field that was wrongly reset shows.
GraphicRecordBytes PlayerRecord() {
  ST_GRAPHIC_SETTINGS s;
  s.m_nWidth = 1280;
  s.m_nHeight = 1024;
  s.m_dwBackBufferFormat = 22;
  s.m_nTexQuality = 2;
  s.m_bFullScreen = 0;
  s.m_bDxtSupported = 0;
  s.m_dwDepthFormat = 80;
  s.m_bNonSquareTextures = 0;
  s.m_bTweening = 0;
  s.m_bGrass = 0;
  s.m_bShadow = 0;
  s.m_bReflection = 0;
  s.m_fMusicVolume = 0.25f;
  s.m_fUnitSoundVolume = 0.5f;
  s.m_fAmbientVolume = 0.75f;
  s.m_bGrid = 1;
  s.m_bAutoCamera = 0;
  s.m_bShadowUnits = 1;
  // The distances are deliberately not in rising order (250 follows 1500): each is checked against
  // its own range and not against its neighbours.
  s.m_fTreeDist[0] = 150.0f;
  s.m_fTreeDist[1] = 350.0f;
  s.m_fTreeDist[2] = 1500.0f;
  s.m_fTreeDist[3] = 250.0f;
  s.m_dGamma = 1.7;
  return s.Encode();
}

// One field of a record overwritten with a raw value.
struct Patch {
  // The field names the bit expected in the mask, while the offset says where the bytes go.
  // Nothing ties the two together, so each case must give a matching pair.
  E_GRAPHIC_FIELD field;
  std::size_t offset;
  std::string bytes;
};

// Callers spell out T because it decides how many bytes are overwritten: a plain 2 would deduce
// int and run over the three switches after a 1-byte one.
template <class T>
Patch Put(E_GRAPHIC_FIELD field, std::size_t offset, T value) {
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return Patch{field, offset, bytes};
}

// The gamma after a number of presses of the gamma keys from the default 1.0 (each moves
// it by 0.1, rounding as it goes).
double SteppedGamma(int presses) {
  // Adds step by step instead of multiplying, to keep the rounding error of real key presses. Ten
  // steps down from 1.0 leave about 1.4e-16 and not 0, a positive value that must still be
  // refused.
  double gamma = 1.0;
  for (int i = 0; i < std::abs(presses); ++i) gamma += presses > 0 ? 0.1 : -0.1;
  return gamma;
}

std::string Bytes(const GraphicRecordBytes& record) { return std::string(record.begin(), record.end()); }

}  // namespace

TEST_F(ConfigTest, FieldsOutOfRangeFallBackAloneAndScreenSidesAsAPair) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* what;
    std::vector<Patch> patches;
  } cases[] = {
      {"zero width", {Put<std::uint32_t>(GF_WIDTH, 0, 0)}},
      {"width below 320", {Put<std::uint32_t>(GF_WIDTH, 0, 319)}},
      {"huge height", {Put<std::uint32_t>(GF_HEIGHT, 4, 100000)}},
      {"320 x 240", {Put<std::uint32_t>(GF_WIDTH, 0, 320), Put<std::uint32_t>(GF_HEIGHT, 4, 240)}},
      {"400 x 100000", {Put<std::uint32_t>(GF_WIDTH, 0, 400), Put<std::uint32_t>(GF_HEIGHT, 4, 100000)}},
      {"unknown back buffer", {Put<std::uint32_t>(GF_BACK_BUFFER_FORMAT, 8, 99)}},
      {"negative texture quality", {Put<std::int32_t>(GF_TEX_QUALITY, 12, -1)}},
      {"full screen 2", {Put<std::uint8_t>(GF_FULL_SCREEN, 16, 2)}},
      {"DXT 255", {Put<std::uint8_t>(GF_DXT_SUPPORTED, 17, 255)}},
      {"colour format as depth", {Put<std::uint32_t>(GF_DEPTH_FORMAT, 18, 21)}},
      {"non-square 2", {Put<std::uint8_t>(GF_NON_SQUARE_TEXTURES, 22, 2)}},
      {"tweening 2", {Put<std::uint8_t>(GF_TWEENING, 23, 2)}},
      {"grass 2", {Put<std::uint8_t>(GF_GRASS, 24, 2)}},
      {"shadow 3", {Put<std::uint8_t>(GF_SHADOW, 25, 3)}},
      {"reflection 255", {Put<std::uint8_t>(GF_REFLECTION, 26, 255)}},
      {"loud music", {Put<float>(GF_MUSIC_VOLUME, 27, 1.5f)}},
      {"music NaN", {Put<float>(GF_MUSIC_VOLUME, 27, nan)}},
      {"negative unit sounds", {Put<float>(GF_UNIT_SOUND_VOLUME, 31, -0.1f)}},
      {"infinite ambience", {Put<float>(GF_AMBIENT_VOLUME, 35, inf)}},
      {"grid 2", {Put<std::uint8_t>(GF_GRID, 39, 2)}},
      {"auto camera 2", {Put<std::uint8_t>(GF_AUTO_CAMERA, 40, 2)}},
      {"unit shadows 9", {Put<std::uint8_t>(GF_SHADOW_UNITS, 41, 9)}},
      {"tree distance 1 NaN", {Put<float>(GF_TREE_DIST_0, 42, nan)}},
      {"tree distance 2 -inf", {Put<float>(GF_TREE_DIST_1, 46, -inf)}},
      {"tree distance 3 negative", {Put<float>(GF_TREE_DIST_2, 50, -1.0f)}},
      {"tree distance 4 inf", {Put<float>(GF_TREE_DIST_3, 54, inf)}},
      // The gamma keys step the exponent by 0.1 without a bound.
      {"gamma stepped below 0", {Put<double>(GF_GAMMA, 58, SteppedGamma(-12))}},
      {"gamma stepped to 0", {Put<double>(GF_GAMMA, 58, SteppedGamma(-10))}},
      {"gamma stepped past 3", {Put<double>(GF_GAMMA, 58, 3.5)}},
      {"gamma NaN", {Put<double>(GF_GAMMA, 58, std::numeric_limits<double>::quiet_NaN())}},
      {"gamma inf", {Put<double>(GF_GAMMA, 58, std::numeric_limits<double>::infinity())}},
      {"several at once",
       {Put<std::uint32_t>(GF_WIDTH, 0, 0), Put<std::uint32_t>(GF_DEPTH_FORMAT, 18, 99),
        Put<float>(GF_MUSIC_VOLUME, 27, nan), Put<float>(GF_TREE_DIST_3, 54, -5.0f), Put<double>(GF_GAMMA, 58, -0.3)}},
  };
  // What a missing file gets, the adapter's answers included.
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  // Probes with the same adapter as Load will, so the expected defaults match on any machine.
  // Direct3DCreate9 may return null, which ProbeDefaults accepts.
  CConfig probed;
  probed.ProbeDefaults(d3d);
  if (d3d != nullptr) d3d->Release();
  const std::string defaults = Bytes(probed.Encode());
  const std::string player = Bytes(PlayerRecord());

  // Builds two records from the player's: one with the bad bytes, one with the defaults in just
  // those places. For "loud music" bytes 27 to 30 go from 1.5 to the default 0.6, while 1280 x
  // 1024 and the rest must survive.
  for (const auto& [what, patches] : cases) {
    std::string hostile = player;
    std::string expected = player;
    GraphicFieldMask fields = 0;
    for (const Patch& patch : patches) {
      hostile.replace(patch.offset, patch.bytes.size(), patch.bytes);
      expected.replace(patch.offset, patch.bytes.size(), defaults.substr(patch.offset, patch.bytes.size()));
      fields |= GraphicFieldBit(patch.field);
    }
    // The screen sides fall back as a pair: a refused side takes the other one with it.
    if ((fields & (GraphicFieldBit(GF_WIDTH) | GraphicFieldBit(GF_HEIGHT))) != 0) {
      fields |= GraphicFieldBit(GF_WIDTH) | GraphicFieldBit(GF_HEIGHT);
      // Both sides lie in bytes 0 to 7. With "huge height" the width of 1280 was valid, yet 1024 x
      // 768 is expected.
      expected.replace(0, 8, defaults.substr(0, 8));
    }
    GraphicRecordBytes record{};
    std::memcpy(record.data(), hostile.data(), record.size());
    ST_GRAPHIC_SETTINGS decoded;
    // Decode reports failure but still fills the fields, which is what lets OutOfRangeFields name
    // the bad ones afterwards.
    EXPECT_FALSE(decoded.Decode(record)) << what;
    // Tests for equality, so a good field reported as bad fails just as a missed one does.
    EXPECT_EQ(decoded.OutOfRangeFields(), fields) << what;

    WriteBytes(CfgPath(), hostile);
    const CConfig& config = Load();
    EXPECT_EQ(Bytes(config.Encode()), expected) << what;
    EXPECT_EQ(ReadWholeFile(CfgPath()), expected) << what << ": the repaired record is written back";
    KillSingleton<CConfig>();
  }

  // A file of another size, or none, still gets the whole default record.
  for (const std::string& bytes : {player.substr(0, 65), player + '\0', std::string()}) {
    // The sizes are 65, 67 and 0 bytes. The first two still begin with a valid 1280 x 1024, which
    // must not be salvaged.
    WriteBytes(CfgPath(), bytes);
    EXPECT_EQ(Bytes(Load().Encode()), defaults) << bytes.size() << " bytes";
    EXPECT_EQ(ReadWholeFile(CfgPath()), defaults) << bytes.size() << " bytes";
    KillSingleton<CConfig>();
  }
  // The last Load wrote a default file, so it has to go before the missing case can be tested.
  std::filesystem::remove(CfgPath());
  EXPECT_EQ(Bytes(Load().Encode()), defaults) << "missing";
}

// Each limit is put into an otherwise valid record, which must come back byte for byte in memory
// and on disk. The gamma's upper limit needs some slack, since twenty rounded steps end just above
// 3 and still count as 3.
TEST_F(ConfigTest, ValuesAtTheEdgesOfTheirRangesAreKept) {
  const struct {
    const char* what;
    Patch patch;
  } cases[] = {
      {"smallest screen", Put<std::uint32_t>(GF_WIDTH, 0, 320)},
      {"largest screen", Put<std::uint32_t>(GF_HEIGHT, 4, 16384)},
      {"most texture quality", Put<std::uint32_t>(GF_TEX_QUALITY, 12, 15)},
      {"silent music", Put<float>(GF_MUSIC_VOLUME, 27, 0.0f)},
      {"full unit sounds", Put<float>(GF_UNIT_SOUND_VOLUME, 31, 1.0f)},
      {"tree distance 0", Put<float>(GF_TREE_DIST_2, 50, 0.0f)},
      {"gamma one step", Put<double>(GF_GAMMA, 58, 0.1)},
      {"gamma 3", Put<double>(GF_GAMMA, 58, 3.0)},
      {"gamma stepped up to 3", Put<double>(GF_GAMMA, 58, SteppedGamma(20))},  // a little above 3
  };
  for (const auto& [what, patch] : cases) {
    std::string record = Bytes(PlayerRecord());
    record.replace(patch.offset, patch.bytes.size(), patch.bytes);
    WriteBytes(CfgPath(), record);
    EXPECT_EQ(Bytes(Load().Encode()), record) << what;
    EXPECT_EQ(ReadWholeFile(CfgPath()), record) << what;
    KillSingleton<CConfig>();
  }
}

// Something other than a regular file under the settings' name or their temporary's: a
// link, a pipe or a directory. The settings are never read from one, nothing is written
// through one, and none of them stalls the start.
TEST_F(ConfigTest, OnlyRegularFilesAreReadAndNothingIsWrittenThroughOthers) {
  enum E_KIND { LINK, PIPE, DIRECTORY };
  const struct {
    const char* what;
    const char* name;
    E_KIND kind;
    bool written;  // the defaults end up in a regular "graphic.cfg"
  } cases[] = {
      {"settings as a link", "graphic.cfg", LINK, true},  // the link itself is replaced
      {"settings as a pipe", "graphic.cfg", PIPE, true},
      {"settings as a directory", "graphic.cfg", DIRECTORY, false},  // left alone
      {"temporary as a link", "graphic.cfg.tmp", LINK, true},
      {"temporary as a pipe", "graphic.cfg.tmp", PIPE, true},
      {"temporary as a directory", "graphic.cfg.tmp", DIRECTORY, false},  // no place to write
  };
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  CConfig probed;
  probed.ProbeDefaults(d3d);
  if (d3d != nullptr) d3d->Release();
  const std::string defaults = Bytes(probed.Encode());
  const std::string player = Bytes(PlayerRecord());

  for (const auto& [what, name, kind, written] : cases) {
    // Every case gets its own directory in place of the fixture's, so CfgPath() does not apply in
    // this loop. The config is killed before the directory goes away.
    TempDir dir;
    CSingleton<CConsole>::Instance()->m_sExeDir = dir.Dir();
    const std::filesystem::path settings = dir.Path() / "graphic.cfg";
    const std::filesystem::path temporary = dir.Path() / "graphic.cfg.tmp";
    const std::filesystem::path odd = dir.Path() / name;
    // A link leads to a player's record elsewhere: it must be neither read nor overwritten.
    const std::filesystem::path target = dir.Path() / "elsewhere.cfg";
    // Written for every kind, though only a link leads to it, so the check on the target below
    // needs no special case.
    WriteBytes(target, player);
    switch (kind) {
      case LINK:
        std::filesystem::create_symlink(target, odd);
        break;
      case PIPE:
        // Nobody opens the other end, so an ordinary blocking open of this pipe for reading would
        // wait forever.
        ASSERT_EQ(mkfifo(odd.c_str(), 0600), 0) << what;
        break;
      case DIRECTORY:
        std::filesystem::create_directory(odd);
        break;
    }

    const CConfig& config = Load();  // returns: no pipe is waited on
    EXPECT_EQ(Bytes(config.Encode()), defaults) << what;
    EXPECT_EQ(ReadWholeFile(target), player) << what << ": nothing written through the link";
    if (written) {
      // symlink_status does not follow links, so a link to a regular file would fail here: the
      // link itself must have been replaced.
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(settings))) << what;
      EXPECT_EQ(ReadWholeFile(settings), defaults) << what;
    }
    if (kind == DIRECTORY) {
      EXPECT_TRUE(std::filesystem::is_directory(odd)) << what << ": a directory is left alone";
    }
    // The temporary name must be free afterwards, even when the settings are a directory and the
    // save cannot finish. The one exception is when the temporary is itself the directory that was
    // left alone.
    if (odd != temporary || kind != DIRECTORY) {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary))) << what;
    }
    KillSingleton<CConfig>();
  }
}

TEST_F(ConfigTest, WindowPosition) {
  CConfig config;
  config.m_nWidth = 800;
  config.m_nHeight = 600;
  config.m_bFullScreen = 0;
  config.ComputeWindowPos(1280, 1024);
  // Centred on the desktop: (1280 - 800) / 2 = 240 across and (1024 - 600) / 2 = 212 down.
  EXPECT_EQ(config.m_nWindowX, 240);
  EXPECT_EQ(config.m_nWindowY, 212);
  config.m_nWidth = 1600;
  config.ComputeWindowPos(1280, 1024);
  // A window wider than the desktop hangs over both sides equally: (1280 - 1600) / 2 = -160. The
  // width is unsigned, so the subtraction has to be done in signed arithmetic or it would wrap.
  EXPECT_EQ(config.m_nWindowX, -160);
  config.m_bFullScreen = 1;
  config.ComputeWindowPos(1280, 1024);
  EXPECT_EQ(config.m_nWindowX, 0);
  EXPECT_EQ(config.m_nWindowY, 0);
}

// A null adapter leaves nothing to ask, so the choices are fixed and can be compared exactly,
// unlike the back buffer format of a real probe.
TEST_F(ConfigTest, ProbeWithoutAnAdapterChoosesSafeFormats) {
  CConfig config;
  config.ProbeDefaults(nullptr);
  EXPECT_EQ(config.m_dwBackBufferFormat, 22u);
  EXPECT_EQ(config.m_bDxtSupported, 0);
  EXPECT_EQ(config.m_dwDepthFormat, 75u);
  // The fallback values must pass the config's own range check, or a record saved on such a
  // machine would be refused at the next start.
  EXPECT_TRUE(config.IsValid());
}
