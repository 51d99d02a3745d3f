/*
 * Draws simple shapes into a pixel array in memory and turns the result into the bytes of a TGA,
 * DDS or BMP file. Every shape ends in Set, which clips to the canvas, so shapes may reach past
 * the edges. Drawing replaces pixels, alpha included, and does not blend, so later shapes cover
 * earlier ones and the order of calls decides the picture. Rectangles take whole pixels with the
 * right and bottom edges excluded; round and slanted shapes test pixel centres and have hard
 * edges.
 */
#include "tools/guiart/Canvas.h"

#include <algorithm>
#include <cmath>

#include "tools/image/ImageFiles.h"

CCanvas::CCanvas(int width, int height, std::uint32_t colour)
    : m_nWidth(width), m_nHeight(height), m_Pixels(static_cast<std::size_t>(width) * height, colour) {}

// Outside the canvas this reads 0, the same as a fully clear pixel.
std::uint32_t CCanvas::Get(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return 0;
  return m_Pixels[static_cast<std::size_t>(y) * m_nWidth + x];
}

void CCanvas::Set(int x, int y, std::uint32_t colour) {
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return;
  m_Pixels[static_cast<std::size_t>(y) * m_nWidth + x] = colour;
}

// Blends each of the four channels, alpha too, from a at t = 0 to b at t = 1: 32 towards 64 at
// 0.25 gives 40. A t outside 0 to 1 is no blend, and the cap only keeps a channel from spilling
// into its neighbour.
std::uint32_t CCanvas::Mix(std::uint32_t a, std::uint32_t b, float t) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
    const auto c = static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t));
    out |= std::min(c, 255u) << shift;
  }
  return out;
}

void CCanvas::FillRect(int x0, int y0, int x1, int y1, std::uint32_t colour) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) Set(x, y, colour);
}

void CCanvas::VerticalGradient(int x0, int y0, int x1, int y1, std::uint32_t top, std::uint32_t bottom) {
  // One less than the row count, so that the last row gets exactly the bottom colour: 48 rows
  // divide by 47. The minimum of 1 avoids dividing by zero for a single row.
  const int rows = std::max(y1 - y0 - 1, 1);
  for (int y = y0; y < y1; ++y) FillRect(x0, y, x1, y + 1, Mix(top, bottom, static_cast<float>(y - y0) / rows));
}

void CCanvas::Frame(int x0, int y0, int x1, int y1, int thickness, std::uint32_t colour) {
  FillRect(x0, y0, x1, y0 + thickness, colour);
  FillRect(x0, y1 - thickness, x1, y1, colour);
  FillRect(x0, y0, x0 + thickness, y1, colour);
  FillRect(x1 - thickness, y0, x1, y1, colour);
}

void CCanvas::Bevel(int x0, int y0, int x1, int y1, int thickness, std::uint32_t light, std::uint32_t dark) {
  FillRect(x0, y1 - thickness, x1, y1, dark);
  FillRect(x1 - thickness, y0, x1, y1, dark);
  // The light edges stop short of the far ends, which leaves the top-right and bottom-left corners
  // dark. On a 96 x 48 button with thickness 3 the light top ends at x = 93.
  FillRect(x0, y0, x1 - thickness, y0 + thickness, light);
  FillRect(x0, y0, x0 + thickness, y1 - thickness, light);
}

// The inner radius is below zero because Ring leaves out distances equal to it; with 0, a pixel
// centred exactly on the disc's middle would stay unpainted.
void CCanvas::Disc(float cx, float cy, float radius, std::uint32_t colour) { Ring(cx, cy, -1.0f, radius, colour); }

void CCanvas::Ring(float cx, float cy, float inner, float outer, std::uint32_t colour) {
  for (int y = 0; y < m_nHeight; ++y)
    for (int x = 0; x < m_nWidth; ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      if (d <= outer && d > inner) Set(x, y, colour);
    }
}

// Both radii must be above zero, since the distances are divided by them.
void CCanvas::Diamond(float cx, float cy, float rx, float ry, std::uint32_t colour) {
  for (int y = 0; y < m_nHeight; ++y)
    for (int x = 0; x < m_nWidth; ++x)
      if (std::fabs(x + 0.5f - cx) / rx + std::fabs(y + 0.5f - cy) / ry <= 1.0f) Set(x, y, colour);
}

void CCanvas::Triangle(float apexX, float top, float left, float right, float bottom, std::uint32_t colour) {
  for (int y = 0; y < m_nHeight; ++y) {
    const float py = y + 0.5f;
    if (py < top || py > bottom) continue;
    // Rows outside the height are already skipped, so t stays within 0 to 1 as long as bottom lies
    // below top. With apex 32, top 34, left 28, right 36 and bottom 41, row 37 has t = 3.5 / 7 =
    // 0.5 and spans 30 to 34, painting pixels 30 to 33.
    const float t = (py - top) / (bottom - top);
    const float from = apexX + (left - apexX) * t, to = apexX + (right - apexX) * t;
    for (int x = 0; x < m_nWidth; ++x)
      if (x + 0.5f >= from && x + 0.5f <= to) Set(x, y, colour);
  }
}

std::string CCanvas::Tga() const {
  return MakeTga32(static_cast<unsigned>(m_nWidth), static_cast<unsigned>(m_nHeight), m_Pixels);
}

std::string CCanvas::Dds() const {
  return MakeDdsA8R8G8B8(static_cast<unsigned>(m_nWidth), static_cast<unsigned>(m_nHeight), m_Pixels);
}

// Alpha is dropped here, so clear pixels come out in whatever colour they carry.
std::string CCanvas::Bmp24() const {
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and one zero.
  const std::uint32_t stride = (static_cast<std::uint32_t>(m_nWidth) * 3 + 3) & ~3u;
  const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(m_nHeight);
  std::string out;
  auto put = [&out](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  out += "BM";
  put(14 + 40 + imageSize, 4);
  put(0, 4);
  put(14 + 40, 4);
  put(40, 4);  // BITMAPINFOHEADER
  put(static_cast<std::uint32_t>(m_nWidth), 4);
  put(static_cast<std::uint32_t>(m_nHeight), 4);  // bottom row first
  put(1, 2);
  put(24, 2);
  put(0, 4);  // no compression
  put(imageSize, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  // A positive height in the header promises the bottom row first, so the rows must be written
  // upwards.
  for (int y = m_nHeight - 1; y >= 0; --y) {
    for (int x = 0; x < m_nWidth; ++x) put(Get(x, y) & 0xFFFFFFu, 3);  // blue, green, red
    out.append(stride - static_cast<std::uint32_t>(m_nWidth) * 3, '\0');
  }
  return out;
}
