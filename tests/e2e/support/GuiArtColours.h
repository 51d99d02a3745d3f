#pragma once
// Colours read back from screens drawn with the generated interface art: a channel of an
// ARGB colour, a comparison of the red, green and blue channels within a tolerance, the
// push button's face colour on a row of its vertical gradient, a picture seen through the
// checkered shade, and the share of two pictures that match.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/guiart/GuiArtLayout.h"

inline int Channel(std::uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

inline bool NearColour(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
  return true;
}

inline std::uint32_t FaceColour(std::uint32_t top, std::uint32_t bottom, int row) {
  const float t = static_cast<float>(row) / (nGuiArt::BUTTON_HEIGHT - 1);
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float a = static_cast<float>(Channel(top, shift)), b = static_cast<float>(Channel(bottom, shift));
    out |= static_cast<std::uint32_t>(a + (b - a) * t + 0.5f) << shift;
  }
  return out;
}

// True when `shown` is `under` seen through the checkered shade: half of it mixed with half of a
// checker square, dark (0x30343C), light (0x4E5460) or a filtered mix of the two, in every channel.
inline bool ShadedOver(std::uint32_t shown, std::uint32_t under, int tolerance = 4) {
  constexpr std::uint32_t dark = 0x30343Cu, light = 0x4E5460u;
  for (int shift : {0, 8, 16}) {
    const int low = (Channel(under, shift) + Channel(dark, shift)) / 2 - tolerance;
    const int high = (Channel(under, shift) + Channel(light, shift) + 1) / 2 + tolerance;
    if (Channel(shown, shift) < low || Channel(shown, shift) > high) return false;
  }
  return true;
}

// The share of pixels of two pictures of one size that match within the tolerance (0 for
// pictures of different sizes or none).
inline double SameShare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int tolerance) {
  if (a.size() != b.size() || a.empty()) return 0.0;
  std::size_t same = 0;
  for (std::size_t i = 0; i < a.size(); ++i) same += NearColour(a[i], b[i], tolerance) ? 1 : 0;
  return static_cast<double>(same) / static_cast<double>(a.size());
}
