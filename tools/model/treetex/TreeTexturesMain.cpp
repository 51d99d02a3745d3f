// corvanex-treetextures: writes the textures of the forest's tree models as DDS textures
// (DXT1 with every mip level: far trees show them much smaller) made from a fixed 64 x 64
// pattern and a hash, so every build writes the same bytes. Each pattern texel fills 2 x 2
// texels of the largest level: the default texture quality drops that level, and the next
// one is the pattern itself.
//
//   corvanex-treetextures OUTDIR
//
// "TreeFirBark.dds" (brown with dark vertical grooves), "TreeBirchBark.dds" (white with
// black dashes), "TreeNeedles.dds" (dark green speckled), "TreeLeaves.dds" (light green
// speckled) and "TreeCut.dds" (the pale rings of a stump's cut). Exit status: 0 on
// success, 1 when a file cannot be written, 2 for a wrong command line.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/image/MipChain.h"

namespace {

constexpr unsigned kSide = 64;

// A value in [0, 1) from the cell's coordinates and a seed.
float TreeTextureHash(unsigned x, unsigned y, unsigned seed) {
  std::uint32_t h = x * 73856093u ^ y * 19349663u ^ seed * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xFFFF) / 65536.0f;
}

std::uint32_t Colour(float r, float g, float b) {
  const auto byte = [](float v) { return static_cast<std::uint32_t>(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f); };
  return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

using Pattern = std::uint32_t (*)(unsigned x, unsigned y);

std::uint32_t FirBark(unsigned x, unsigned y) {
  const float groove = TreeTextureHash(x / 4, 0, 1) < 0.35f ? 0.55f : 1.0f;
  const float grain = 0.85f + 0.3f * TreeTextureHash(x, y / 3, 2);
  return Colour(0.42f * groove * grain, 0.28f * groove * grain, 0.16f * groove * grain);
}

std::uint32_t BirchBark(unsigned x, unsigned y) {
  const bool dash = TreeTextureHash(x / 8, y / 2, 3) < 0.12f;
  const float tone = 0.85f + 0.12f * TreeTextureHash(x, y, 4);
  return dash ? Colour(0.12f, 0.11f, 0.1f) : Colour(tone, tone, tone * 0.96f);
}

std::uint32_t Needles(unsigned x, unsigned y) {
  const float n = TreeTextureHash(x, y, 5);
  const float light = n > 0.8f ? 1.35f : 0.8f + 0.3f * n;
  return Colour(0.1f * light, 0.33f * light, 0.14f * light);
}

std::uint32_t Leaves(unsigned x, unsigned y) {
  const float n = TreeTextureHash(x / 2, y / 2, 6);
  const float light = n > 0.75f ? 1.3f : 0.75f + 0.35f * n;
  return Colour(0.36f * light, 0.58f * light, 0.16f * light);
}

std::uint32_t Cut(unsigned x, unsigned y) {
  const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
  const float ring = 0.5f + 0.5f * std::cos(std::sqrt(dx * dx + dy * dy) * 1.3f);
  return Colour(0.78f - 0.12f * ring, 0.62f - 0.12f * ring, 0.4f - 0.1f * ring);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: corvanex-treetextures OUTDIR\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const struct {
    const char* m_pName;
    Pattern m_pPattern;
  } textures[] = {{"TreeFirBark.dds", FirBark}, {"TreeBirchBark.dds", BirchBark}, {"TreeNeedles.dds", Needles},
                  {"TreeLeaves.dds", Leaves},   {"TreeCut.dds", Cut}};
  for (const auto& texture : textures) {
    constexpr unsigned side = 2 * kSide;
    std::vector<std::uint32_t> pixels(side * side);
    for (unsigned y = 0; y < side; ++y)
      for (unsigned x = 0; x < side; ++x) pixels[y * side + x] = texture.m_pPattern(x / 2, y / 2);
    const std::string bytes = CMipChain(side, side, std::move(pixels)).Dds(CMipChain::DF_DXT1);
    std::ofstream out(folder / texture.m_pName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "corvanex-treetextures: cannot write '%s'\n", (folder / texture.m_pName).string().c_str());
      return 1;
    }
  }
  return 0;
}
