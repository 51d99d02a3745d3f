// The world map's textures that are drawn smaller than their size (the continent's ground
// layers, the node grasses' blades, the tufts' colours, the trees) load with their whole mip
// chain, and a fixed view of the map drawn with them keeps the colours of its near part
// against the same view drawn with one level of each, the one the game starts the chain at
// (the textures as they were before they had levels); farther away the picture may change
// (fewer shimmering blades).
//
// The view: the world map's start, the hero standing, the cursor parked in the middle of the
// screen so that nothing turns the camera, drawn in two games after the same turns: one with
// the textures' files replaced by that one level, one with the files as the build makes
// them, and once more in a third game with the files as made. The games run on one seed of
// the random seed setting, so that their random draws (the tufts around the hero, the
// standard's frame) are alike: the near part of the two games with the files as made is the
// same picture. The picture drawn a second time from the same update and the third game's
// tell which pixels change between two drawings anyway (fades that step with the clock as
// they are drawn); those are not compared.
// With CORVANEX_SCREENSHOT_DIR set, the pictures are kept there as PPM files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Config.h"
#include "engine/Engine.h"
#include "platform/RandomSeed.h"
#include "render/Camera.h"
#include "render/DdsHeader.h"
#include "render/TextureManager.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/PictureShares.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kMipViewWidth = 480;
constexpr int kMipViewHeight = 360;

struct ST_MIPPED_TEXTURE {
  const char* m_pName;    // as the content names it
  const char* m_pFolder;  // of the build where the content tools write it
  unsigned m_nLevels;     // of its full chain
};
// The largest levels are twice the size the textures are drawn at by default: the default
// texture quality drops one level.
const ST_MIPPED_TEXTURE kMippedTextures[] = {
    {"Continent1Grass.dds", "terrain-content", 10}, {"Continent1Rock.dds", "terrain-content", 10},
    {"Continent1Sand.dds", "terrain-content", 10},  {"Continent1Clouds.dds", "terrain-content", 10},
    {"NodeGrass1.dds", "generated-content", 8},     {"NodeGrass2.dds", "generated-content", 8},
    {"Grass1Tuft.dds", "generated-content", 4},     {"Grass2Tuft.dds", "generated-content", 4},
    {"TreeFirBark.dds", "generated-content", 8},    {"TreeBirchBark.dds", "generated-content", 8},
    {"TreeNeedles.dds", "generated-content", 8},    {"TreeLeaves.dds", "generated-content", 8},
    {"TreeCut.dds", "generated-content", 8},
};

std::string MipLower(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The file with one level only, the level `level` of its chain: the header's size and level
// count those of that level, the other levels cut off.
std::string MipOneLevel(const std::string& file, const std::string& name, unsigned level) {
  CDdsHeader header;
  header.Parse(reinterpret_cast<const unsigned char*>(file.data()), file.size(), file.size(), name);
  std::size_t at = CDdsHeader::FILE_HEADER_BYTES;
  unsigned w = header.m_nWidth, h = header.m_nHeight;
  for (unsigned i = 0; i < level; ++i) {
    at += header.FileLevelBytes(w, h);
    w = CDdsHeader::Half(w);
    h = CDdsHeader::Half(h);
  }
  std::string out = file.substr(0, CDdsHeader::FILE_HEADER_BYTES) + file.substr(at, header.FileLevelBytes(w, h));
  const auto put = [&out](std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(12, h);
  put(16, w);
  put(28, 1);
  return out;
}

void KeepMipPicture(const std::vector<std::uint32_t>& picture, const char* name) {
  const char* dir = std::getenv("CORVANEX_SCREENSHOT_DIR");
  if (dir == nullptr) return;
  std::filesystem::create_directories(dir);
  std::ofstream out(std::filesystem::path(dir) / name, std::ios::binary);
  out << "P6\n" << kMipViewWidth << " " << kMipViewHeight << "\n255\n";
  for (std::uint32_t p : picture) out << static_cast<char>(p >> 16) << static_cast<char>(p >> 8) << static_cast<char>(p);
}

int MipChannel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// Of the rows [top, bottom) of the view, over the pixels where the drawings with the chains
// agree (drawn twice in one game and once in another): how much the region's average colour moved between the single levels and the
// chains (the largest move of a channel), the mean difference of a pixel's channel, and the
// share of pixels that differ clearly (by more than 30 over the three channels).
struct ST_MIP_REGION_CHANGE {
  double m_fColourShift = 0;
  double m_fMeanDifference = 0;
  double m_fChangedShare = 0;
  int m_nCompared = 0;
  int m_nGamesDiffer = 0;  // pixels the two games with the same files drew differently
};
ST_MIP_REGION_CHANGE MipRegionChange(const std::vector<std::uint32_t>& chains, const std::vector<std::uint32_t>& again,
                                     const std::vector<std::uint32_t>& otherGame,
                                     const std::vector<std::uint32_t>& single, int top, int bottom) {
  ST_MIP_REGION_CHANGE r;
  double sum = 0, shift[3] = {};
  int changed = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < kMipViewWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kMipViewWidth + x;
      r.m_nGamesDiffer += chains[i] != otherGame[i];
      if (chains[i] != again[i] || chains[i] != otherGame[i]) continue;
      int d = 0;
      for (int c = 0; c < 3; ++c) {
        const int delta = MipChannel(chains[i], 8 * c) - MipChannel(single[i], 8 * c);
        shift[c] += delta;
        d += std::abs(delta);
      }
      sum += d / 3.0;
      changed += d > 30;
      ++r.m_nCompared;
    }
  if (r.m_nCompared > 0) {
    for (double s : shift) r.m_fColourShift = std::max(r.m_fColourShift, std::fabs(s) / r.m_nCompared);
    r.m_fMeanDifference = sum / r.m_nCompared;
    r.m_fChangedShare = static_cast<double>(changed) / r.m_nCompared;
  }
  return r;
}

struct ST_MIP_START_VIEW {
  std::vector<std::uint32_t> m_Picture, m_Again;
  D3DXVECTOR3 m_vEye{0, 0, 0}, m_vRotation{0, 0, 0};
};

// The world map's start view in a game of its own (the default texture quality, 1), the
// cursor parked in the middle. With oneLevel, the textures' files are replaced by the one
// level the game starts their chains at. Every texture is checked to be in use with as many
// levels as it should have.
constexpr unsigned kMipDefaultQuality = 1;
constexpr unsigned kMipRandomSeed = 58;
ST_MIP_START_VIEW DrawMipStartView(bool oneLevel) {
  ST_ENGINE_RUN run = WorldRunHeroStanding();
  run.width = kMipViewWidth;
  run.height = kMipViewHeight;
  for (const ST_MIPPED_TEXTURE& m : kMippedTextures) {
    const std::string file = ReadWholeFile(std::filesystem::path(CORVANEX_BINARY_DIR) / m.m_pFolder / m.m_pName);
    EXPECT_FALSE(file.empty()) << m.m_pName << " is not made by the build";
    if (oneLevel && !file.empty())
      run.extraFiles[MipLower(m.m_pName)] = MipOneLevel(file, m.m_pName, kMipDefaultQuality);
  }
  ST_MIP_START_VIEW view;
  CEngineHarness game(run);
  // Every game draws the same: the tufts around the hero are placed by the game's random
  // numbers, which the game, run on a seed of the setting, draws from that seed alone.
  const ScopedEnv seed(RANDOM_SEED_VARIABLE, std::to_string(kMipRandomSeed));
  game.Start();
  EXPECT_EQ(CSingleton<CConfig>::Instance()->m_nTexQuality, kMipDefaultQuality);
  if (!game.RunUntilFadeEnds() || !game.MoveCursorTo(kMipViewWidth / 2, kMipViewHeight / 2) || !game.RunFrames(30)) {
    ADD_FAILURE() << "the world map did not start";
    return view;
  }
  CTextureManager* cache = CSingleton<CTextureManager>::Instance();
  for (const ST_MIPPED_TEXTURE& m : kMippedTextures) {
    const CTextureNode* node = cache->Find(MipLower(m.m_pName));  // the cache keeps names lower-cased
    if (node == nullptr || node->m_pTexture == nullptr) {
      ADD_FAILURE() << m.m_pName << " is not in use on the world map";
      continue;
    }
    EXPECT_EQ(node->m_pTexture->GetLevelCount(), oneLevel ? 1u : m.m_nLevels - kMipDefaultQuality) << m.m_pName;
  }
  const CCamera* camera = game.Engine()->m_pCamera;
  view.m_vEye = camera->m_vPosition;
  view.m_vRotation = camera->m_vRotation;
  view.m_Picture = game.BackBuffer();
  EXPECT_TRUE(game.DrawAgain());
  view.m_Again = game.BackBuffer();
  EXPECT_EQ(camera->m_vPosition, view.m_vEye) << "the camera moved";
  EXPECT_EQ(camera->m_vRotation, view.m_vRotation) << "the camera turned";
  return view;
}

}  // namespace

TEST(WorldMipLevels, TexturesLoadTheirChainsAndTheNearViewKeepsItsColours) {
  const ST_MIP_START_VIEW single = DrawMipStartView(true);
  const ST_MIP_START_VIEW chains = DrawMipStartView(false);
  const ST_MIP_START_VIEW otherGame = DrawMipStartView(false);
  ASSERT_EQ(otherGame.m_Picture.size(), chains.m_Picture.size());
  ASSERT_EQ(chains.m_Picture.size(), static_cast<std::size_t>(kMipViewWidth) * kMipViewHeight);
  ASSERT_EQ(single.m_Picture.size(), chains.m_Picture.size());
  KeepMipPicture(chains.m_Picture, "WorldMipLevelsChains.ppm");
  KeepMipPicture(single.m_Picture, "WorldMipLevelsOneLevel.ppm");
  EXPECT_EQ(chains.m_vEye, single.m_vEye) << "the two games' cameras differ";
  EXPECT_EQ(chains.m_vRotation, single.m_vRotation) << "the two games' cameras differ";

  // The view above the bar: its lower third is the ground around the hero, its upper two
  // thirds the distance up to the horizon.
  const int view = kMipViewHeight - kWorldBarHeight;
  const ST_MIP_REGION_CHANGE nearPart = MipRegionChange(chains.m_Picture, chains.m_Again, otherGame.m_Picture, single.m_Picture, view * 2 / 3, view);
  const ST_MIP_REGION_CHANGE farPart = MipRegionChange(chains.m_Picture, chains.m_Again, otherGame.m_Picture, single.m_Picture, 0, view * 2 / 3);
  std::printf("near: colour shift %.2f, mean difference %.2f, changed %.4f of %d, %d drawn unlike by two games; "
              "far: colour shift %.2f, mean difference %.2f, changed %.4f of %d, %d drawn unlike by two games\n",
              nearPart.m_fColourShift, nearPart.m_fMeanDifference, nearPart.m_fChangedShare, nearPart.m_nCompared,
              nearPart.m_nGamesDiffer, farPart.m_fColourShift, farPart.m_fMeanDifference, farPart.m_fChangedShare,
              farPart.m_nCompared, farPart.m_nGamesDiffer);
  // On one seed and the same files, two games draw the ground around the hero alike.
  EXPECT_EQ(nearPart.m_nGamesDiffer, 0) << "two games with the same files drew the near view differently";
  ASSERT_GT(nearPart.m_nCompared, kMipViewWidth * view / 6) << "too few pixels of the near part drawn alike twice";
  // Near, the view keeps its colours on average: at most 2 of 255 in any channel. Single
  // pixels may move: the node grass's blades are drawn smaller than their texture even there
  // (a mean of about 1.3 and 3 of 100 pixels changed clearly), so at most a mean difference
  // of 4 and a tenth of the pixels changed clearly.
  EXPECT_LE(nearPart.m_fColourShift, 2.0) << "the near view changed its colours";
  EXPECT_LE(nearPart.m_fMeanDifference, 4.0) << "the near view changed";
  EXPECT_LE(nearPart.m_fChangedShare, 0.10) << "the near view changed";
  // Far away the levels are sampled (the picture changes there), and the distance keeps its
  // colours on average as well.
  EXPECT_GT(farPart.m_fMeanDifference, 0.2) << "the far view does not show the smaller levels";
  EXPECT_LE(farPart.m_fColourShift, 3.0) << "the far view changed its colours";
  EXPECT_EQ(ViewShares(chains.m_Picture, kMipViewWidth, kMipViewHeight, kWorldBarHeight).pink, 0.0) << "a texture is missing";
}
