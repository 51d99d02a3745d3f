/*
 * Builds a picture's smaller levels and writes them all as one DDS texture. The constructor checks
 * the size and calls Halve on the last level until it reaches 1 x 1; Halve takes its weights from
 * Spans, once for the columns and once for the rows. KeepAlphaCoverage then rescales the alpha of
 * the levels in place, measuring with AlphaCoverage, so it has to run before Dds, which encodes
 * the levels as they stand.
 */
#include "tools/image/MipChain.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "platform/LittleEndian.h"
#include "platform/PixelConvert.h"
#include "render/DdsHeader.h"

namespace {

unsigned Channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// How much of each texel of a side of `from` texels the texels of a side of `to` (at most
// `from`) cover, in units of 1 / to of a texel: texel d covers [d * from, (d + 1) * from)
// of the side scaled by `to`, texel s is [s * to, (s + 1) * to). Each of the `to` entries
// lists its texels and weights, which add up to `from`.
struct ST_SPAN {
  unsigned m_nFirst = 0;
  std::vector<std::uint64_t> m_Weights;
};
// Working in units of 1 / to keeps the weights whole numbers. From 5 texels to 2, entry 0 covers
// [0, 5) and gets weights 2, 2, 1 from texel 0 on; entry 1 covers [5, 10) and gets 1, 2, 2 from
// texel 2 on, so the middle texel is shared.
std::vector<ST_SPAN> Spans(unsigned from, unsigned to) {
  std::vector<ST_SPAN> spans(to);
  for (unsigned d = 0; d < to; ++d) {
    const std::uint64_t begin = std::uint64_t{d} * from, end = begin + from;
    spans[d].m_nFirst = static_cast<unsigned>(begin / to);
    for (std::uint64_t s = begin / to; s * to < end; ++s) {
      const std::uint64_t overlap = std::min(end, (s + 1) * to) - std::max(begin, s * to);
      spans[d].m_Weights.push_back(overlap);
    }
  }
  return spans;
}

}  // namespace

CMipChain::CMipChain(unsigned width, unsigned height, std::vector<std::uint32_t> pixels, bool fullChain) {
  // Halve and AlphaCoverage index the pixels without checks and rely on this. The product is taken
  // in size_t so that it does not wrap at 32 bits.
  if (width == 0 || height == 0 || pixels.size() != std::size_t{width} * height)
    throw std::invalid_argument("a mip chain needs width x height pixels");
  m_Levels.push_back({width, height, std::move(pixels)});
  // Goes on until both sides are 1: 5 x 2 gives 2 x 1, then 1 x 1.
  while (fullChain && (m_Levels.back().m_nWidth > 1 || m_Levels.back().m_nHeight > 1))
    m_Levels.push_back(Halve(m_Levels.back()));
}

CMipChain::ST_LEVEL CMipChain::Halve(const ST_LEVEL& level) {
  ST_LEVEL half;
  half.m_nWidth = CDdsHeader::Half(level.m_nWidth);
  half.m_nHeight = CDdsHeader::Half(level.m_nHeight);
  half.m_Pixels.resize(std::size_t{half.m_nWidth} * half.m_nHeight);
  const std::vector<ST_SPAN> columns = Spans(level.m_nWidth, half.m_nWidth);
  const std::vector<ST_SPAN> rows = Spans(level.m_nHeight, half.m_nHeight);
  // Every texel's weights add up to this; the sums are exact, and rounded once.
  const std::uint64_t total = std::uint64_t{level.m_nWidth} * level.m_nHeight;
  for (unsigned y = 0; y < half.m_nHeight; ++y)
    for (unsigned x = 0; x < half.m_nWidth; ++x) {
      // alpha sums alpha times weight, weighted sums colour times alpha times weight, and plain
      // sums colour times weight for the case where no covered texel has any alpha.
      std::uint64_t alpha = 0, plain[3] = {}, weighted[3] = {};
      const ST_SPAN& row = rows[y];
      const ST_SPAN& column = columns[x];
      for (std::size_t j = 0; j < row.m_Weights.size(); ++j)
        for (std::size_t i = 0; i < column.m_Weights.size(); ++i) {
          const std::uint32_t c =
              level.m_Pixels[(std::size_t{row.m_nFirst} + j) * level.m_nWidth + column.m_nFirst + i];
          const std::uint64_t weight = row.m_Weights[j] * column.m_Weights[i];
          const std::uint64_t a = Channel(c, 24) * weight;
          alpha += a;
          for (int k = 0; k < 3; ++k) {
            plain[k] += Channel(c, 16 - 8 * k) * weight;
            weighted[k] += Channel(c, 16 - 8 * k) * a;
          }
        }
      std::uint32_t out = static_cast<std::uint32_t>((alpha + total / 2) / total) << 24;
      for (int k = 0; k < 3; ++k) {
        // Dividing by the alpha sum leaves clear texels out of the colour. One opaque green texel
        // and three clear black ones give alpha (255 + 2) / 4 = 64 and green still 255. With an
        // alpha sum of 0 the plain average avoids a division by zero and keeps the colour.
        const std::uint64_t value = alpha > 0 ? (weighted[k] + alpha / 2) / alpha : (plain[k] + total / 2) / total;
        out |= static_cast<std::uint32_t>(value) << (16 - 8 * k);
      }
      half.m_Pixels[std::size_t{y} * half.m_nWidth + x] = out;
    }
  return half;
}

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
          // The first sample of texel 0 lies at 0.125 - 0.5 = -0.375. floor gives x0 = -1 and a
          // fraction of 0.625, where a plain cast would give 0 and a negative fraction; alpha()
          // then clamps -1 to the edge texel.
          const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
          const float fx = u - static_cast<float>(x0), fy = v - static_cast<float>(y0);
          const float top = alpha(x0, y0) + (alpha(x0 + 1, y0) - alpha(x0, y0)) * fx;
          const float bottom = alpha(x0, y0 + 1) + (alpha(x0 + 1, y0 + 1) - alpha(x0, y0 + 1)) * fx;
          passing += top + (bottom - top) * fy >= cutoff;
        }
  return static_cast<double>(passing) / (static_cast<double>(level.m_Pixels.size()) * SAMPLES * SAMPLES);
}

void CMipChain::KeepAlphaCoverage(float cutoff, unsigned fromLevel) {
  // There is no level to take the target from.
  if (fromLevel >= m_Levels.size()) return;
  const double target = AlphaCoverage(m_Levels[fromLevel], cutoff);
  const auto scaled = [](const ST_LEVEL& level, float scale) {
    ST_LEVEL out = level;
    for (std::uint32_t& c : out.m_Pixels) {
      // The cap at 255 keeps a large scale from spilling out of the alpha byte.
      const float a = std::min(255.0f, std::round(static_cast<float>(Channel(c, 24)) * scale));
      c = (c & 0xFFFFFFu) | static_cast<std::uint32_t>(a) << 24;
    }
    return out;
  };
  for (std::size_t i = fromLevel + 1; i < m_Levels.size(); ++i) {
    // The coverage grows with the scale: halve the interval towards the target's.
    float low = 0.0f, high = 64.0f;
    // Each try scales the level's stored alpha, which is replaced only after the search, so
    // rounding does not build up. 24 halvings narrow the range of 64 to about 0.000004.
    for (int step = 0; step < 24; ++step) {
      const float middle = 0.5f * (low + high);
      (AlphaCoverage(scaled(m_Levels[i], middle), cutoff) < target ? low : high) = middle;
    }
    // Alpha is rounded to whole bytes, so coverage moves in jumps and may not meet the target; the
    // end that comes nearer wins, and high wins a tie.
    const double belowError = target - AlphaCoverage(scaled(m_Levels[i], low), cutoff);
    const double aboveError = AlphaCoverage(scaled(m_Levels[i], high), cutoff) - target;
    m_Levels[i] = scaled(m_Levels[i], belowError < aboveError ? low : high);
  }
}

std::string CMipChain::Dds(E_DDS_FORMAT format) const {
  const ST_LEVEL& top = m_Levels.front();
  const D3DFORMAT d3dFormat = format == DF_DXT1 ? D3DFMT_DXT1 : D3DFMT_A8R8G8B8;
  std::string out = CDdsHeader::FileHeader(top.m_nWidth, top.m_nHeight, static_cast<unsigned>(m_Levels.size()), d3dFormat);
  CDdsHeader layout;
  // Reading back the header just written gives the level sizes by the same rules a reader of the
  // file applies.
  layout.Parse(reinterpret_cast<const unsigned char*>(out.data()), out.size(), out.size(), "mip chain");
  for (const ST_LEVEL& level : m_Levels) {
    std::vector<std::uint8_t> bytes(layout.FileLevelBytes(level.m_nWidth, level.m_nHeight));
    // DXT1 needs the level's width and height to form its blocks. The uncompressed format has no
    // padding between rows, so the whole level is encoded as one long row.
    const bool encoded =
        format == DF_DXT1
            ? EncodeDxtFromArgb(d3dFormat, level.m_Pixels.data(), level.m_nWidth, level.m_nHeight, bytes.data())
            : EncodeRowFromArgb(d3dFormat, level.m_Pixels.data(), bytes.data(),
                                static_cast<UINT>(level.m_Pixels.size()));
    if (!encoded) throw std::logic_error("the texel encoder refused its own format");
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  return out;
}
