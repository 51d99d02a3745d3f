#pragma once
// A picture with its mip levels, written as a DDS texture: the game's DDS reader keeps every
// level, so a texture drawn smaller than its size is sampled from a level of about its drawn
// size instead of skipping texels of the largest one (far grass and ground then neither
// shimmer nor cost the texture reads of the full picture).
//
// Each level is half the size of the one before, rounded down (a side of 1 stays 1), as the
// game's reader lays levels out. A texel averages the part of the level before that it covers
// (2 x 2 texels of an even side; of an odd side, two texels whole and a share of the one
// between, so that the last row and column count as much as the others), colours weighted by
// their alpha so that the transparent texels around a blade do not darken its far levels.
// Pixels are 0xAARRGGBB, top row first. The file's header and its DXT1 blocks are the
// game's own (CDdsHeader, the device layer's block encoder).
#include <cstdint>
#include <string>
#include <vector>

class CMipChain {
 public:
  enum E_DDS_FORMAT {
    DF_A8R8G8B8,  // uncompressed, 4 bytes a texel: exact colours and alpha
    DF_DXT1,      // 4 x 4 blocks of 8 bytes, opaque: an eighth of the size, colours approximated
  };
  struct ST_LEVEL {
    unsigned m_nWidth = 1;
    unsigned m_nHeight = 1;
    std::vector<std::uint32_t> m_Pixels;
  };

  // The picture and, with fullChain, every smaller level down to 1 x 1. Throws
  // std::invalid_argument when the pixels do not fill width x height or a side is 0.
  CMipChain(unsigned width, unsigned height, std::vector<std::uint32_t> pixels, bool fullChain = true);

  // For pictures whose texels are cut away below an alpha of `cutoff` (0..1): scales the
  // alpha of each level smaller than level `fromLevel` so that the share of its texels at or
  // above the cutoff is that level's. Averaging alone thins thin blades out level by level
  // until far ones vanish.
  void KeepAlphaCoverage(float cutoff, unsigned fromLevel = 0);

  // The DDS file: the 128-byte header, then every level, largest first. DXT1 blocks of
  // levels under 4 texels repeat the level's last row and column; DXT1 is opaque (the
  // texels' alpha is not kept).
  std::string Dds(E_DDS_FORMAT format) const;

  const std::vector<ST_LEVEL>& GetLevels() const { return m_Levels; }
  // The share of the level's area whose alpha, filtered between texels as the sampler
  // filters it, is at or above the cutoff (0..1).
  static double AlphaCoverage(const ST_LEVEL& level, float cutoff);

 private:
  static ST_LEVEL Halve(const ST_LEVEL& level);

  std::vector<ST_LEVEL> m_Levels;
};
