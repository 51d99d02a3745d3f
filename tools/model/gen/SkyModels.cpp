/*
 * Builds the sky dome and the cloud layer as grids of rings around the y axis. Both methods lay
 * down the vertices ring by ring from the middle outwards, let RingIndices join neighbouring
 * rings, and hand the result to AddModel, which gives it a material, a mesh and a node of the same
 * name. The vertex order must match what RingIndices expects: slices + 1 vertices to a ring.
 */
#include "tools/model/gen/SkyModels.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr float PI = 3.14159265f;
constexpr float SKY_RADIUS = 3000.0f;
constexpr float SKIRT = 0.15f;  // of the radius, below the horizon
constexpr int SKY_SLICES = 32;
constexpr int SKY_RINGS = 12;
constexpr float CLOUD_RADIUS = 4000.0f;
constexpr float CLOUD_HEIGHT = 600.0f;
constexpr float CLOUD_DROP = 450.0f;  // how far the rim lies below the centre
constexpr int CLOUD_SLICES = 32;
constexpr int CLOUD_RINGS = 8;

// A grid of rings x (slices + 1) vertices (the seam doubled for its u) as triangles.
void RingIndices(ST_GLTF_PRIMITIVE& p, int rings, int slices) {
  const int row = slices + 1;
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < slices; ++s) {
      // a and b lie on one ring, c and d on the next. With 32 slices the first quad is 0, 1, 33,
      // 34. This winding faces the inside of the dome and the underside of the clouds.
      const auto a = static_cast<std::uint32_t>(r * row + s), b = a + 1, c = a + static_cast<std::uint32_t>(row),
                 d = c + 1;
      p.m_Indices.insert(p.m_Indices.end(), {a, c, b, b, c, d});
    }
  }
}

// Works on a copy because the material number is known only once the document has added the
// material.
void AddModel(CGltfDocument& document, const char* name, const ST_GLTF_PRIMITIVE& primitive) {
  const float white[4] = {1, 1, 1, 1};
  ST_GLTF_PRIMITIVE p = primitive;
  p.m_nMaterial = document.AddMaterial(name, white);
  const int mesh = document.AddMesh(name, {p});
  const float origin[3] = {0, 0, 0}, rotation[4] = {0, 0, 0, 1};
  document.SetMesh(document.AddNode(name, origin, rotation), mesh);
}

}  // namespace

void CSkyModels::Sky(CGltfDocument& document) {
  ST_GLTF_PRIMITIVE p;
  // Rings from the zenith down to the horizon, then one more ring for the skirt.
  for (int r = 0; r <= SKY_RINGS + 1; ++r) {
    const bool skirt = r > SKY_RINGS;
    // The skirt ring is clamped to the horizon's angle, so it keeps that ring's x, z and v and
    // differs in height alone: -0.15 * 3000 = -450.
    const float polar = 0.5f * PI * static_cast<float>(std::min(r, SKY_RINGS)) / SKY_RINGS;
    for (int s = 0; s <= SKY_SLICES; ++s) {
      const float azimuth = 2.0f * PI * static_cast<float>(s) / SKY_SLICES;
      const float x = std::sin(polar) * std::cos(azimuth), z = std::sin(polar) * std::sin(azimuth);
      const float y = skirt ? -SKIRT : std::cos(polar);
      p.m_Positions.insert(p.m_Positions.end(), {x * SKY_RADIUS, y * SKY_RADIUS, z * SKY_RADIUS});
      // Facing inwards: the camera is inside.
      p.m_Normals.insert(p.m_Normals.end(), {-x, -y, -z});
      p.m_Uv.insert(p.m_Uv.end(), {static_cast<float>(s) / SKY_SLICES, polar / (0.5f * PI)});
    }
  }
  RingIndices(p, SKY_RINGS + 1, SKY_SLICES);
  AddModel(document, "sky", p);
}

void CSkyModels::Clouds(CGltfDocument& document) {
  ST_GLTF_PRIMITIVE p;
  for (int r = 0; r <= CLOUD_RINGS; ++r) {
    const float f = static_cast<float>(r) / CLOUD_RINGS;
    for (int s = 0; s <= CLOUD_SLICES; ++s) {
      const float azimuth = 2.0f * PI * static_cast<float>(s) / CLOUD_SLICES;
      const float x = f * std::cos(azimuth), z = f * std::sin(azimuth);
      // The drop grows with the square of the distance from the centre: height 600 in the middle,
      // 487.5 halfway out and 150 at the rim.
      p.m_Positions.insert(p.m_Positions.end(),
                           {x * CLOUD_RADIUS, CLOUD_HEIGHT - CLOUD_DROP * f * f, z * CLOUD_RADIUS});
      p.m_Normals.insert(p.m_Normals.end(), {0, -1, 0});
      // x and z are still on the unit disc here, so the centre maps to (0.5, 0.5) and the rim
      // touches the edges of the texture.
      p.m_Uv.insert(p.m_Uv.end(), {0.5f + 0.5f * x, 0.5f + 0.5f * z});
    }
  }
  RingIndices(p, CLOUD_RINGS, CLOUD_SLICES);
  AddModel(document, "clouds", p);
}
