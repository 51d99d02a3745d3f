#include "tools/model/gen/TuftModels.h"

#include <cmath>
#include <string>

namespace {

constexpr float kTuftPi = 3.14159265f;

// One layer's tufts: how many blades, how wide a tuft (the box's x extent), how tall. Few,
// thin blades: the tufts cover the screen's lower half on the map, and what they cost is
// mostly the pixels they cover, so each blade less is a cheaper frame.
struct STuftShape {
  const char* m_pTexture;
  int m_nBlades;
  float m_fWidth;
  float m_fHeight;
};
constexpr STuftShape kTuftLayers[2] = {{"Grass1Tuft.dds", 4, 0.35f, 0.3f}, {"Grass2Tuft.dds", 5, 1.0f, 0.7f}};

// A small fixed sequence in [0, 1) per variant, so every build writes the same tufts.
float TuftNoise(int variant, int blade, int salt) {
  const unsigned h = static_cast<unsigned>(variant * 7919 + blade * 104729 + salt * 1299709) * 2654435761u;
  return static_cast<float>((h >> 8) & 0xFFFF) / 65536.0f;
}

// Blades around the centre, each a triangle from a foot of two points to a leaning tip.
void BuildTuft(CGltfDocument& document, const std::string& name, const STuftShape& shape, int variant) {
  const float green[4] = {1, 1, 1, 1};
  const int material = document.AddMaterial(name, green, shape.m_pTexture);
  ST_GLTF_PRIMITIVE blades;
  blades.m_nMaterial = material;
  const float radius = shape.m_fWidth / 2;
  for (int b = 0; b < shape.m_nBlades; ++b) {
    const float angle = 2 * kTuftPi * (static_cast<float>(b) + TuftNoise(variant, b, 1) * 0.6f) /
                        static_cast<float>(shape.m_nBlades);
    // The first two blades reach the tuft's sides along x, so every variant has its width.
    const float out = b < 2 ? radius : radius * (0.35f + 0.55f * TuftNoise(variant, b, 2));
    const float sx = b < 2 ? (b == 0 ? 1.0f : -1.0f) : std::cos(angle);
    const float sz = b < 2 ? 0.0f : std::sin(angle);
    const float height = shape.m_fHeight * (0.6f + 0.4f * TuftNoise(variant, b, 3));
    const float foot = shape.m_fWidth * 0.04f;
    // The foot lies across the lean, near the centre; the tip leans outwards.
    const float footX = sx * out * 0.25f, footZ = sz * out * 0.25f;
    const float positions[3][3] = {{footX - sz * foot, 0, footZ + sx * foot},
                                   {footX + sz * foot, 0, footZ - sx * foot},
                                   {sx * out, height, sz * out}};
    // Lit mostly from above, a little from the blade's side.
    const float n[3] = {sx * 0.3f, 0.95f, sz * 0.3f};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const float uv[3][2] = {{0, 1}, {1, 1}, {0.5f, 0}};
    for (int v = 0; v < 3; ++v) {
      blades.m_Positions.insert(blades.m_Positions.end(), positions[v], positions[v] + 3);
      blades.m_Normals.insert(blades.m_Normals.end(), {n[0] / length, n[1] / length, n[2] / length});
      blades.m_Uv.insert(blades.m_Uv.end(), uv[v], uv[v] + 2);
      blades.m_Indices.push_back(static_cast<std::uint32_t>(3 * b + v));
    }
  }
  const float origin[3] = {0, 0, 0}, turn[4] = {0, 0, 0, 1};
  const int node = document.AddNode(name, origin, turn);
  document.SetMesh(node, document.AddMesh(name, {blades}));
}

}  // namespace

void CTuftModels::Grass1Tuft0(CGltfDocument& document) { BuildTuft(document, "Grass1Tuft0", kTuftLayers[0], 0); }
void CTuftModels::Grass1Tuft1(CGltfDocument& document) { BuildTuft(document, "Grass1Tuft1", kTuftLayers[0], 1); }
void CTuftModels::Grass1Tuft2(CGltfDocument& document) { BuildTuft(document, "Grass1Tuft2", kTuftLayers[0], 2); }
void CTuftModels::Grass2Tuft0(CGltfDocument& document) { BuildTuft(document, "Grass2Tuft0", kTuftLayers[1], 0); }
void CTuftModels::Grass2Tuft1(CGltfDocument& document) { BuildTuft(document, "Grass2Tuft1", kTuftLayers[1], 1); }
void CTuftModels::Grass2Tuft2(CGltfDocument& document) { BuildTuft(document, "Grass2Tuft2", kTuftLayers[1], 2); }
