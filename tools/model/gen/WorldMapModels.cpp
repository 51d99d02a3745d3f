#include "tools/model/gen/WorldMapModels.h"

#include <cmath>
#include <string>
#include <vector>

#include "tools/model/gen/Palette.h"
#include "tools/model/gen/ShapeBuilder.h"

namespace {

const float kWorldMapIdentity[4] = {0, 0, 0, 1};
constexpr float kWorldMapPi = 3.14159265f;

int WorldMapNode(CGltfDocument& document, const std::string& name, const Vec3& at, int parent,
                 const CShapeBuilder& shapes) {
  const int node = document.AddNode(name, at.data(), kWorldMapIdentity, parent);
  if (shapes.TriangleCount() > 0) document.SetMesh(node, document.AddMesh(name, shapes.Primitives()));
  return node;
}

}  // namespace

void CWorldMapModels::Continent1Borders(CGltfDocument& document) {
  CPalette::AddMaterials(document);
  // The territory of the castle "RavenHold" (the node's name after "Border"): a ring of 12
  // points on the ground, radius 35 around the castle at (40, 40) of the game's world. The
  // node stays at the origin: the ring's points are world positions. The game's z is the
  // file's -z (the converter turns the file into the game's left-handed frame).
  CShapeBuilder ring(PAL_COUNT);
  std::vector<Vec3> points;
  for (int i = 0; i < 12; ++i) {
    const float angle = 2 * kWorldMapPi * static_cast<float>(i) / 12;
    points.push_back({40 + 35 * std::cos(angle), 0, -40 + 35 * std::sin(angle)});
  }
  ring.Face(points, PAL_LEAF, {}, {});
  WorldMapNode(document, "BorderRavenHold", {0, 0, 0}, -1, ring);
}

void CWorldMapModels::Castle(CGltfDocument& document) {
  CPalette::AddMaterials(document);
  CShapeBuilder keep(PAL_COUNT), towers(PAL_COUNT);
  keep.Box({0, 3, 0}, {3, 3, 3}, PAL_STONE);
  keep.Pyramid({0, 6, 0}, 3.3f, 3.3f, 2.5f, PAL_ROOF);
  for (int x : {-1, 1}) {
    for (int z : {-1, 1}) {
      const Vec3 at{4.0f * static_cast<float>(x), 0, 4.0f * static_cast<float>(z)};
      towers.Box({at[0], 4, at[2]}, {1, 4, 1}, PAL_STONE);
      towers.Pyramid({at[0], 8, at[2]}, 1.3f, 1.3f, 2, PAL_BLUE);
    }
  }
  const int castle = WorldMapNode(document, "CastleKeep", {0, 0, 0}, -1, keep);
  WorldMapNode(document, "CastleTowers", {0, 0, 0}, castle, towers);
}

void CWorldMapModels::CastleGate(CGltfDocument& document) {
  CPalette::AddMaterials(document);
  // A gate house with its opening towards +z, wearing the castle's texture.
  CShapeBuilder gate(PAL_COUNT);
  for (int x : {-1, 1}) gate.Box({1.6f * static_cast<float>(x), 2, 0}, {0.7f, 2, 0.8f}, PAL_STONE);
  gate.Box({0, 4.4f, 0}, {2.3f, 0.4f, 0.8f}, PAL_STONE);
  gate.Box({0, 1.6f, -0.3f}, {0.9f, 1.6f, 0.05f}, PAL_WOOD);
  WorldMapNode(document, "CastleGate", {0, 0, 0}, -1, gate);
}

void CWorldMapModels::Cart(CGltfDocument& document) {
  CPalette::AddMaterials(document);
  // A cart 2 wide and 4 long, its bed above the axles; each wheel node stands at its wheel
  // point on the ground: 0 front right, 1 front left, 2 back left, 3 back right.
  CShapeBuilder body(PAL_COUNT);
  body.Box({0, 0.9f, 0}, {0.9f, 0.15f, 1.9f}, PAL_WOOD);
  for (int x : {-1, 1}) body.Box({0.85f * static_cast<float>(x), 1.25f, 0}, {0.05f, 0.2f, 1.9f}, PAL_WOOD);
  body.Box({0, 0.75f, 2.6f}, {0.05f, 0.05f, 0.8f}, PAL_WOOD);  // the shaft
  const int cart = WorldMapNode(document, "CartBody", {0, 0, 0}, -1, body);
  const Vec3 wheels[4] = {{1, 0, 2}, {-1, 0, 2}, {-1, 0, -2}, {1, 0, -2}};
  for (int i = 0; i < 4; ++i) {
    CShapeBuilder wheel(PAL_COUNT);
    wheel.Box({0, 0.5f, 0}, {0.06f, 0.5f, 0.5f}, PAL_DARK, {}, {45, 0, 0});
    WorldMapNode(document, "CartWheel" + std::to_string(i), wheels[i], cart, wheel);
  }
}
