#pragma once
// A picture being drawn: 0xAARRGGBB pixels, top row first, with the few shapes the interface
// art is made of. Shapes are clipped to the picture; colours replace what was there.
#include <cstdint>
#include <string>
#include <vector>

class CCanvas {
 public:
  CCanvas(int width, int height, std::uint32_t colour = 0);

  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  std::uint32_t Get(int x, int y) const;
  void Set(int x, int y, std::uint32_t colour);

  // The rectangle [x0, x1) x [y0, y1).
  void FillRect(int x0, int y0, int x1, int y1, std::uint32_t colour);
  // From `top` on the first row to `bottom` on the last one of the rectangle.
  void VerticalGradient(int x0, int y0, int x1, int y1, std::uint32_t top, std::uint32_t bottom);
  // A frame `thickness` pixels wide just inside the rectangle.
  void Frame(int x0, int y0, int x1, int y1, int thickness, std::uint32_t colour);
  // A raised edge: light on the top and left, dark on the bottom and right.
  void Bevel(int x0, int y0, int x1, int y1, int thickness, std::uint32_t light, std::uint32_t dark);
  // Pixels whose centre lies within the disc.
  void Disc(float cx, float cy, float radius, std::uint32_t colour);
  void Ring(float cx, float cy, float inner, float outer, std::uint32_t colour);
  // Pixels whose centre lies inside |dx| / rx + |dy| / ry <= 1.
  void Diamond(float cx, float cy, float rx, float ry, std::uint32_t colour);
  // The triangle with its apex at (apexX, top) and its base from left to right on `bottom`.
  void Triangle(float apexX, float top, float left, float right, float bottom, std::uint32_t colour);

  // The files: 32-bit TGA with alpha, A8R8G8B8 DDS, and a 24-bit BMP without alpha.
  std::string Tga() const;
  std::string Dds() const;
  std::string Bmp24() const;

  // Channel-wise mix of a and b: t = 0 gives a, t = 1 gives b.
  static std::uint32_t Mix(std::uint32_t a, std::uint32_t b, float t);

 private:
  int m_nWidth;
  int m_nHeight;
  std::vector<std::uint32_t> m_Pixels;
};
