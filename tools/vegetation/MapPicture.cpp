/*
 * Draws a picture of a height map, with forest outlines laid over it, and saves it as a TGA file.
 * RunMapPicture parses the outlines first, then loads the shared CMapHeight and hands both to a
 * CMapPainter, which only keeps references to them. The painter samples the whole map once to find
 * its highest ground and again to colour the pixels. The height map must therefore stay loaded
 * until Paint has returned; after that the pixels stand on their own.
 */
#include "tools/vegetation/MapPicture.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "core/SafeFile.h"
#include "core/Singleton.h"
#include "terrain/ForestOutline.h"
#include "terrain/MapHeight.h"
#include "tools/image/ImageFiles.h"
#include "tools/vegetation/ToolFiles.h"

namespace {

// An outline file larger than this is no outline.
constexpr std::size_t MAX_OUTLINE_BYTES = 16u << 20;
// Ground up to this height above the water line is the beach.
constexpr float SAND_HEIGHT = 1.2f;
// Water this deep or deeper has the deep colour.
constexpr float DEEP_WATER = 12.0f;

// Blends the three colour channels from a to b and makes the result opaque. The clamp on t makes
// water beyond DEEP_WATER stay at the deep colour. At a depth of 6, t is 0.5, so red goes from 76
// (0x4C) and 30 (0x1E) to 53.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const float ca = static_cast<float>((a >> shift) & 0xFFu), cb = static_cast<float>((b >> shift) & 0xFFu);
    out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

// The clamp matters for light above 1: sand's red, 214 * 1.2, gives 256.8, which would otherwise
// spill into the bits of the next channel.
std::uint32_t Shade(std::uint32_t colour, float light) {
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const float c = static_cast<float>((colour >> shift) & 0xFFu) * light;
    out |= static_cast<std::uint32_t>(std::lround(std::clamp(c, 0.0f, 255.0f))) << shift;
  }
  return out;
}

class CMapPainter {
 public:
  CMapPainter(CMapHeight& heights, const std::vector<CForestOutline>& forests) : m_Heights(heights), m_Forests(forests) {
    // The extent and the steps have to be set before the loop below, because Height reaches the
    // map through X and Z, which use them.
    heights.GetExtent(m_fMinX, m_fMaxX, m_fMinZ, m_fMaxZ);
    m_fStepX = (m_fMaxX - m_fMinX) / MAP_PICTURE_SIZE;
    m_fStepZ = (m_fMaxZ - m_fMinZ) / MAP_PICTURE_SIZE;
    // The highest ground sets the top of the height tint.
    for (unsigned row = 0; row < MAP_PICTURE_SIZE; ++row)
      for (unsigned col = 0; col < MAP_PICTURE_SIZE; ++col) m_fTop = std::max(m_fTop, Height(col, row));
  }

  std::vector<std::uint32_t> Paint() {
    std::vector<std::uint32_t> pixels(std::size_t{MAP_PICTURE_SIZE} * MAP_PICTURE_SIZE);
    for (unsigned row = 0; row < MAP_PICTURE_SIZE; ++row)
      for (unsigned col = 0; col < MAP_PICTURE_SIZE; ++col) pixels[std::size_t{row} * MAP_PICTURE_SIZE + col] = Pixel(col, row);
    return pixels;
  }

 private:
  float X(unsigned col) const { return m_fMinX + (static_cast<float>(col) + 0.5f) * m_fStepX; }
  // Rows run down from the greatest z, and the half step samples the middle of a pixel. With z
  // from 0 to 1024 the step is 2, so row 0 samples 1023 and row 511 samples 1.
  float Z(unsigned row) const { return m_fMaxZ - (static_cast<float>(row) + 0.5f) * m_fStepZ; }
  float Height(unsigned col, unsigned row) const { return m_Heights.GetHeight(X(col), Z(row)); }

  bool InForest(float x, float z) const {
    return std::any_of(m_Forests.begin(), m_Forests.end(), [&](const CForestOutline& f) { return f.IsInside(x, z); });
  }

  std::uint32_t Pixel(unsigned col, unsigned row) const {
    const float h = Height(col, row);
    // Water returns before any lighting or forest test, so an outline reaching over the water
    // leaves no trace there.
    if (h < 0.0f) return Mix(MAP_SHALLOW_WATER, MAP_DEEP_WATER, -h / DEEP_WATER);
    // Lit from the north-west: ground sloping up towards the light is brighter.
    const unsigned west = col > 0 ? col - 1 : col, north = row > 0 ? row - 1 : row;
    // In column 0 or row 0 the neighbour is the pixel itself and its term is zero. The lower bound
    // on the steps avoids dividing by zero.
    const float slope = (h - Height(west, row)) / std::max(m_fStepX, 0.001f) -
                        (h - Height(col, north)) / std::max(m_fStepZ, 0.001f);
    // Steep ground stays readable: a slope of 1 would give 0.65 and is held at 0.7, a slope of -1
    // would give 1.35 and is held at 1.2.
    const float light = std::clamp(1.0f - 0.35f * slope, 0.7f, 1.2f);
    // Tested before the forest, so the beach stays visible where an outline crosses it.
    if (h < SAND_HEIGHT) return Shade(MAP_SAND, light);
    if (InForest(X(col), Z(row))) {
      // A sprinkle of darker crowns, the same on every build.
      const bool crown = ((col * 7u + row * 13u) % 5u) == 0u;
      return Shade(MAP_FOREST, crown ? light * 0.75f : light);
    }
    // With the top at 61.2, ground at 31.2 is an even mix of meadow and highland. The test on
    // m_fTop avoids dividing by zero on a map with nothing above the beach.
    return Shade(Mix(MAP_MEADOW, MAP_HIGHLAND, m_fTop > SAND_HEIGHT ? (h - SAND_HEIGHT) / (m_fTop - SAND_HEIGHT) : 0.0f),
                 light);
  }

  CMapHeight& m_Heights;
  const std::vector<CForestOutline>& m_Forests;
  float m_fMinX = 0, m_fMaxX = 0, m_fMinZ = 0, m_fMaxZ = 0;
  float m_fStepX = 1, m_fStepZ = 1;
  // Starts at the water line, so it stays 0 when the whole map lies under water.
  float m_fTop = 0;
};

}  // namespace

int RunMapPicture(int argc, char** argv) {
  // This check also protects the size computed below: with fewer than two arguments, argc - 2
  // would turn into a huge unsigned count.
  if (argc < 2 || argv[0][0] != '/') {
    std::fprintf(stderr, "usage: corvanex-vegetation map /ABSOLUTE/HEIGHTMAP.nmph OUT.tga [OUTLINE.dat ...]\n");
    return 2;
  }
  std::string error;
  std::vector<CForestOutline> forests(static_cast<std::size_t>(argc - 2));
  try {
    for (int i = 2; i < argc; ++i) {
      // A new string for each outline, since ReadRegularText appends to what it is given.
      std::string text;
      if (!ReadRegularText(argv[i], MAX_OUTLINE_BYTES, text, error)) {
        std::fprintf(stderr, "corvanex-vegetation: cannot read the outline: %s\n", error.c_str());
        return 1;
      }
      forests[static_cast<std::size_t>(i - 2)].Parse(argv[i], text.data(), text.size());
    }
    // Only a regular file: a pipe or a device is refused before it is read.
    const int heightMap = OpenRegularFile(argv[0], &error);
    if (heightMap < 0) {
      std::fprintf(stderr, "corvanex-vegetation: cannot read the height map: %s\n", error.c_str());
      return 1;
    }
    ::close(heightMap);
    CMapHeight* heights = CSingleton<CMapHeight>::Instance();
    heights->Load(HeightMapBase(argv[0]));
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    // The extent doubles as the test of whether Load brought in a usable map.
    if (!heights->GetExtent(minX, maxX, minZ, maxZ)) {
      KillSingleton<CMapHeight>();
      std::fprintf(stderr, "corvanex-vegetation: cannot read the height map '%s'\n", argv[0]);
      return 1;
    }
    const std::vector<std::uint32_t> pixels = CMapPainter(*heights, forests).Paint();
    KillSingleton<CMapHeight>();
    if (!ReplaceFile(argv[1], MakeTga32(MAP_PICTURE_SIZE, MAP_PICTURE_SIZE, pixels), &error)) {
      std::fprintf(stderr, "corvanex-vegetation: cannot write the map picture: %s\n", error.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    KillSingleton<CMapHeight>();
    std::fprintf(stderr, "corvanex-vegetation: %s\n", e.what());
    return 1;
  }
  return 0;
}
