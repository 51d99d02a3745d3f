/*
 * Builds the chain of ever smaller levels of a texture and writes it as a DDS file. The
 * constructor takes the full-size pixels and halves the last level until both sides are 1, unless
 * only one level is asked for. KeepAlphaCoverage may then rescale the alpha of the smaller levels
 * in place, so it has to run before Dds, which writes the levels as they stand. Pixels are
 * 0xAARRGGBB with the top row first, and m_Levels runs from the largest level down.
 */
#include "tools/font/MipChain.h"

#include <stb/stb_dxt.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

void Put32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

unsigned Channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// The level's texels as DXT1 blocks, rows of blocks top first.
void PutDxt1(std::string& out, const CMipChain::ST_LEVEL& level) {
  const unsigned w = level.m_nWidth, h = level.m_nHeight;
  // Rounding up gives a partly filled block at the edge its own place: a side of 5 texels needs (5
  // + 3) / 4 = 2 blocks.
  for (unsigned by = 0; by < (h + 3) / 4; ++by)
    for (unsigned bx = 0; bx < (w + 3) / 4; ++bx) {
      unsigned char rgba[64];
      for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x) {
          // Coordinates past the edge repeat the last row or column. In a 1 x 1 level all 16
          // texels of the block are that one pixel.
          const std::uint32_t c = level.m_Pixels[std::min(by * 4 + y, h - 1) * w + std::min(bx * 4 + x, w - 1)];
          unsigned char* p = rgba + 4 * (y * 4 + x);
          p[0] = static_cast<unsigned char>(Channel(c, 16));
          p[1] = static_cast<unsigned char>(Channel(c, 8));
          p[2] = static_cast<unsigned char>(Channel(c, 0));
          p[3] = 0xFF;
        }
      unsigned char block[8];
      // With the alpha argument 0 stb writes an 8-byte colour block and no alpha block, so a
      // level's alpha is not kept in DXT1 output.
      stb_compress_dxt_block(block, rgba, 0, STB_DXT_HIGHQUAL);
      out.append(reinterpret_cast<const char*>(block), sizeof block);
    }
}

}  // namespace

CMipChain::CMipChain(unsigned width, unsigned height, std::vector<std::uint32_t> pixels, bool fullChain) {
  // The check has to come before the pixels are moved away below. The product is taken in size_t
  // so that large sides do not wrap at 32 bits where size_t is wider.
  if (width == 0 || height == 0 || pixels.size() != std::size_t{width} * height)
    throw std::invalid_argument("a mip chain needs width x height pixels");
  m_Levels.push_back({width, height, std::move(pixels)});
  // Halving goes on until both sides are 1, with the shorter side waiting at 1: 8 x 2 gives 4 x 1,
  // 2 x 1 and 1 x 1. Halve returns a separate level, complete before push_back can move the
  // vector's storage and invalidate back().
  while (fullChain && (m_Levels.back().m_nWidth > 1 || m_Levels.back().m_nHeight > 1))
    m_Levels.push_back(Halve(m_Levels.back()));
}

// Each new texel averages a 2 x 2 square of the larger level. Colours are weighted by alpha, so
// that the hidden colour of transparent texels does not tint the edges of what is visible.
CMipChain::ST_LEVEL CMipChain::Halve(const ST_LEVEL& level) {
  ST_LEVEL half;
  half.m_nWidth = std::max(1u, level.m_nWidth / 2);
  half.m_nHeight = std::max(1u, level.m_nHeight / 2);
  half.m_Pixels.resize(std::size_t{half.m_nWidth} * half.m_nHeight);
  for (unsigned y = 0; y < half.m_nHeight; ++y)
    for (unsigned x = 0; x < half.m_nWidth; ++x) {
      // The clamp matters where a side is already 1: both samples then read index 0, and the sum
      // still has four terms.
      const unsigned xs[2] = {2 * x, std::min(2 * x + 1, level.m_nWidth - 1)};
      const unsigned ys[2] = {2 * y, std::min(2 * y + 1, level.m_nHeight - 1)};
      unsigned alpha = 0, plain[3] = {}, weighted[3] = {};
      for (unsigned sy : ys)
        for (unsigned sx : xs) {
          const std::uint32_t c = level.m_Pixels[std::size_t{sy} * level.m_nWidth + sx];
          const unsigned a = Channel(c, 24);
          alpha += a;
          for (int i = 0; i < 3; ++i) {
            plain[i] += Channel(c, 16 - 8 * i);
            weighted[i] += Channel(c, 16 - 8 * i) * a;
          }
        }
      std::uint32_t out = ((alpha + 2) / 4) << 24;
      for (int i = 0; i < 3; ++i) {
        // Adding half the divisor rounds to nearest. One texel with red 255 and alpha 255 beside
        // three clear black ones gives red (65025 + 127) / 255 = 255 and alpha (255 + 2) / 4 = 64,
        // where a plain mean would darken the red to 64. If all four are clear the weights sum to
        // 0, so the plain mean avoids a division by zero.
        const unsigned value = alpha > 0 ? (weighted[i] + alpha / 2) / alpha : (plain[i] + 2) / 4;
        out |= static_cast<std::uint32_t>(value) << (16 - 8 * i);
      }
      half.m_Pixels[std::size_t{y} * half.m_nWidth + x] = out;
    }
  return half;
}

// Returns the share, 0 to 1, of sample points whose alpha reaches the cutoff, which is itself on a
// scale of 0 to 1.
double CMipChain::AlphaCoverage(const ST_LEVEL& level, float cutoff) {
  // 4 x 4 samples in each texel, the alpha filtered between the four nearest texels as the
  // sampler does (the edges clamped).
  constexpr int SAMPLES = 4;
  const auto alpha = [&level](int x, int y) {
    x = std::clamp(x, 0, static_cast<int>(level.m_nWidth) - 1);
    y = std::clamp(y, 0, static_cast<int>(level.m_nHeight) - 1);
    return static_cast<float>(Channel(level.m_Pixels[static_cast<std::size_t>(y) * level.m_nWidth + x], 24)) / 255.0f;
  };
  std::size_t passing = 0;
  for (unsigned y = 0; y < level.m_nHeight; ++y)
    for (unsigned x = 0; x < level.m_nWidth; ++x)
      for (int sy = 0; sy < SAMPLES; ++sy)
        for (int sx = 0; sx < SAMPLES; ++sx) {
          // The sample's place in texel units, measured from the texels' centres.
          const float u = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / SAMPLES - 0.5f;
          const float v = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / SAMPLES - 0.5f;
          // The floor is needed for negative places: the first sample of texel 0 lies at 0.125 -
          // 0.5 = -0.375, so x0 is -1 and fx 0.625. A plain cast would give 0 and a negative
          // fraction.
          const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
          const float fx = u - static_cast<float>(x0), fy = v - static_cast<float>(y0);
          const float top = alpha(x0, y0) + (alpha(x0 + 1, y0) - alpha(x0, y0)) * fx;
          const float bottom = alpha(x0, y0 + 1) + (alpha(x0 + 1, y0 + 1) - alpha(x0, y0 + 1)) * fx;
          passing += top + (bottom - top) * fy >= cutoff;
        }
  return static_cast<double>(passing) / (static_cast<double>(level.m_Pixels.size()) * SAMPLES * SAMPLES);
}

// Averaging changes how much of a picture passes an alpha test, so each level after fromLevel gets
// its own alpha scale, chosen to bring its coverage close to that of fromLevel. Levels up to and
// including fromLevel stay as they are, and a fromLevel beyond the chain does nothing.
void CMipChain::KeepAlphaCoverage(float cutoff, unsigned fromLevel) {
  if (fromLevel >= m_Levels.size()) return;
  const double target = AlphaCoverage(m_Levels[fromLevel], cutoff);
  // Works on a copy, so every trial scale starts from the level's unscaled alpha and rounding does
  // not build up.
  const auto scaled = [](const ST_LEVEL& level, float scale) {
    ST_LEVEL out = level;
    for (std::uint32_t& c : out.m_Pixels) {
      // The cap comes before the cast to keep alpha within its byte: 200 at scale 2 becomes 255,
      // not 400.
      const float a = std::min(255.0f, std::round(static_cast<float>(Channel(c, 24)) * scale));
      c = (c & 0xFFFFFFu) | static_cast<std::uint32_t>(a) << 24;
    }
    return out;
  };
  for (std::size_t i = fromLevel + 1; i < m_Levels.size(); ++i) {
    // The coverage grows with the scale: halve the interval towards the target's.
    float low = 0.0f, high = 64.0f;
    // After 24 halvings the interval of 64 is about 0.000004 wide. A scale that exactly meets the
    // target becomes the high end, so the search settles on the smallest such scale.
    for (int step = 0; step < 24; ++step) {
      const float middle = 0.5f * (low + high);
      (AlphaCoverage(scaled(m_Levels[i], middle), cutoff) < target ? low : high) = middle;
    }
    // Coverage moves in steps, so the two ends can lie on either side of the target. With a target
    // of 0.30 and coverages of 0.27 and 0.32 the errors are 0.03 and 0.02, and high is kept; a tie
    // also takes high.
    const double belowError = target - AlphaCoverage(scaled(m_Levels[i], low), cutoff);
    const double aboveError = AlphaCoverage(scaled(m_Levels[i], high), cutoff) - target;
    m_Levels[i] = scaled(m_Levels[i], belowError < aboveError ? low : high);
  }
}

std::string CMipChain::Dds(E_DDS_FORMAT format) const {
  constexpr std::uint32_t CAPS = 0x1, HEIGHT = 0x2, WIDTH = 0x4, PITCH = 0x8, PIXELFORMAT = 0x1000,
                          MIPMAPCOUNT = 0x20000, LINEARSIZE = 0x80000;
  constexpr std::uint32_t ALPHAPIXELS = 0x1, FOURCC = 0x4, RGB = 0x40;
  constexpr std::uint32_t CAPS_COMPLEX = 0x8, CAPS_TEXTURE = 0x1000, CAPS_MIPMAP = 0x400000;
  const ST_LEVEL& top = m_Levels.front();
  const bool dxt1 = format == DF_DXT1;
  const bool chain = m_Levels.size() > 1;
  std::string out = "DDS ";
  Put32(out, 124);
  // The LINEARSIZE or PITCH flag says how to read the size field after the width. A 10 x 6 texture
  // has 3 x 2 blocks, so it holds 48 for DXT1, and 10 * 4 = 40 otherwise.
  Put32(out, CAPS | HEIGHT | WIDTH | PIXELFORMAT | (dxt1 ? LINEARSIZE : PITCH) | (chain ? MIPMAPCOUNT : 0));
  Put32(out, top.m_nHeight);
  Put32(out, top.m_nWidth);
  // The pitch of a row, or the bytes of the largest level's blocks.
  Put32(out, dxt1 ? (top.m_nWidth + 3) / 4 * ((top.m_nHeight + 3) / 4) * 8 : top.m_nWidth * 4);
  Put32(out, 0);  // depth
  Put32(out, static_cast<std::uint32_t>(m_Levels.size()));
  for (int i = 0; i < 11; ++i) Put32(out, 0);
  Put32(out, 32);  // pixel format size
  if (dxt1) {
    Put32(out, FOURCC);
    out += "DXT1";
    // The bit count and the four channel masks mean nothing for DXT1, but must be present to fill
    // the 32 bytes of the pixel format.
    for (int i = 0; i < 5; ++i) Put32(out, 0);
  } else {
    Put32(out, RGB | ALPHAPIXELS);
    Put32(out, 0);  // four-cc
    Put32(out, 32);
    Put32(out, 0x00FF0000u);
    Put32(out, 0x0000FF00u);
    Put32(out, 0x000000FFu);
    Put32(out, 0xFF000000u);
  }
  Put32(out, CAPS_TEXTURE | (chain ? CAPS_COMPLEX | CAPS_MIPMAP : 0));
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  // The levels follow one another with no sizes or padding between them. A reader finds each by
  // halving the sides, rounding down and stopping at 1, so Halve must keep to that rule.
  for (const ST_LEVEL& level : m_Levels) {
    if (dxt1) {
      PutDxt1(out, level);
    } else {
      for (std::uint32_t pixel : level.m_Pixels) Put32(out, pixel);  // B, G, R, A in memory
    }
  }
  return out;
}
