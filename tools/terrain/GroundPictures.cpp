#include "tools/terrain/GroundPictures.h"

#include <algorithm>
#include <cmath>

#include "core/GameException.h"
#include "terrain/BuilderFile.h"
#include "tools/image/ImageFiles.h"
#include "tools/image/MipChain.h"

namespace {

std::uint32_t Blend(std::uint32_t a, std::uint32_t b, float t) {
  std::uint32_t out = 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

void SaveText(const std::string& path, const std::string& bytes) {
  CBuilderFile::Save(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

}  // namespace

CGroundPictures::CGroundPictures(const CContinentDescription& description, const CContinentShape& shape)
    : m_Description(description), m_Shape(shape) {}

float CGroundPictures::Noise(float x, float y, int period, std::uint32_t salt) const {
  const auto lattice = [this, period, salt](int i, int j) {
    std::uint32_t h = (m_Description.m_nSeed + salt) * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>((i % period + period) % period) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>((j % period + period) % period) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFu) / 65535.0f;
  };
  const float fx = std::floor(x), fy = std::floor(y);
  const int i = static_cast<int>(fx), j = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  const float a = lattice(i, j) + (lattice(i + 1, j) - lattice(i, j)) * tx;
  const float b = lattice(i, j + 1) + (lattice(i + 1, j + 1) - lattice(i, j + 1)) * tx;
  return a + (b - a) * ty;
}

std::vector<std::uint32_t> CGroundPictures::Speckled(std::uint32_t dark, std::uint32_t light, int period,
                                                     std::uint32_t salt) const {
  std::vector<std::uint32_t> pixels(LAYER_SIZE * LAYER_SIZE);
  const float cell = static_cast<float>(LAYER_SIZE) / static_cast<float>(period);
  // Sampled half a texel early, so that each 2 x 2 block of texels centres on the point that
  // one texel of the next level, the one drawn by default, stands for.
  for (unsigned y = 0; y < LAYER_SIZE; ++y)
    for (unsigned x = 0; x < LAYER_SIZE; ++x) {
      const float u = static_cast<float>(x) - 0.5f, v = static_cast<float>(y) - 0.5f;
      const float coarse = Noise(u / cell, v / cell, period, salt);
      const float fine = Noise(u / (cell / 4), v / (cell / 4), period * 4, salt + 7);
      pixels[y * LAYER_SIZE + x] = Blend(dark, light, std::clamp(0.65f * coarse + 0.35f * fine, 0.0f, 1.0f));
    }
  return pixels;
}

std::vector<std::uint32_t> CGroundPictures::Clouds() const {
  // White where the sky is clear, soft grey patches under clouds: the ground is multiplied.
  std::vector<std::uint32_t> pixels(LAYER_SIZE * LAYER_SIZE);
  const float cell = static_cast<float>(LAYER_SIZE) / 4.0f;
  for (unsigned y = 0; y < LAYER_SIZE; ++y)
    for (unsigned x = 0; x < LAYER_SIZE; ++x) {
      const float u = static_cast<float>(x) - 0.5f, v = static_cast<float>(y) - 0.5f;  // as in Speckled
      const float n = 0.7f * Noise(u / cell, v / cell, 4, 31) + 0.3f * Noise(u / (cell / 3), v / (cell / 3), 12, 37);
      const float shade = std::clamp((n - 0.55f) * 4.0f, 0.0f, 1.0f);
      pixels[y * LAYER_SIZE + x] = Blend(0xFFFFFFFFu, 0xFF9A9AA4u, shade);
    }
  return pixels;
}

std::vector<std::uint32_t> CGroundPictures::Mask() const {
  // A soft disc in the middle: alpha 1 inside, fading to 0 at a twentieth of the continent.
  std::vector<std::uint32_t> pixels(TEXTURE_SIZE * TEXTURE_SIZE);
  const float centre = TEXTURE_SIZE * 0.5f, radius = TEXTURE_SIZE * 0.05f;
  for (unsigned y = 0; y < TEXTURE_SIZE; ++y)
    for (unsigned x = 0; x < TEXTURE_SIZE; ++x) {
      const float d = std::hypot(x + 0.5f - centre, y + 0.5f - centre) / radius;
      const float alpha = std::clamp(2.0f - 2.0f * d, 0.0f, 1.0f);
      pixels[y * TEXTURE_SIZE + x] = (static_cast<std::uint32_t>(std::lround(alpha * 255)) << 24) | 0xFFFFFFu;
    }
  return pixels;
}

std::vector<std::uint32_t> CGroundPictures::Zones() const {
  // Row 0 is the high-z edge and column 0 the low-x edge, as the ambient sound reads it.
  std::vector<std::uint32_t> pixels(ZONE_MAP_SIZE * ZONE_MAP_SIZE);
  const float step = m_Description.m_fSide / ZONE_MAP_SIZE;
  for (unsigned row = 0; row < ZONE_MAP_SIZE; ++row)
    for (unsigned column = 0; column < ZONE_MAP_SIZE; ++column) {
      const float x = m_Description.m_fX0 + (column + 0.5f) * step;
      const float z = m_Description.m_fZ0 + m_Description.m_fSide - (row + 0.5f) * step;
      pixels[row * ZONE_MAP_SIZE + column] = m_Shape.Height(x, z) < 0.0f ? 0xFF0000FFu : 0xFF00FF00u;
    }
  return pixels;
}

std::string CGroundPictures::Bmp24(unsigned width, unsigned height, const std::vector<std::uint32_t>& pixels) {
  const unsigned stride = (width * 3 + 3) / 4 * 4;
  const std::uint32_t size = 54 + stride * height;
  std::string bytes(size, '\0');
  const auto put = [&bytes](std::size_t at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(2, size, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, width, 4);
  put(22, height, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, stride * height, 4);
  put(38, 2835, 4);
  put(42, 2835, 4);
  // Bottom row first.
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x)
      put(54 + static_cast<std::size_t>(height - 1 - y) * stride + x * 3, pixels[y * width + x] & 0xFFFFFFu, 3);
  return bytes;
}

void CGroundPictures::WriteAll(const std::string& folder) const {
  const std::string base = folder + m_Description.m_sName;
  // The tiling layers are drawn far smaller than their size over the distant ground: every
  // mip level, uncompressed. Each screen pixel of the ground reads the three layers and the
  // cloud shadows, and a rasteriser without texture hardware decodes DXT1 blocks on every
  // read: with DXT1 the continent took twice as long to draw on Mesa's llvmpipe.
  const auto layer = [](std::vector<std::uint32_t> pixels) {
    return CMipChain(LAYER_SIZE, LAYER_SIZE, std::move(pixels)).Dds(CMipChain::DF_A8R8G8B8);
  };
  SaveText(base + "Grass.dds", layer(Speckled(0xFF2F5A1Eu, 0xFF6E9A3Au, 8, 1)));
  SaveText(base + "Rock.dds", layer(Speckled(0xFF55504Au, 0xFF9C968Cu, 4, 2)));
  SaveText(base + "Sand.dds", layer(Speckled(0xFFA8946Au, 0xFFDCCB9Cu, 16, 3)));
  SaveText(base + "Clouds.dds", layer(Clouds()));
  // The mask is stretched over the whole continent and sampled without mip levels.
  SaveText(base + "Mask.tga", MakeTga32(TEXTURE_SIZE, TEXTURE_SIZE, Mask()));
  SaveText(base + "Zones.bmp", Bmp24(ZONE_MAP_SIZE, ZONE_MAP_SIZE, Zones()));
}
