#pragma once
// Set-up shared by the grass map and node grass tests: a temporary folder reached through
// the file system, a height map over a square of the world written there, presence and
// edge masks as 24-bit BMPs (green where a bit is set), and the grass singletons deleted
// at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "terrain/BitSetArray.h"
#include "terrain/GrassMap.h"
#include "terrain/GrassNodeFile.h"
#include "terrain/MapHeight.h"
#include "tests/core/BitmapFixture.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/terrain/TerrainTestBytes.h"

// Writes a height map from (x0, z0) over side x side world units (a multiple of 5) as
// folder + "Heights.nmph", the height at a sample point given by `height` (kept to tenths),
// and loads it into the height map.
inline void GrassTestLoadHeights(const std::string& folder, int x0, int z0, int side,
                                 const std::function<float(float x, float z)>& height) {
  const std::uint32_t n = static_cast<std::uint32_t>(side / 5 + 1);
  CTerrainTestBytes out;
  out.U32(n).U32(n).I32(x0).I32(z0);
  for (std::uint32_t i = 0; i < n; ++i)
    for (std::uint32_t j = 0; j < n; ++j) {
      const float h = height(static_cast<float>(x0 + 5 * static_cast<int>(i)), static_cast<float>(z0 + 5 * static_cast<int>(j)));
      out.U16(static_cast<std::uint32_t>(std::lround(h * 10.0f + 1000.0f)));
    }
  out.F32(10.0f).F32(-100.0f);
  std::ofstream(folder + "Heights.nmph", std::ios::binary) << out.Str();
  CSingleton<CMapHeight>::Instance()->Load(folder + "Heights");
}

class CGrassTestEnv {
 public:
  ~CGrassTestEnv() {
    KillSingleton<CGrassMap>();
    KillSingleton<CMapHeight>();
  }

  void LoadHeights(int x0, int z0, int side, const std::function<float(float x, float z)>& height) {
    GrassTestLoadHeights(m_Files.Dir(), x0, z0, side, height);
  }

  // A mask picture: bit (x, y) with y = 0 the top row; returns its full path.
  std::string WriteMask(const std::string& name, int width, int height, const std::function<bool(int x, int y)>& bit) {
    CBitmapFixture bmp;
    bmp.m_nWidth = width;
    bmp.m_nHeight = height;
    bmp.ClearPixels();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (bit(x, y)) bmp.SetPixel(x, height - 1 - y, 0x00FF00);
    return m_Files.WriteFile(name, bmp.Build());
  }

  // One edge mask per pattern (variant 1) in the folder, each holding `bit`.
  void WriteCrossMasks(const std::function<bool(int pattern, int x, int y)>& bit, int variants = 1) {
    for (int k = CGrassMap::FIRST_PATTERN; k <= CGrassMap::LAST_PATTERN; ++k)
      for (int v = 1; v <= variants; ++v) {
        char name[40];
        std::snprintf(name, sizeof(name), "maskGrassCross%02d_%02d.bmp", k, v);
        WriteMask(name, 20, 20, [&](int x, int y) { return bit(k, x, y); });
      }
  }

  // The grass map, looking its edge masks up in the folder.
  CGrassMap* Map() {
    CGrassMap* map = CSingleton<CGrassMap>::Instance();
    map->SetMaskFolder(m_Files.Dir());
    return map;
  }

  std::string Dir() const { return m_Files.Dir(); }
  const CFileSystemEnv& Files() const { return m_Files; }

 private:
  CFileSystemEnv m_Files;
};

// A node file for a G x G grid of square cells of `cell` units around the origin, one quad
// (4 vertices, 2 triangles) per cell; the cells listed in `empty` get empty ranges.
inline std::string GrassTestNodeBytes(std::uint16_t grid, float cell, const std::vector<std::size_t>& empty = {}) {
  std::vector<std::uint8_t> vertices;
  std::vector<std::uint16_t> indices;
  std::vector<CGrassNodeFile::SCell> cells;
  const float half = cell * static_cast<float>(grid) / 2;
  const float quad[4][8] = {{-cell / 2, 0, -cell / 2, 0, 1, 0, 0, 1}, {-cell / 2, 0, cell / 2, 0, 1, 0, 0, 0},
                            {cell / 2, 0, cell / 2, 0, 1, 0, 1, 0}, {cell / 2, 0, -cell / 2, 0, 1, 0, 1, 1}};
  for (std::size_t i = 0; i < std::size_t{grid} * grid; ++i) {
    const auto first = static_cast<std::uint32_t>(vertices.size() / CGrassNodeFile::VERTEX_BYTES);
    const auto firstTriangle = static_cast<std::uint32_t>(indices.size() / 3);
    const bool isEmpty = std::find(empty.begin(), empty.end(), i) != empty.end();
    if (!isEmpty) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(quad);
      vertices.insert(vertices.end(), bytes, bytes + sizeof(quad));
      for (std::uint16_t index : {0, 1, 2, 0, 2, 3}) indices.push_back(index);
    }
    cells.push_back({first, static_cast<std::uint32_t>(vertices.size() / CGrassNodeFile::VERTEX_BYTES), firstTriangle,
                     static_cast<std::uint32_t>(indices.size() / 3), static_cast<std::int32_t>(first)});
  }
  const float rect[10] = {-half, half, half, half, half, -half, -half, -half, 0, 0};
  return CGrassNodeFile::Bytes(vertices, indices, rect, cells);
}
