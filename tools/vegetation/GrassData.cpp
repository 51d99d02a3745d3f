// "corvanex-vegetation grass HEIGHTMAP OUTDIR [DESCRIPTION]": the grass data of the demo
// continent, all original and made from fixed seeds, so that every build writes the same
// bytes.
//   maskContinent1GrassPresence.bmp   grass on the meadows: above the beaches, below the
//                                     rocky hilltops, on gentle slopes, with a few bare glades
//                                     and none in the clearings of the continent's
//                                     description (corvanex-terrain's), when it is given
//   maskGrassCross%02d_%02d.bmp       the ragged edge of each neighbour pattern (k = 2..16)
//   Continent1GrassColor.bmp          the tint of the node grass over the continent
//   NodeGrass1Nodes.dat, NodeGrass2Nodes.dat   the blade fields of the two node grasses
//   NodeGrass1.dds, NodeGrass2.dds    their blade textures, with every mip level
//   Continent1GrassMap.dat            the grass map, built by CGrassMap from the masks
// HEIGHTMAP is the continent's height map without its ".nmph".
#include "tools/vegetation/GrassData.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "core/SafeFile.h"
#include "platform/CRuntime.h"
#include "terrain/GrassMap.h"
#include "terrain/GrassNodeFile.h"
#include "terrain/MapHeight.h"
#include "tools/image/ImageFiles.h"
#include "tools/image/MipChain.h"
#include "tools/terrain/ContinentDescription.h"
#include "tools/terrain/GroundPictures.h"

namespace {

constexpr unsigned GRASS_DATA_SEED = 1926;
constexpr std::uint32_t MASK_GREEN = 0x00FF00;

// The blade field of one node grass.
struct SBladeField {
  const char* m_pName;
  std::uint16_t m_nGrid;      // cells per side (the grass record's grid count)
  float m_fCell;              // cell side in world units
  int m_nBlades;              // blades per cell
  float m_fMinHeight, m_fMaxHeight, m_fWidth;
  unsigned m_nSeed;
};

constexpr SBladeField BLADE_FIELDS[] = {
    {"NodeGrass1", 10, 4.0f, 64, 0.5f, 1.1f, 0.35f, 31},
    {"NodeGrass2", 8, 4.0f, 14, 0.6f, 1.2f, 0.5f, 47},
};

float Random01() { return static_cast<float>(CrtRand()) / 32767.0f; }

// Whole or not at all, and never through a link planted under the name.
void Save(const std::string& path, const std::string& bytes) {
  std::string error;
  if (!ReplaceFile(path, bytes, &error)) THROW_GAME_EXCEPTION("cannot write '" + path + "': " + error);
}

// Meadows: above the beaches and the low ground, below the rocky tops, not too steep, with
// a few round glades, and bare in the description's clearings.
std::vector<std::uint32_t> PresenceMask(CMapHeight& heights, unsigned width, unsigned height,
                                        const CContinentDescription& description) {
  const float stepX = (heights.m_fMaxX - heights.m_fMinX) / static_cast<float>(width);
  const float stepZ = (heights.m_fMaxZ - heights.m_fMinZ) / static_cast<float>(height);
  struct SGlade {
    float x, z, r;
  };
  std::vector<SGlade> glades;
  for (int i = 0; i < 12; ++i)
    glades.push_back({heights.m_fMinX + Random01() * (heights.m_fMaxX - heights.m_fMinX),
                      heights.m_fMinZ + Random01() * (heights.m_fMaxZ - heights.m_fMinZ), 25.0f + 35.0f * Random01()});
  std::vector<std::uint32_t> pixels(std::size_t{width} * height, 0);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) {
      const float wx = heights.m_fMinX + stepX * (static_cast<float>(x) + 0.5f);
      const float wz = heights.m_fMaxZ - stepZ * (static_cast<float>(y) + 0.5f);
      const float h = heights.GetHeight(wx, wz);
      const float slope = std::hypot(heights.GetHeight(wx + 5, wz) - heights.GetHeight(wx - 5, wz),
                                     heights.GetHeight(wx, wz + 5) - heights.GetHeight(wx, wz - 5)) / 10.0f;
      bool grass = h > 4.0f && h < 70.0f && slope < 0.45f;
      for (const SGlade& g : glades)
        if (std::hypot(wx - g.x, wz - g.z) < g.r) grass = false;
      if (grass && !description.InClearing(wx, wz)) pixels[std::size_t{y} * width + x] = MASK_GREEN;
    }
  return pixels;
}

// The edge of pattern k: a ragged disc in the middle joined to every side that has grass.
std::vector<std::uint32_t> CrossMask(int pattern) {
  static const int CODES[17] = {0, 0, 8, 2, 1, 4, 10, 3, 5, 12, 14, 11, 7, 13, 9, 6, 0};  // N 8, W 4, E 2, S 1
  const int code = CODES[pattern];
  const unsigned side = CGrassMap::BLOCK;
  std::vector<std::uint32_t> pixels(side * side, 0);
  for (unsigned y = 0; y < side; ++y) {
    const float ragged = 5.5f + 2.5f * Random01();
    for (unsigned x = 0; x < side; ++x) {
      const float dx = static_cast<float>(x) - 9.5f, dz = static_cast<float>(y) - 9.5f;
      bool grass = std::hypot(dx, dz) < ragged;
      grass = grass || ((code & 8) && dz < 0 && std::fabs(dx) < ragged + 2) || ((code & 1) && dz > 0 && std::fabs(dx) < ragged + 2);
      grass = grass || ((code & 4) && dx < 0 && std::fabs(dz) < ragged + 2) || ((code & 2) && dx > 0 && std::fabs(dz) < ragged + 2);
      if (grass) pixels[y * side + x] = MASK_GREEN;
    }
  }
  return pixels;
}

std::vector<std::uint32_t> ColorMap(unsigned side) {
  std::vector<std::uint32_t> pixels(std::size_t{side} * side);
  for (unsigned y = 0; y < side; ++y)
    for (unsigned x = 0; x < side; ++x) {
      const float u = static_cast<float>(x) / side * 6.2832f, v = static_cast<float>(y) / side * 6.2832f;
      const float dry = 0.5f + 0.25f * std::sin(3 * u + 1.3f) * std::cos(2 * v) + 0.25f * std::sin(5 * v + u);
      const auto channel = [](float value) { return static_cast<std::uint32_t>(std::lround(std::fmin(255.0f, std::fmax(0.0f, value * 255)))); };
      pixels[std::size_t{y} * side + x] = channel(0.42f + 0.25f * dry) << 16 | channel(0.72f + 0.1f * dry) << 8 | channel(0.3f);
    }
  return pixels;
}

// Blades of grass on 32 x 64 (tip at the top); the second grass has broad leaves and a few
// yellow flowers.
std::vector<std::uint32_t> BladeTexture(bool flowers) {
  const unsigned w = 32, h = 64;
  std::vector<std::uint32_t> pixels(w * h, 0);
  const int strands = flowers ? 3 : 5;
  for (int s = 0; s < strands; ++s) {
    const float centre = (static_cast<float>(s) + 0.5f) * w / strands + (Random01() - 0.5f) * 3;
    const float top = 4 + 14 * Random01();
    for (unsigned y = 0; y < h; ++y) {
      if (y < top) continue;
      const float along = (static_cast<float>(y) - top) / (h - top);  // 0 at the tip, 1 at the root
      const float half = (flowers ? 3.5f : 1.6f) * (0.3f + 0.7f * along);
      const float bend = (1 - along) * (1 - along) * (s % 2 ? 3.0f : -3.0f);
      for (unsigned x = 0; x < w; ++x)
        if (std::fabs(static_cast<float>(x) - centre - bend) < half) {
          const auto g = static_cast<std::uint32_t>(150 + 80 * (1 - along));
          pixels[y * w + x] = 0xFF000000u | (g * 3 / 4) << 16 | g << 8 | (g / 3);
        }
    }
    if (flowers)
      for (unsigned y = 0; y < 6; ++y)
        for (unsigned x = 0; x < w; ++x)
          if (std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - top + 2) < 2.5f)
            pixels[y * w + x] = 0xFFF0D040u;
  }
  return pixels;
}

// A blade texture (32 x 64) as a DDS texture with every mip level, uncompressed: DXT1's one
// bit of alpha would fray the blades' edges. Each texel fills 2 x 2 texels of the largest
// level: the default texture quality drops that level, and the next one is the picture
// itself. The node grass cuts texels away below an alpha of NodeGrass.fx's fCutOff; each
// smaller level keeps the picture's share of texels above it, so that far blades stay as
// dense as near ones instead of thinning out.
std::string BladeDds(const std::vector<std::uint32_t>& pixels) {
  constexpr float kBladeCutOff = 0.35f;
  constexpr unsigned w = 64, h = 128;
  std::vector<std::uint32_t> doubled(w * h);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) doubled[y * w + x] = pixels[(y / 2) * (w / 2) + x / 2];
  CMipChain chain(w, h, std::move(doubled));
  chain.KeepAlphaCoverage(kBladeCutOff, 1);
  return chain.Dds(CMipChain::DF_A8R8G8B8);
}

// The field's node file: in each cell, blades with a random place, yaw, lean and height,
// every blade a quad; vertices relative to the cell's centre, indices to its first vertex.
std::string BladeField(const SBladeField& field) {
  CrtSrand(field.m_nSeed);
  std::vector<float> vertices;
  std::vector<std::uint16_t> indices;
  std::vector<CGrassNodeFile::SCell> cells;
  const std::size_t floatsPerVertex = CGrassNodeFile::VERTEX_BYTES / sizeof(float);
  for (int cell = 0; cell < field.m_nGrid * field.m_nGrid; ++cell) {
    const auto first = static_cast<std::uint32_t>(vertices.size() / floatsPerVertex);
    const auto firstTriangle = static_cast<std::uint32_t>(indices.size() / 3);
    for (int b = 0; b < field.m_nBlades; ++b) {
      const float x = (Random01() - 0.5f) * field.m_fCell, z = (Random01() - 0.5f) * field.m_fCell;
      const float yaw = Random01() * 3.1416f, lean = (Random01() - 0.5f) * 0.3f;
      const float height = field.m_fMinHeight + (field.m_fMaxHeight - field.m_fMinHeight) * Random01();
      const float ax = std::cos(yaw) * field.m_fWidth / 2, az = std::sin(yaw) * field.m_fWidth / 2;
      const float tipX = -az / (field.m_fWidth / 2) * lean, tipZ = ax / (field.m_fWidth / 2) * lean;
      const float corners[4][5] = {{x - ax, 0, z - az, 0, 1},
                                   {x + ax, 0, z + az, 1, 1},
                                   {x + ax + tipX, height, z + az + tipZ, 1, 0},
                                   {x - ax + tipX, height, z - az + tipZ, 0, 0}};
      const auto base = static_cast<std::uint16_t>(vertices.size() / floatsPerVertex - first);
      for (const auto& c : corners) vertices.insert(vertices.end(), {c[0], c[1], c[2], 0, 1, 0, c[3], c[4]});
      for (const int i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(base + i));
    }
    cells.push_back({first, static_cast<std::uint32_t>(vertices.size() / floatsPerVertex), firstTriangle,
                     static_cast<std::uint32_t>(indices.size() / 3), static_cast<std::int32_t>(first)});
  }
  const float half = field.m_fCell * field.m_nGrid / 2;
  const float rect[CGrassNodeFile::RECT_FLOATS] = {-half, half, half, half, half, -half, -half, -half, 0, 0};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(vertices.data());
  return CGrassNodeFile::Bytes(std::vector<std::uint8_t>(bytes, bytes + vertices.size() * sizeof(float)), indices, rect, cells);
}

void MakeGrassData(const std::string& heightMap, const std::string& folder, const CContinentDescription& description) {
  // Only a regular file: a missing one, a pipe or a device is refused before it is read.
  std::string error;
  const int fd = OpenRegularFile(heightMap + ".nmph", &error);
  if (fd < 0) THROW_GAME_EXCEPTION("no height map: " + error);
  ::close(fd);
  CMapHeight* heights = CSingleton<CMapHeight>::Instance();
  heights->Load(heightMap);
  if (!(heights->m_fMaxX > heights->m_fMinX && heights->m_fMaxZ > heights->m_fMinZ))
    THROW_GAME_EXCEPTION("no height map in '" + heightMap + ".nmph'");
  CrtSrand(GRASS_DATA_SEED);
  // One mask pixel per 20 x 20 block of the map's square units.
  const auto width = static_cast<unsigned>(std::lround((heights->m_fMaxX - heights->m_fMinX) / CGrassMap::BLOCK));
  const auto depth = static_cast<unsigned>(std::lround((heights->m_fMaxZ - heights->m_fMinZ) / CGrassMap::BLOCK));
  const std::string presence = folder + "maskContinent1GrassPresence.bmp";
  Save(presence, CGroundPictures::Bmp24(width, depth, PresenceMask(*heights, width, depth, description)));
  CGrassMap* map = CSingleton<CGrassMap>::Instance();
  map->SetMaskFolder(folder);
  for (int k = CGrassMap::FIRST_PATTERN; k <= CGrassMap::LAST_PATTERN; ++k)
    Save(map->CrossMaskName(k, 1), CGroundPictures::Bmp24(CGrassMap::BLOCK, CGrassMap::BLOCK, CrossMask(k)));
  Save(folder + "Continent1GrassColor.bmp", CGroundPictures::Bmp24(64, 64, ColorMap(64)));
  Save(folder + "NodeGrass1.dds", BladeDds(BladeTexture(false)));
  Save(folder + "NodeGrass2.dds", BladeDds(BladeTexture(true)));
  for (const SBladeField& field : BLADE_FIELDS) Save(folder + field.m_pName + "Nodes.dat", BladeField(field));

  CrtSrand(GRASS_DATA_SEED);
  map->BuildFromMasks(presence);
  std::ostringstream bytes;
  if (!map->GetMap().Write(bytes)) THROW_GAME_EXCEPTION("cannot write '" + folder + "Continent1GrassMap.dat'");
  Save(folder + "Continent1GrassMap.dat", bytes.str());
  KillSingleton<CGrassMap>();
  KillSingleton<CMapHeight>();
}

}  // namespace

int RunGrassData(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: corvanex-vegetation grass HEIGHTMAP OUTDIR [DESCRIPTION]\n");
    return 2;
  }
  // Without a description there is no clearing.
  CContinentDescription description;
  std::string error;
  if (argc == 3 && !description.ParseFile(argv[2], error)) {
    std::fprintf(stderr, "corvanex-vegetation grass: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  // Names starting with '/' reach the disk through the file system; others would be looked
  // up among the game's content.
  std::string folder = std::filesystem::absolute(argv[1]).string();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  try {
    MakeGrassData(std::filesystem::absolute(argv[0]).string(), folder, description);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvanex-vegetation grass: %s\n", e.what());
    return 1;
  }
  return 0;
}
