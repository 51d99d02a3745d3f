#include "tools/model/gen/ButterflyModels.h"

#include <array>
#include <string>

#include "tools/model/gen/Palette.h"
#include "tools/model/gen/ShapeBuilder.h"

namespace {

// The look of one kind: wing size (x outwards, z along the body) and colours.
struct SButterflyLook {
  float m_fSpan;   // one wing's length outwards
  float m_fDepth;  // one wing's half size along the body
  int m_nWing, m_nTip;
};

// The wing's turn about the body (degrees, positive raises the right wing) over one beat.
constexpr float kBeatTimes[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f};
constexpr float kBeatAngles[] = {10.0f, 60.0f, 10.0f, -35.0f, 10.0f};

// One wing on the side sign (+1 right, -1 left): an inner and an outer panel and a tip.
CShapeBuilder Wing(const SButterflyLook& look, float side) {
  CShapeBuilder wing(PAL_COUNT);
  const float inner = look.m_fSpan * 0.55f, outer = look.m_fSpan - inner;
  wing.Box({side * inner / 2, 0, look.m_fDepth * 0.15f}, {inner / 2, 0.004f, look.m_fDepth}, look.m_nWing);
  wing.Box({side * (inner + outer / 2), 0, look.m_fDepth * 0.35f}, {outer / 2, 0.004f, look.m_fDepth * 0.75f},
           look.m_nWing);
  wing.Box({side * (look.m_fSpan - outer * 0.3f), 0.002f, look.m_fDepth * 0.6f},
           {outer * 0.3f, 0.004f, look.m_fDepth * 0.35f}, look.m_nTip);
  return wing;
}

void Butterfly(CGltfDocument& document, const SButterflyLook& look) {
  CPalette::AddMaterials(document);
  const float identity[4] = {0, 0, 0, 1};
  CShapeBuilder body(PAL_COUNT);
  body.Box({0, 0, 0}, {0.025f, 0.025f, 0.14f}, PAL_DARK);
  body.Box({0, 0.01f, 0.17f}, {0.03f, 0.03f, 0.03f}, PAL_DARK);  // the head, at +z
  const float at[3] = {0, 0.05f, 0};
  const int root = document.AddNode("Body", at, identity);
  document.SetMesh(root, document.AddMesh("Body", body.Primitives()));

  std::vector<ST_GLTF_CHANNEL> channels;
  for (const float side : {1.0f, -1.0f}) {
    const std::string name = side > 0 ? "WingRight" : "WingLeft";
    const float origin[3] = {0, 0, 0};
    const int node = document.AddNode(name, origin, identity, root);
    document.SetMesh(node, document.AddMesh(name, Wing(look, side).Primitives()));
    ST_GLTF_CHANNEL flap;
    flap.m_nNode = node;
    flap.m_sPath = "rotation";
    for (std::size_t k = 0; k < std::size(kBeatTimes); ++k) {
      // The wings turn about the body's axis, mirrored on the two sides.
      const std::array<float, 4> q = EulerQuaternion({0, 0, side * kBeatAngles[k]});
      flap.m_Times.push_back(kBeatTimes[k]);
      flap.m_Values.insert(flap.m_Values.end(), q.begin(), q.end());
    }
    channels.push_back(flap);
  }
  document.AddAnimation("Flap", channels);
}

}  // namespace

void CButterflyModels::Butterfly1(CGltfDocument& document) { Butterfly(document, {0.32f, 0.14f, PAL_GOLD, PAL_PURPLE}); }

void CButterflyModels::Butterfly2(CGltfDocument& document) { Butterfly(document, {0.36f, 0.18f, PAL_BLUE, PAL_WHITE}); }
