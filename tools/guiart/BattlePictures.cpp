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

// The fire ball's sheet: 4 x 4 tiles of 64 pixels, played left to right and top to bottom,
// a flame that flares up, turns from white-yellow to deep red and fades out.
CCanvas FireSheet() {
  constexpr int tiles = 4;
  constexpr int side = 64;
  CCanvas canvas(tiles * side, tiles * side, 0);
  for (int tile = 0; tile < tiles * tiles; ++tile) {
    const float t = static_cast<float>(tile) / static_cast<float>(tiles * tiles - 1);
    const float radius = 10.0f + 18.0f * std::sin(t * PI * 0.8f + 0.3f);
    const float strength = t < 0.2f ? 0.5f + 2.5f * t : 1.0f - 0.85f * (t - 0.2f) / 0.8f;
    const std::uint32_t core = CCanvas::Mix(0xFFFFF0A0u, 0xFFC02008u, t);
    const std::uint32_t rim = CCanvas::Mix(0xFFFF8010u, 0xFF400404u, t);
    const int left = (tile % tiles) * side, top = (tile / tiles) * side;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const float d = std::hypot(x + 0.5f - side / 2.0f, y + 0.5f - side / 2.0f) / radius;
        const float alpha = d < 1.0f ? strength * (1.0f - d * d) : 0.0f;
        const std::uint32_t rgb = CCanvas::Mix(core, rim, std::fmin(1.0f, d)) & 0x00FFFFFFu;
        const auto a = static_cast<std::uint32_t>(std::fmin(1.0f, alpha) * 255.0f + 0.5f);
        canvas.Set(left + x, top + y, (a << 24) | rgb);
      }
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

// The end-of-battle pictures: a dusk sky over a dark field, the fallen one's sword stuck in
// the ground as a grave marker with its sign hung on it. Drawn small; the screen stretches
// them over the whole window.
constexpr int END_W = 400;
constexpr int END_H = 300;

enum class E_FALLEN_SIGN { Helmet, WingedHelmet, Shield, Staff };

CCanvas FallenPicture(std::uint32_t skyTop, std::uint32_t skyLow, E_FALLEN_SIGN sign) {
  constexpr std::uint32_t ground = 0xFF181410u;
  constexpr std::uint32_t steel = 0xFFB8BCC4u;
  constexpr std::uint32_t hilt = 0xFF6A4A28u;
  constexpr std::uint32_t gold = 0xFFD8B040u;
  CCanvas canvas(END_W, END_H, 0xFF000000u);
  canvas.VerticalGradient(0, 0, END_W, 200, skyTop, skyLow);
  // A low sun behind the hills, and the hills.
  canvas.Disc(200.0f, 200.0f, 46.0f, CCanvas::Mix(skyLow, 0xFFFFE0A0u, 0.6f));
  canvas.Disc(70.0f, 260.0f, 110.0f, ground);
  canvas.Disc(330.0f, 270.0f, 120.0f, ground);
  canvas.FillRect(0, 200, END_W, END_H, ground);
  // The sword: blade, cross guard, grip and pommel.
  canvas.FillRect(196, 120, 204, 236, steel);
  canvas.Triangle(200.0f, 232.0f, 196.0f, 204.0f, 244.0f, steel);
  canvas.FillRect(176, 112, 224, 120, hilt);
  canvas.FillRect(197, 88, 203, 112, hilt);
  canvas.Disc(200.0f, 86.0f, 5.0f, gold);
  switch (sign) {
    case E_FALLEN_SIGN::Helmet:
      canvas.Disc(200.0f, 150.0f, 16.0f, steel);
      canvas.FillRect(184, 150, 216, 166, steel);
      canvas.FillRect(190, 150, 210, 154, 0xFF202020u);
      break;
    case E_FALLEN_SIGN::WingedHelmet:
      canvas.Disc(200.0f, 150.0f, 16.0f, steel);
      canvas.FillRect(184, 150, 216, 166, steel);
      canvas.Triangle(176.0f, 128.0f, 170.0f, 186.0f, 152.0f, 0xFFF0F0F0u);
      canvas.Triangle(224.0f, 128.0f, 214.0f, 230.0f, 152.0f, 0xFFF0F0F0u);
      break;
    case E_FALLEN_SIGN::Shield:
      canvas.Triangle(200.0f, 176.0f, 180.0f, 220.0f, 140.0f, 0xFF3050A0u);
      canvas.FillRect(180, 132, 220, 142, 0xFF3050A0u);
      canvas.Diamond(200.0f, 150.0f, 6.0f, 9.0f, gold);
      break;
    case E_FALLEN_SIGN::Staff:
      canvas.FillRect(232, 96, 238, 236, hilt);
      canvas.Disc(235.0f, 92.0f, 8.0f, 0xFF60C0F0u);
      break;
  }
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
  files.push_back({"fireBall.tga", FireSheet().Tga()});
  // The defeat screen's pictures: the hero's own fall, and the falls of the story's companions
  // (Ilsa the valkyrie, Corin the shield bearer, Aldric the mage).
  files.push_back({"scrYouAreDead.tga", FallenPicture(0xFF200808u, 0xFF802010u, E_FALLEN_SIGN::Helmet).Tga()});
  files.push_back({"scrIlsaDead.tga", FallenPicture(0xFF101830u, 0xFF704060u, E_FALLEN_SIGN::WingedHelmet).Tga()});
  files.push_back({"scrCorinDead.tga", FallenPicture(0xFF181008u, 0xFF805020u, E_FALLEN_SIGN::Shield).Tga()});
  files.push_back({"scrAldricDead.tga", FallenPicture(0xFF081018u, 0xFF205070u, E_FALLEN_SIGN::Staff).Tga()});
  return files;
}
