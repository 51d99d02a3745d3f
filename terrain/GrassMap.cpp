#include "terrain/GrassMap.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/Config.h"
#include "core/ErrorLog.h"
#include "core/FileSystem.h"
#include "core/GameBitmap.h"
#include "core/GameException.h"
#include "core/RandBetween.h"
#include "platform/DebugOutput.h"
#include "terrain/MapHeight.h"

namespace {

// Which neighbours of a cell have grass, one bit each: north 8, west 4, east 2, south 1.
constexpr int N = 8, W = 4, E = 2, S = 1;
// The neighbour code of every edge pattern k (index k); all four neighbours is full grass.
constexpr int PATTERN_CODES[CGrassMap::LAST_PATTERN + 1] = {
    -1, -1, N, E, S, W, N | E, E | S, W | S, N | W, N | W | E, N | E | S, W | E | S, N | W | S, N | S, W | E, 0};
// Variant numbers are written with two digits.
constexpr int MAX_VARIANTS = 99;

void Progress(const char* text) {
  OutputDebugString(text);
  OutputDebugString("\n");
}

}  // namespace

CGrassMap::CGrassMap() : m_pMapHeight(CSingleton<CMapHeight>::Instance()) {}

CGrassMap::~CGrassMap() noexcept(false) = default;

bool CGrassMap::IsGrassAt(float x, float z) const {
  // Truncated toward zero, as every user of the map asks; offsets past the int range are
  // outside anyway.
  const double dc = static_cast<double>(x) - m_pMapHeight->m_fMinX;
  const double dr = static_cast<double>(m_pMapHeight->m_fMaxZ) - z;
  if (!(dc > -1.0 && dr > -1.0) || dc >= 4294967296.0 || dr >= 4294967296.0) return false;
  return m_Map.Test(static_cast<std::uint32_t>(dc), static_cast<std::uint32_t>(dr));
}

std::string CGrassMap::CrossMaskName(int pattern, int variant) const {
  char name[64];
  std::snprintf(name, sizeof(name), "maskGrassCross%02d_%02d.bmp", pattern, variant);
  return m_sMaskFolder + name;
}

std::unique_ptr<CBitSetArray> CGrassMap::LoadMask(const std::string& name) {
  // Edge-mask variants are counted by trying names until one is missing: no notice for it.
  if (!CSingleton<CFileSystem>::Instance()->Exists(name))
    return nullptr;
  CGameBitmap picture;
  picture.Load(name);
  const auto width = static_cast<std::uint32_t>(picture.GetWidth());
  const auto height = static_cast<std::uint32_t>(picture.GetHeight());
  auto mask = std::make_unique<CBitSetArray>();
  mask->Resize(width, height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      mask->Set(x, y, (picture.GetPixel(static_cast<int>(x), static_cast<int>(y)) & 0x0000FF00u) != 0);
  return mask;
}

std::vector<CBitSetArray> CGrassMap::LoadDetailedMasks() {
  std::vector<CBitSetArray> masks;
  for (int k = FIRST_PATTERN; k <= LAST_PATTERN; ++k) {
    m_PatternFirst[k] = static_cast<std::uint16_t>(masks.size());
    m_PatternCount[k] = 0;
    for (int v = 1; v <= MAX_VARIANTS; ++v) {
      std::unique_ptr<CBitSetArray> mask = LoadMask(CrossMaskName(k, v));
      if (mask == nullptr) break;
      masks.push_back(std::move(*mask));
      ++m_PatternCount[k];
    }
  }
  return masks;
}

std::uint16_t CGrassMap::GetCellMaskIndex(const CBitSetArray& mask, std::uint32_t c, std::uint32_t r) const {
  const bool own = mask.Test(c, r);
  if (c == 0 || r == 0 || r + 1 >= mask.GetCount() || c + 1 >= mask.GetBitCount()) return own ? 1 : 0;
  if (!own) return 0;
  const int code = (mask.Test(c, r - 1) ? N : 0) | (mask.Test(c - 1, r) ? W : 0) | (mask.Test(c + 1, r) ? E : 0) |
                   (mask.Test(c, r + 1) ? S : 0);
  for (int k = FIRST_PATTERN; k <= LAST_PATTERN; ++k) {
    if (PATTERN_CODES[k] != code) continue;
    const int count = m_PatternCount[k];
    // A pattern that has no edge mask at all grows full grass rather than a hole.
    if (count == 0) return 1;
    const auto variant = static_cast<int>(std::lround(RandBetween(0.0f, static_cast<float>(count - 1))));
    return static_cast<std::uint16_t>(2 + m_PatternFirst[k] + std::min(variant, count - 1));
  }
  return 1;
}

CGrassMap::SIndexMap CGrassMap::BuildMaskIndexMap(const std::string& presenceMaskFile) {
  SIndexMap map;
  std::unique_ptr<CBitSetArray> mask = LoadMask(presenceMaskFile);
  if (mask == nullptr) return map;
  map.m_nWidth = mask->GetBitCount();
  map.m_nHeight = mask->GetCount();
  const float stepX = (m_pMapHeight->m_fMaxX - m_pMapHeight->m_fMinX) / static_cast<float>(map.m_nWidth);
  const float stepZ = (m_pMapHeight->m_fMaxZ - m_pMapHeight->m_fMinZ) / static_cast<float>(map.m_nHeight);
  for (std::uint32_t i = 0; i < map.m_nHeight; ++i) {
    for (std::uint32_t j = 0; j < map.m_nWidth; ++j) {
      const float x = m_pMapHeight->m_fMinX + stepX * static_cast<float>(j);
      const float z = m_pMapHeight->m_fMaxZ - stepZ * static_cast<float>(i);
      // Under the water line and outside the height map (OUTSIDE is far below) no grass.
      if (!(m_pMapHeight->GetHeight(x, z) > MIN_GRASS_HEIGHT)) mask->Set(j, i, false);
    }
  }
  map.m_Index.resize(static_cast<std::size_t>(map.m_nWidth) * map.m_nHeight);
  for (std::uint32_t i = 0; i < map.m_nHeight; ++i)
    for (std::uint32_t j = 0; j < map.m_nWidth; ++j)
      map.m_Index[static_cast<std::size_t>(i) * map.m_nWidth + j] = GetCellMaskIndex(*mask, j, i);
  return map;
}

void CGrassMap::BuildFromMasks(const std::string& presenceMaskFile) {
  Progress("Creating detailed masks...");
  const std::vector<CBitSetArray> masks = LoadDetailedMasks();
  Progress("Creating mask index map...");
  const SIndexMap index = BuildMaskIndexMap(presenceMaskFile);
  Progress("Creating grass map...");
  m_Map.Resize(index.m_nWidth * BLOCK, index.m_nHeight * BLOCK);
  const std::uint32_t rows = m_Map.GetCount(), bits = m_Map.GetBitCount();
  for (std::uint32_t y = 0; y < rows; ++y) {
    const std::uint16_t* indexRow = &index.m_Index[static_cast<std::size_t>(y / BLOCK) * index.m_nWidth];
    for (std::uint32_t x = 0; x < bits; ++x) {
      const std::uint16_t idx = indexRow[x / BLOCK];
      const bool grass = idx == 1 || (idx >= 2 && masks[idx - 2u].Test(x % BLOCK, y % BLOCK));
      if (grass) m_Map.Set(x, y, true);
    }
  }
}

void CGrassMap::Build(const std::string& grassMapFile, const std::string& presenceMaskFile) {
  try {
    if (m_Map.Load(grassMapFile)) return;
  } catch (const CGameException& damaged) {
    // The map is made from the masks: one cut short by a crash or a full disk is made
    // again, as a missing one is.
    WriteErrorLog(std::string(damaged) + " - made again from the masks\n");
  }
  BuildFromMasks(presenceMaskFile);
  // Without a presence mask the map stays empty; it is not saved, so that a mask added
  // later is used at the next start.
  if (m_Map.GetCount() == 0) return;
  const CConfig* config = CSingleton<CConfig>::m_instance;
  if (config == nullptr || config->m_sExeDir.empty()) return;
  const std::string folder = config->m_sExeDir + "Resource/Grass/";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  // A failed save is ignored: the map in memory is complete.
  m_Map.Save(folder + grassMapFile);
}
