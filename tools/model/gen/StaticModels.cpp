/*
 * Assembles the unskinned scenery from boxes, pyramids and prisms, with a separate builder for
 * each part that becomes its own node. The palette goes into the document first, because the
 * shapes use the palette's numbers directly as material indices. Node then turns a builder into a
 * mesh on a node and returns the node's number, so that further parts can hang from it. The fog
 * ring bypasses the palette and the builder and fills a primitive by hand.
 */
#include "tools/model/gen/StaticModels.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "tools/model/gen/Palette.h"
#include "tools/model/gen/ShapeBuilder.h"

namespace {

const float kIdentity[4] = {0, 0, 0, 1};

// The yaw is in degrees about y. A builder without triangles still yields a node, just with no
// mesh, and a parent of -1 makes it a top-level node.
int Node(CGltfDocument& document, const std::string& name, const Vec3& at, int parent, const CShapeBuilder& shapes,
         float yaw = 0) {
  const std::array<float, 4> turn = EulerQuaternion({0, yaw, 0});
  const int node = document.AddNode(name, at.data(), yaw == 0 ? kIdentity : turn.data(), parent);
  if (shapes.TriangleCount() > 0) document.SetMesh(node, document.AddMesh(name, shapes.Primitives()));
  return node;
}

// A house around its own origin: walls, a gable roof and a door facing +z.
void HouseParts(CGltfDocument& document, const std::string& name, const Vec3& at, float yaw, float size, int roof) {
  CShapeBuilder walls(PAL_COUNT), top(PAL_COUNT), door(PAL_COUNT);
  // w and d are half sizes but h is the full height: size 1 gives walls 3.2 wide, 2.6 deep and 2.4
  // high. Windows and door keep their own size whatever the scale.
  const float w = 1.6f * size, d = 1.3f * size, h = 2.4f * size;
  walls.Box({0, h / 2, 0}, {w, h / 2, d}, PAL_WHITE);
  // Set slightly forward so that its front stands 0.03 proud of the wall; in the same plane the
  // two surfaces would flicker.
  walls.Box({-w * 0.55f, h * 0.6f, d + 0.01f}, {0.3f, 0.3f, 0.02f}, PAL_DARK);  // window
  walls.Box({w * 0.55f, h * 0.6f, d + 0.01f}, {0.3f, 0.3f, 0.02f}, PAL_DARK);
  top.Prism({0, h, 0}, w + 0.2f, d + 0.25f, 1.3f * size, roof);
  // Starts below the roof's slope, so no gap shows, and ends above the ridge: at size 1 it runs
  // from 0.55 to 1.45 over the walls, the ridge being at 1.3.
  top.Box({w * 0.5f, h + 1.0f * size, -d * 0.4f}, {0.18f, 0.45f, 0.18f}, PAL_STONE);  // chimney
  door.Box({0, 0.85f, d + 0.03f}, {0.35f, 0.85f, 0.04f}, PAL_WOOD);
  // Position and yaw go on the walls' node alone; roof and door are its children at zero offset
  // and follow it.
  const int house = Node(document, name, at, -1, walls, yaw);
  Node(document, name + "Roof", {0, 0, 0}, house, top);
  Node(document, name + "Door", {0, 0, 0}, house, door);
}

}  // namespace

void CStaticModels::Tree(CGltfDocument& document) {
  CPalette::AddMaterials(document);
  CShapeBuilder trunk(PAL_COUNT), crown(PAL_COUNT);
  trunk.Box({0, 0.6f, 0}, {0.14f, 0.6f, 0.14f}, PAL_WOOD);
  // The three tiers overlap, spanning 0 to 1.4, 0.7 to 1.9 and 1.4 to 2.4. The node raises them by
  // 0.9, so the top 0.3 of the 1.2 high trunk is hidden inside.
  crown.Pyramid({0, 0, 0}, 1.0f, 1.0f, 1.4f, PAL_LEAF);
  crown.Pyramid({0, 0.7f, 0}, 0.8f, 0.8f, 1.2f, PAL_LEAF);
  crown.Pyramid({0, 1.4f, 0}, 0.55f, 0.55f, 1.0f, PAL_LEAF);
  const int tree = Node(document, "Trunk", {0, 0, 0}, -1, trunk);
  Node(document, "Crown", {0, 0.9f, 0}, tree, crown, 45);
}

void CStaticModels::House(CGltfDocument& document) {
  CPalette::AddMaterials(document);
  HouseParts(document, "House", {0, 0, 0}, 0, 1, PAL_ROOF);
}

void CStaticModels::Town(CGltfDocument& document) {
  CPalette::AddMaterials(document);
  const struct {
    Vec3 m_At;
    float m_fYaw, m_fSize;
    int m_nRoof;
  } houses[] = {{{-4, 0, -3}, 20, 0.9f, PAL_ROOF}, {{3.5f, 0, -4}, -15, 1.0f, PAL_WOOD},
                {{-5, 0, 3}, 100, 0.8f, PAL_ROOF}, {{4.5f, 0, 3.5f}, -110, 0.85f, PAL_ROOF}};
  // Counting from 1 gives distinct node names, TownHouse1 to TownHouse4, to which HouseParts adds
  // its suffixes.
  for (std::size_t i = 0; i < std::size(houses); ++i) {
    HouseParts(document, "TownHouse" + std::to_string(i + 1), houses[i].m_At, houses[i].m_fYaw, houses[i].m_fSize,
               houses[i].m_nRoof);
  }
  CShapeBuilder tower(PAL_COUNT), well(PAL_COUNT), wall(PAL_COUNT);
  tower.Box({0, 2.5f, 0}, {1.0f, 2.5f, 1.0f}, PAL_STONE);
  tower.Pyramid({0, 5.0f, 0}, 1.3f, 1.3f, 2.2f, PAL_BLUE);
  well.Box({0, 0.4f, 0}, {0.6f, 0.4f, 0.6f}, PAL_STONE);
  well.Prism({0, 1.5f, 0}, 0.7f, 0.5f, 0.4f, PAL_ROOF);
  for (int x : {-1, 1}) well.Box({0.55f * static_cast<float>(x), 1.1f, 0}, {0.05f, 0.35f, 0.05f}, PAL_WOOD);
  // A ring of twelve wall pieces of radius 9 with a gap for the gate at +z.
  for (int i = 1; i < 12; ++i) {
    // Steps of 30 degrees measured from +z; starting at 1 leaves out the piece at angle 0, where
    // the gate goes. Piece 3, at 90 degrees, has its centre at x = 9, and the same angle as its
    // turn lays its long side along the ring.
    const float angle = 2 * 3.14159265f * static_cast<float>(i) / 12;
    wall.Box({9 * std::sin(angle), 0.9f, 9 * std::cos(angle)}, {2.3f, 0.9f, 0.3f}, PAL_STONE,
             {}, {0, angle * 180 / 3.14159265f, 0});
  }
  Node(document, "TownTower", {0, 0, -7}, -1, tower);
  Node(document, "TownWell", {0, 0, 1}, -1, well);
  Node(document, "TownWall", {0, 0, 0}, -1, wall);
}

void CStaticModels::Banner(CGltfDocument& document) {
  CPalette::AddMaterials(document);
  CShapeBuilder pole(PAL_COUNT), cloth(PAL_COUNT);
  pole.Box({0, 1.6f, 0}, {0.04f, 1.6f, 0.04f}, PAL_WOOD);
  pole.Box({0, 3.25f, 0}, {0.07f, 0.07f, 0.07f}, PAL_GOLD);  // finial
  pole.Box({0.35f, 3.05f, 0}, {0.4f, 0.025f, 0.025f}, PAL_WOOD);  // crossbar
  cloth.Box({0.35f, 2.55f, 0}, {0.36f, 0.48f, 0.02f}, PAL_RED);
  // Its front lies 0.01 before the cloth's, so the device shows on the +z side.
  cloth.Box({0.35f, 2.6f, 0.025f}, {0.12f, 0.14f, 0.005f}, PAL_DARK);  // the wolf's-head device
  const int banner = Node(document, "BannerPole", {0, 0, 0}, -1, pole);
  Node(document, "BannerCloth", {0, 0, 0}, banner, cloth);
}

// The vertices are exactly the ring's points, 7.5 degrees apart, with no centre vertex and no
// repeated last point. The fan therefore starts from point 0 and needs 46 triangles. Changing the
// vertex list changes the points that the model offers.
void CStaticModels::TacticalFogIdent(CGltfDocument& document) {
  constexpr int points = 48;
  constexpr float twoPi = 6.2831853f;
  ST_GLTF_PRIMITIVE ring;
  for (int i = 0; i < points; ++i) {
    const float a = twoPi * static_cast<float>(i) / static_cast<float>(points);
    ring.m_Positions.insert(ring.m_Positions.end(), {std::cos(a), 0.0f, std::sin(a)});
    ring.m_Normals.insert(ring.m_Normals.end(), {0.0f, 1.0f, 0.0f});
    ring.m_Uv.insert(ring.m_Uv.end(), {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  // A fan over the ring, its fronts facing up (counter-clockwise seen from above).
  for (int i = 1; i + 1 < points; ++i)
    ring.m_Indices.insert(ring.m_Indices.end(),
                          {0u, static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(i)});
  const float white[4] = {1, 1, 1, 1};
  ring.m_nMaterial = document.AddMaterial("FogRing", white);
  const int node = document.AddNode("FogRing", std::array<float, 3>{0, 0, 0}.data(), kIdentity);
  document.SetMesh(node, document.AddMesh("FogRing", {ring}));
}
