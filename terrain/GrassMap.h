#pragma once
// Where grass grows on the current continent: one bit per square world unit, row r at world
// z = maxZ - r downwards, bit c at world x = minX + c (the height map's extent). Read from a
// prepared file, or built from a presence mask refined by edge masks and saved.
//
// Building: every presence-mask pixel stands for a block of 20 x 20 bits. A block takes
// index 0 (no grass: no grass in the pixel, or the ground at its corner at or below 1.5),
// 1 (grass everywhere) or 2 + the position of an edge mask ("maskGrassCross%02d_%02d.bmp",
// pattern k = 2..16 by which of the four neighbours have grass, variant v = 1, 2, ...)
// among all edge masks loaded. A missing presence mask gives no grass at all; a pattern
// without any edge mask gives full grass.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/GameObject.h"
#include "core/Singleton.h"
#include "terrain/BitSetArray.h"

class CMapHeight;

class CGrassMap : public CGameObject, public CSingleton<CGrassMap> {
 public:
  // Bits per side of the block that one presence-mask pixel stands for.
  static constexpr std::uint32_t BLOCK = 20;
  // Ground at or below this height has no grass.
  static constexpr float MIN_GRASS_HEIGHT = 1.5f;
  // Edge patterns 2..16.
  static constexpr int FIRST_PATTERN = 2;
  static constexpr int LAST_PATTERN = 16;

  // The mask index of every presence-mask cell, row after row.
  struct SIndexMap {
    std::uint32_t m_nWidth = 0;
    std::uint32_t m_nHeight = 0;
    std::vector<std::uint16_t> m_Index;
  };

  CGrassMap();
  ~CGrassMap() noexcept(false) override;

  // Reads grassMapFile; when it is missing or damaged (noted in the error log), builds the
  // map from presenceMaskFile and the edge masks and saves it beside the executable under
  // "Resource/Grass/" (a failed save is ignored). The height map must be loaded.
  void Build(const std::string& grassMapFile, const std::string& presenceMaskFile);
  // The building half of Build: the map from the masks, without reading or saving a file.
  void BuildFromMasks(const std::string& presenceMaskFile);

  // Grass at the world point; false outside the map.
  bool IsGrassAt(float x, float z) const;

  // The picture's pixels as bits (set where the green byte is not zero); null when the
  // file is not found (probed without a missing-file notice).
  static std::unique_ptr<CBitSetArray> LoadMask(const std::string& name);
  // Loads every edge mask, pattern after pattern and variant after variant, remembering
  // where each pattern's variants start and how many there are.
  std::vector<CBitSetArray> LoadDetailedMasks();
  // The presence mask's cells as mask indices (cells over ground at or below 1.5 cleared
  // first); an empty map when the mask is missing. Needs the edge masks' counts, that is
  // LoadDetailedMasks first.
  SIndexMap BuildMaskIndexMap(const std::string& presenceMaskFile);
  // The mask index of cell (c, r) of the mask; edge patterns draw their variant through
  // CrtRand.
  std::uint16_t GetCellMaskIndex(const CBitSetArray& mask, std::uint32_t c, std::uint32_t r) const;

  // The folder the edge masks are looked up in ("" in the game: by bare name through the
  // file system; the data tool gives the folder it writes them to).
  void SetMaskFolder(const std::string& folder) { m_sMaskFolder = folder; }
  // The edge-mask file name of pattern k, variant v.
  std::string CrossMaskName(int pattern, int variant) const;

  // The bits themselves (tests and tools fill them directly).
  CBitSetArray& GetMap() { return m_Map; }
  const CBitSetArray& GetMap() const { return m_Map; }

 private:
  CBitSetArray m_Map;
  CMapHeight* m_pMapHeight = nullptr;
  std::string m_sMaskFolder;
  // Per pattern k: the position of its first edge mask and how many it has.
  std::uint16_t m_PatternFirst[LAST_PATTERN + 1] = {};
  std::uint16_t m_PatternCount[LAST_PATTERN + 1] = {};
};
