#include "tools/guiart/BattlePictures.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/guiart/Canvas.h"

namespace {

constexpr int GLOW_SIDE = 64;
constexpr int SKULL_SIDE = 64;
constexpr float PI = 3.14159265f;

// One frame of a glow: a soft ring that widens from the cell's middle and fades as it goes,
// with a steady faint disc under it.
CCanvas GlowFrame(int frame, std::uint32_t rgb) {
  CCanvas canvas(GLOW_SIDE, GLOW_SIDE, 0);
  const float t = static_cast<float>(frame) / static_cast<float>(BATTLE_GLOW_FRAMES);
  const float ringRadius = 8.0f + t * 22.0f;
  const float ringAlpha = 1.0f - 0.7f * t;
  const float centre = GLOW_SIDE / 2.0f;
  for (int y = 0; y < GLOW_SIDE; ++y) {
    for (int x = 0; x < GLOW_SIDE; ++x) {
      const float d = std::hypot(x + 0.5f - centre, y + 0.5f - centre);
      const float ring = std::exp(-(d - ringRadius) * (d - ringRadius) / 18.0f) * ringAlpha;
      const float disc = d < 30.0f ? 0.25f * (0.5f + 0.5f * std::cos(d / 30.0f * PI)) : 0.0f;
      const float alpha = std::fmin(1.0f, ring + disc);
      const auto a = static_cast<std::uint32_t>(alpha * 255.0f + 0.5f);
      canvas.Set(x, y, (a << 24) | (rgb & 0x00FFFFFFu));
    }
  }
  return canvas;
}

// A bone-white skull on a clear ground: the cranium, the jaw, dark eyes and nose, and teeth.
CCanvas Skull() {
  constexpr std::uint32_t bone = 0xFFF2EEDCu;
  constexpr std::uint32_t hole = 0xFF201810u;
  CCanvas canvas(SKULL_SIDE, SKULL_SIDE, 0);
  canvas.Disc(32.0f, 26.0f, 20.0f, bone);
  canvas.FillRect(20, 34, 44, 52, bone);
  canvas.Disc(24.0f, 28.0f, 6.0f, hole);
  canvas.Disc(40.0f, 28.0f, 6.0f, hole);
  canvas.Triangle(32.0f, 34.0f, 28.0f, 36.0f, 41.0f, hole);
  for (int x = 22; x < 44; x += 5) canvas.FillRect(x, 46, x + 1, 52, hole);
  return canvas;
}

}  // namespace

std::vector<ST_GUI_FILE> MakeBattlePictures() {
  std::vector<ST_GUI_FILE> files;
  const struct {
    const char* stem;
    std::uint32_t rgb;
  } glows[] = {{"glowmove", 0x0040E0FFu}, {"glowattack", 0x00FF3020u}};
  for (const auto& glow : glows) {
    for (int frame = 0; frame < BATTLE_GLOW_FRAMES; ++frame) {
      char name[32];
      std::snprintf(name, sizeof name, "%s%03d.tga", glow.stem, frame);
      files.push_back({name, GlowFrame(frame, glow.rgb).Tga()});
    }
  }
  files.push_back({"iskull.dds", Skull().Dds()});
  return files;
}
