#include "tools/model/gen/TownModels.h"

#include <cmath>
#include <string>
#include <vector>

#include "tools/model/gen/Palette.h"
#include "tools/model/gen/ShapeBuilder.h"

namespace {

const float kTownIdentity[4] = {0, 0, 0, 1};
// Just above the ground, so that an outline drawn with its far model does not flicker.
constexpr float OUTLINE_Y = 0.02f;
// The footprint of the generated house (walls 1.6 x 1.3 half sizes) with a margin.
constexpr float HOUSE_HALF_X = 1.8f;
constexpr float HOUSE_HALF_Z = 1.5f;

void TownNode(CGltfDocument& document, const std::string& name, const CShapeBuilder& shapes) {
  const int node = document.AddNode(name, std::array<float, 3>{0, 0, 0}.data(), kTownIdentity, -1);
  document.SetMesh(node, document.AddMesh(name, shapes.Primitives()));
}

// A face over the corners (counter-clockwise seen from above: facing up).
CShapeBuilder Outline(const std::vector<Vec3>& corners) {
  CShapeBuilder shapes(PAL_COUNT);
  shapes.Face(corners, PAL_STONE, {}, {});
  return shapes;
}

CShapeBuilder HouseOutline() {
  return Outline({{-HOUSE_HALF_X, OUTLINE_Y, -HOUSE_HALF_Z},
                  {-HOUSE_HALF_X, OUTLINE_Y, HOUSE_HALF_Z},
                  {HOUSE_HALF_X, OUTLINE_Y, HOUSE_HALF_Z},
                  {HOUSE_HALF_X, OUTLINE_Y, -HOUSE_HALF_Z}});
}

}  // namespace

void CTownModels::HouseGizmo(CGltfDocument& document) {
  CPalette::AddMaterials(document);
  TownNode(document, "Contour", HouseOutline());
  // The house from afar: a block and its roof, a few triangles.
  CShapeBuilder far(PAL_COUNT);
  far.Box({0, 1.2f, 0}, {1.6f, 1.2f, 1.3f}, PAL_WHITE);
  far.Prism({0, 2.4f, 0}, 1.8f, 1.55f, 1.3f, PAL_ROOF);
  TownNode(document, "HouseFar", far);
}

void CTownModels::HouseContour(CGltfDocument& document) {
  CPalette::AddMaterials(document);
  TownNode(document, "Contour", HouseOutline());
}

void CTownModels::TownContour(CGltfDocument& document) {
  CPalette::AddMaterials(document);
  // The town's ground: a twelve-sided ring around the houses. The game reads a town's
  // outline unscaled, so it is made at the town's size (radius 40 units).
  std::vector<Vec3> ring;
  for (int i = 0; i < 12; ++i) {
    const float angle = 2 * 3.14159265f * static_cast<float>(i) / 12;
    ring.push_back({40.0f * std::sin(angle), OUTLINE_Y, 40.0f * std::cos(angle)});
  }
  TownNode(document, "TownGround", Outline(ring));
}

void CTownModels::TownContourCollision(CGltfDocument& document) {
  CPalette::AddMaterials(document);
  // The banner on the square blocks the way round its pole; the rest of the town is open.
  TownNode(document, "TownBannerBase", Outline({{-1.5f, OUTLINE_Y, -1.5f},
                                                {-1.5f, OUTLINE_Y, 1.5f},
                                                {1.5f, OUTLINE_Y, 1.5f},
                                                {1.5f, OUTLINE_Y, -1.5f}}));
}
