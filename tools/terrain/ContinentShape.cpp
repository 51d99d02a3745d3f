#include "tools/terrain/ContinentShape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr float kPi = 3.14159265f;
// Metres between the lattice points of the roughness.
constexpr float kRoughnessCell = 60.0f;

// 1 at 0, 0 at 1 and beyond, smooth at both ends.
float Bell(float t) {
  if (t >= 1.0f) return 0.0f;
  const float c = 0.5f + 0.5f * std::cos(kPi * t);
  return c;
}

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace

CContinentShape::CContinentShape(const CContinentDescription& description) : m_Description(description) {}

float CContinentShape::Lattice(int x, int z) const {
  std::uint32_t h = m_Description.m_nSeed * 0x9E3779B1u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(z) * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  return static_cast<float>(h & 0xFFFFu) / 32767.5f - 1.0f;
}

float CContinentShape::Roughness(float x, float z) const {
  const float gx = x / kRoughnessCell, gz = z / kRoughnessCell;
  const float fx = std::floor(gx), fz = std::floor(gz);
  const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
  const float tx = Smooth(gx - fx), tz = Smooth(gz - fz);
  const float a = Lattice(ix, iz) + (Lattice(ix + 1, iz) - Lattice(ix, iz)) * tx;
  const float b = Lattice(ix, iz + 1) + (Lattice(ix + 1, iz + 1) - Lattice(ix, iz + 1)) * tx;
  return a + (b - a) * tz;
}

float CContinentShape::Height(float x, float z) const {
  const CContinentDescription& d = m_Description;
  float h = d.m_fGroundHeight + d.m_fRoughness * Roughness(x, z);
  for (const CContinentDescription::ST_HILL& hill : d.m_Hills)
    h += hill.m_fHeight * Bell(std::hypot(x - hill.m_fX, z - hill.m_fZ) / hill.m_fRadius);
  for (const CContinentDescription::ST_VALLEY& valley : d.m_Valleys) {
    const float vx = valley.m_fX1 - valley.m_fX0, vz = valley.m_fZ1 - valley.m_fZ0;
    const float length2 = vx * vx + vz * vz;
    const float t = length2 > 0 ? std::clamp(((x - valley.m_fX0) * vx + (z - valley.m_fZ0) * vz) / length2, 0.0f, 1.0f) : 0.0f;
    const float distance = std::hypot(x - (valley.m_fX0 + t * vx), z - (valley.m_fZ0 + t * vz));
    h -= valley.m_fDepth * Bell(distance / valley.m_fWidth);
  }
  // A lake pulls the ground down to its depth below the water at the centre.
  for (const CContinentDescription::ST_HILL& lake : d.m_Lakes) {
    const float w = Bell(std::hypot(x - lake.m_fX, z - lake.m_fZ) / lake.m_fRadius);
    h += (-lake.m_fHeight - h) * std::min(1.0f, 1.6f * w);
  }
  // The sea: beyond the coast line (a slow wave along z) the ground falls to the sea depth.
  const float coast = d.m_fX0 + d.m_fCoastOffset + 0.04f * d.m_fSide * std::sin(z * 2.0f * kPi / d.m_fSide * 1.5f);
  const float sea = Smooth((coast - x) / d.m_fShoreWidth + 0.5f);
  h += (-d.m_fSeaDepth - h) * sea;
  // The bank: just under the water the ground drops steeply, so that a walk into the sea
  // or a lake ends at the waterline instead of wading far out through the shallows.
  if (h < 0.0f) h -= d.m_fBankDepth * std::min(1.0f, -h / d.m_fBankDrop);
  return h;
}

float CContinentShape::WalkHeight(float x, float z) const {
  const float h = Height(x, z);
  const float floor = m_Description.m_fFloorDepth;
  // The depth eases from the waterline toward the floor depth and never reaches it (the
  // slope at the waterline kept).
  return h < 0.0f && floor > 0.0f ? -floor * std::tanh(-h / floor) : h;
}

void CContinentShape::Normal(float x, float z, float step, float normal[3]) const {
  const float dx = (Height(x + step, z) - Height(x - step, z)) / (2 * step);
  const float dz = (Height(x, z + step) - Height(x, z - step)) / (2 * step);
  const float length = std::sqrt(dx * dx + 1 + dz * dz);
  normal[0] = -dx / length;
  normal[1] = 1 / length;
  normal[2] = -dz / length;
}
