#pragma once
// Measures of the running game's pictures (ARGB, rows top first) as a player judges them:
// how much of a picture changed against another, and whether a view of the world map shows
// the ground below and the sky above.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The share of pixels that differ clearly (by more than 30 over the three colours) between
// two pictures of the same size; 1 for pictures of different sizes.
inline double ChangedShare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.empty() || a.size() != b.size()) return 1.0;
  std::size_t changed = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int d = 0;
    for (int shift : {0, 8, 16}) d += std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF));
    changed += d > 30;
  }
  return static_cast<double>(changed) / static_cast<double>(a.size());
}

// The height of the world map's bar of screen buttons along the bottom of the harness's
// 480 x 360 window.
constexpr int kWorldBarHeight = 44;

// Shares of a world map's view above the bar of screen buttons along the bottom.
struct ST_VIEW_SHARES {
  double lowerSky = 0;  // of the lower half: sky-blue or black (a view from under the ground)
  double topBlack = 0;  // of the top eighth: black
  double topSky = 0;    // of the top eighth: sky-blue
  double pink = 0;      // of the whole view: magenta (a texture missing)
};

inline ST_VIEW_SHARES ViewShares(const std::vector<std::uint32_t>& screen, int width, int height, int bar) {
  ST_VIEW_SHARES s;
  int lower = 0, top = 0;
  for (int y = 0; y < height - bar; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = screen[static_cast<std::size_t>(y) * width + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      const bool black = r + g + b < 40;
      const bool sky = b > r + 40 && b > g + 20;
      if (r > 170 && b > 150 && g < 110) s.pink += 1;
      if (y >= height / 2) {
        ++lower;
        if (black || sky) s.lowerSky += 1;
      } else if (y < height / 8) {
        ++top;
        if (black) s.topBlack += 1;
        if (sky) s.topSky += 1;
      }
    }
  }
  s.lowerSky /= lower;
  s.topBlack /= top;
  s.topSky /= top;
  s.pink /= static_cast<double>(width) * (height - bar);
  return s;
}
