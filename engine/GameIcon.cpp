#include "engine/GameIcon.h"

#include <cmath>

#include "platform/Window.h"

namespace {

constexpr DWORD CLEAR = 0x00000000;
constexpr DWORD NIGHT_BLUE = 0xFF1B2A4A;
constexpr DWORD GOLD = 0xFFD4A640;
constexpr DWORD RAVEN = 0xFF0C0C10;
constexpr DWORD EYE = 0xFFE8D8A0;

// Inside the ellipse centred at (cx, cy) with half-axes rx, ry.
bool InEllipse(float x, float y, float cx, float cy, float rx, float ry) {
  const float dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1.0f;
}

// Inside the triangle a, b, c (either winding).
bool InTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
  const float d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by);
  const float d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy);
  const float d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay);
  const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

DWORD PixelAt(float x, float y) {
  const float r = std::hypot(x - 16.0f, y - 16.0f);
  if (r > 15.5f) return CLEAR;
  if (r > 13.5f) return GOLD;
  if (InEllipse(x, y, 12.5f, 11.5f, 1.2f, 1.2f)) return EYE;
  const bool head = InEllipse(x, y, 13.0f, 12.0f, 4.2f, 3.8f);
  const bool beak = InTriangle(x, y, 8.0f, 10.5f, 2.5f, 13.5f, 9.0f, 14.0f);
  const bool body = InEllipse(x, y, 18.0f, 19.0f, 7.5f, 5.0f);
  const bool tail = InTriangle(x, y, 23.0f, 17.0f, 29.0f, 25.0f, 22.5f, 23.0f);
  const bool wing = InTriangle(x, y, 14.0f, 17.0f, 26.0f, 12.0f, 22.0f, 21.0f);
  const bool legs = (std::fabs(x - 16.5f) < 0.6f || std::fabs(x - 19.5f) < 0.6f) && y > 23.0f && y < 27.5f;
  if (head || beak || body || tail || wing || legs) return RAVEN;
  return NIGHT_BLUE;
}

}  // namespace

std::vector<DWORD> GameIconPixels() {
  std::vector<DWORD> pixels(static_cast<std::size_t>(GAME_ICON_SIZE) * GAME_ICON_SIZE);
  for (int y = 0; y < GAME_ICON_SIZE; ++y)
    for (int x = 0; x < GAME_ICON_SIZE; ++x)
      pixels[static_cast<std::size_t>(y) * GAME_ICON_SIZE + x] = PixelAt(x + 0.5f, y + 0.5f);
  return pixels;
}

bool RegisterGameIcon() {
  const std::vector<DWORD> pixels = GameIconPixels();
  return RegisterIconResource(GAME_ICON_RESOURCE, GAME_ICON_SIZE, pixels.data()) != FALSE;
}
