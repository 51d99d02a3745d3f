#include "terrain/GrassColorMap.h"

#include <algorithm>
#include <cmath>

#include "core/DebugStream.h"
#include "core/GameException.h"

namespace {

// The pixel's red, green or blue byte (shift 16, 8, 0) as 0..1.
float Channel(std::uint32_t pixel, int shift) { return static_cast<float>((pixel >> shift) & 0xFF) / 255.0f; }

}  // namespace

void GrassColorMap::Init(const std::string& name, float width, float depth) {
  if (!(width > 0.0f)) throw CGameException("Width must be positive", "Grass", 1440);
  if (!(depth > 0.0f)) throw CGameException("Height must be positive", "Grass", 1445);
  _ColorMap.Load(name);
  m_fWidth = width;
  m_fDepth = depth;
  m_bInitialized = true;
  // A developer's note, not the player's: it goes to the debug stream.
  g_DebugStream << "GrassColorMap::Init :" << "\n\tWidth  = " << width << "\n\tHeight = " << depth
                << "\n\t_ColorMap.Width  = " << _ColorMap.GetWidth() << "\n\t_ColorMap.Height = " << _ColorMap.GetHeight()
                << "\n";
}

GrassColorMap::SColor GrassColorMap::Sample(float x, float z) const {
  if (!m_bInitialized) throw CGameException("GrassColorMap is not initialized", "grass", 44);
  // A point that is not a number samples the centre rather than an undefined pixel.
  x = std::isnan(x) ? 0.0f : std::clamp(x, -m_fWidth / 2, m_fWidth / 2);
  z = std::isnan(z) ? 0.0f : std::clamp(z, -m_fDepth / 2, m_fDepth / 2);
  const int width = _ColorMap.GetWidth(), height = _ColorMap.GetHeight();
  const float px = static_cast<float>(width) * (x + m_fWidth / 2) / m_fWidth;
  const float pz = static_cast<float>(height) * (m_fDepth / 2 - z) / m_fDepth;
  const int c = static_cast<int>(std::floor(px)), r = static_cast<int>(std::floor(pz));
  const float fx = px - static_cast<float>(c) - 0.5f, fz = pz - static_cast<float>(r) - 0.5f;
  // The column and row holding the point, and their neighbours on the point's side.
  const int c2 = std::clamp(fx >= 0 ? c + 1 : c - 1, 0, width - 1), r2 = std::clamp(fz >= 0 ? r + 1 : r - 1, 0, height - 1);
  const int c1 = std::clamp(c, 0, width - 1), r1 = std::clamp(r, 0, height - 1);
  const float wx = std::fabs(fx), wz = std::fabs(fz);
  const std::uint32_t p11 = _ColorMap.GetPixel(c1, r1), p21 = _ColorMap.GetPixel(c2, r1);
  const std::uint32_t p12 = _ColorMap.GetPixel(c1, r2), p22 = _ColorMap.GetPixel(c2, r2);
  SColor out{0, 0, 0, 1};
  float* channels[3] = {&out.r, &out.g, &out.b};
  for (int i = 0; i < 3; ++i) {
    const int shift = 16 - 8 * i;
    const float near = (1 - wx) * Channel(p11, shift) + wx * Channel(p21, shift);
    const float far = (1 - wx) * Channel(p12, shift) + wx * Channel(p22, shift);
    *channels[i] = (1 - wz) * near + wz * far;
  }
  return out;
}
